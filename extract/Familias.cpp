#include "Familias.h"

#include "ContextoRun.h"

void TInventario::GravaREG_H005()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_H005"));
}
