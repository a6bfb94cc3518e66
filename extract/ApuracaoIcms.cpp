// ICMS assessment.
#include "TGeracaoSped.h"

void TGeracaoSped::GravaREG_E100()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_E100"));
}

