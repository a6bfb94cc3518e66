// Block 1.
#include "TGeracaoSped.h"

void TGeracaoSped::GravaREG_1601_NFE()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFE"));
}

void TGeracaoSped::GravaREG_1601_NFSE()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFSE"));
}

void TGeracaoSped::GravaREG_1601_OUTROS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_OUTROS"));
}

void TGeracaoSped::GravaREG_1010()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1010"));
}

