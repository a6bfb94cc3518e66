// Fiscal printers.
#include "TGeracaoSped.h"

// Adds the fiscal printer entry line to the run log and returns.
void TGeracaoSped::GravaREG_C400()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C400"));
}

