#include "app/PosGeracao.h"

#include "app/TConfiguracaoEmpresa.h"

TResultadoValidacao PosGeracao::Valida(const QString &arquivo, bool apurouIcms)
{
    TOpcoesValidacao opcoes;
    opcoes.semApuracao = !apurouIcms;
    return TValidadorSped::ValidaArquivo(arquivo, opcoes);
}

QString PosGeracao::GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais)
{
    return TConfiguracaoEmpresa(cnpj).GuardaApuracao(inicioPeriodo, totais);
}
