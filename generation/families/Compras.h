#pragma once

#include "generation/families/AgrupaAnalitico.h"

#include <QDate>
#include <QList>
#include <QString>

class TContextoRun;
class TCursorErp;

// Purchases: the supplier invoices of the period with their titles and
// installments (C140/C141), items (C170), pharmaceutical lots (C173) and
// analytic rows (C190), checked as they are read.
//
// Before anything is read, every product without a goods-origin code gets
// "0" in the ERP (a lasting change the transfers and fiscal printers rely on
// later in the run).
//
// The period is read in a constant number of statements whatever its size:
// the invoices, their installments and their items are three streams in the
// same order (invoice number, purchase code) merged by purchase code, and the
// suppliers and products they name are loaded beforehand.
class TCompras
{
public:
    explicit TCompras(TContextoRun &ctx) : m_ctx(ctx) {}

    void GravaREG_C100_COMPRA();

    // The amount as ",##0.00" in the Brazilian form (1.000,00), whatever the
    // machine's locale.
    static QString FormataMilhar(double valor);

private:
    struct Parcela
    {
        QString numero;
        QDate vencimento;
        double valor = 0;
    };

    void GravaREG_C140(qint64 idC100, const QString &numTitulo, const QList<Parcela> &parcelas);
    // One item: its checks, C170 row and C173 row; adds it to the C190 groups.
    void GravaREG_C170(qint64 idC100, const TCursorErp &i, int codigoCompra, const TCursorErp &nota,
                       bool comLote);

    TContextoRun &m_ctx;
    TAgrupaAnalitico m_c190;
    QString m_primeiroCfop; // first character of the invoice's first CFOP
};
