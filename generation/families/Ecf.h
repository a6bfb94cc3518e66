#pragma once

#include "generation/families/MovimentoEcf.h"

#include <QString>

class TCartoes;
class TContextoRun;

// Fiscal printers: per terminal with a fiscal printer one C400 row, its Z
// reductions of the period (C405), their partial totalisers (C420) with the
// item summaries (C425) and, in profile A, the coupons (C460) with their
// items (C470) and the day's analytic summary (C490).
//
// The ERP is read in a constant number of statements whatever the number of
// reductions, coupons and items: the reductions, the item summaries, the
// coupons, their items and their card installments are each read once for
// the whole period and held per printer and day (TMovimentoEcf).
class TEcf
{
public:
    TEcf(TContextoRun &ctx, TCartoes &cartoes) : m_ctx(ctx), m_cartoes(cartoes), m_mov(ctx) {}

    void GravaREG_C400();
    // One partial totaliser of the current reduction, under its C405 row.
    void GravaREG_C420(const QString &codigo, double valor);

private:
    void GravaReducao(const TMovimentoEcf::Reducao &z);
    void GravaCupons(const TMovimentoEcf::Reducao &z);
    void GravaREG_C490(const TMovimentoEcf::Reducao &z);

    TContextoRun &m_ctx;
    TCartoes &m_cartoes;
    TMovimentoEcf m_mov;
    QString m_ecfFab;                                 // serial of the current terminal
    const TMovimentoEcf::Reducao *m_reducao = nullptr; // the current reduction
    qint64 m_idC400 = 0;
    qint64 m_id405 = 0;
};
