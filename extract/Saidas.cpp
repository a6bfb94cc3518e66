// Outgoing NF-e and NFC-e.
#include "TGeracaoSped.h"

void TGeracaoSped::GravaREG_C100_DIVERSOS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_DIVERSOS"));
}

void TGeracaoSped::GravaREG_C100_SAIDAS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_SAIDAS"));
}

