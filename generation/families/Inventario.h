#pragma once

#include <QDate>

class TContextoRun;

// Block H: the physical inventory of 31 December of the year before the
// period's final date (H005 with its total, one H010 per inventoried item).
//
// The inventory is read with one ordered statement whatever its size; the
// products and the owners it names are loaded beforehand.
class TInventario
{
public:
    explicit TInventario(TContextoRun &ctx) : m_ctx(ctx) {}

    void GravaREG_H005();

    // 31 December of the year before the final date's year.
    static QDate DataInventario(const QDate &fim) { return QDate(fim.year() - 1, 12, 31); }

private:
    TContextoRun &m_ctx;
};
