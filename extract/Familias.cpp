/*
 * Register families that so far only report their entry, each through the run context it was
 * constructed with.
 */
#include "Familias.h"

#include "ContextoRun.h"

void TCompras::GravaREG_C100_COMPRA()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_COMPRA"));
}

void TTransferencias::GravaREG_C100_TRANSFENTRA()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_TRANSFENTRA"));
}

void TEcf::GravaREG_C400()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C400"));
}
