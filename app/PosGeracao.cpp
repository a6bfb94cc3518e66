#include "app/PosGeracao.h"

#include "app/TConfiguracaoEmpresa.h"
#include "validation/TComparacaoPeriodos.h"

TResultadoValidacao PosGeracao::Valida(const QString &arquivo, bool apurouIcms)
{
    TOpcoesValidacao opcoes;
    opcoes.semApuracao = !apurouIcms;
    opcoes.anterior = TComparacaoPeriodos::ProcuraAnterior(arquivo);
    return TValidadorSped::ValidaArquivo(arquivo, opcoes);
}

QString PosGeracao::GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais)
{
    return TConfiguracaoEmpresa(cnpj).GuardaApuracao(inicioPeriodo, totais);
}
