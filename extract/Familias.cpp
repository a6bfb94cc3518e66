#include "Familias.h"

#include "ContextoRun.h"

void TEcf::GravaREG_C400()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C400"));
}

void TInventario::GravaREG_H005()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_H005"));
}
