// Purchases.
#include "TGeracaoSped.h"

// Adds the purchases entry line to the run log and returns.
void TGeracaoSped::GravaREG_C100_COMPRA()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_COMPRA"));
}

