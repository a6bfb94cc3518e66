#include "app/PosGeracao.h"

#include "app/TConfiguracaoEmpresa.h"

QString PosGeracao::GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais)
{
    return TConfiguracaoEmpresa(cnpj).GuardaApuracao(inicioPeriodo, totais);
}
