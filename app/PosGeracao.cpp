#include "app/PosGeracao.h"

#include "app/TConfiguracaoEmpresa.h"

TResultadoValidacao PosGeracao::Valida(const QString &arquivo)
{
    return TValidadorSped::ValidaArquivo(arquivo);
}

QString PosGeracao::GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais)
{
    return TConfiguracaoEmpresa(cnpj).GuardaApuracao(inicioPeriodo, totais);
}
