#pragma once

#include "generation/families/AgrupaAnalitico.h"

#include <QString>

class TCartoes;
class TContextoRun;

// Outgoing NF-e and NFC-e: C100 rows with their participants, payment
// indicator, card totals (1600) and C190 rows.
//
// The period is read in a constant number of statements whatever its size:
// the documents, their installments and their items are three streams in the
// same order (number, series, model) merged by key, and the participants the
// documents name are loaded beforehand.
class TSaidas
{
public:
    TSaidas(TContextoRun &ctx, TCartoes &cartoes) : m_ctx(ctx), m_cartoes(cartoes) {}

    void GravaREG_C100_DIVERSOS();
    void GravaREG_C100_SAIDAS();

    // Steps per document, after its C100 row.
    void GravaREG_C101(int nnf, const QString &modelo, const QString &serie);
    void GravaREG_C185(int nnf, const QString &modelo, const QString &serie);
    // Stages the groups the items of the document added (see GravaREG_C100_SAIDAS).
    void GravaREG_C190(int nnf, const QString &modelo, const QString &serie);

private:
    TContextoRun &m_ctx;
    TCartoes &m_cartoes;
    qint64 m_idC100 = 0;
    TAgrupaAnalitico m_c190;
    bool m_c185Consultado = false;
};
