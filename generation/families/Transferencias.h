#pragma once

#include "generation/families/AgrupaAnalitico.h"

#include <QString>

class TContextoRun;

// Incoming transfers: goods the company's other stores sent to this one,
// declared as entry documents (C100) with their items (C170), pharmaceutical
// lots (C173) and analytic rows (C190).
//
// The period is read in a constant number of statements whatever its size:
// the transfers and their items are two streams in the same order (store,
// transfer, item sequence) merged by the transfer's code, and the stores and
// products they name are loaded beforehand.
class TTransferencias
{
public:
    explicit TTransferencias(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_C100_TRANSFENTRA();

    // The item's CST: the digits of the ERP's code with the product's goods
    // origin put in front when they are fewer than three.
    static QString ComporCst(const QString &codStrib, const QString &origem);

private:
    TContextoRun &m_ctx;
    TAgrupaAnalitico m_c190;
};
