// Incoming transfers.
#include "TGeracaoSped.h"

void TGeracaoSped::GravaREG_C100_TRANSFENTRA()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_TRANSFENTRA"));
}

