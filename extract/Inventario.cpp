// Inventory.
#include "TGeracaoSped.h"

void TGeracaoSped::GravaREG_H005()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_H005"));
}

