#pragma once

#include <QString>
#include <QVariant>

class TContextoRun;

// The lot of a medicine item (C173 under its C170), as the purchase and the
// transfer families stage it.
struct TLoteC173
{
    QString lote;      // trimmed; an item without one has no C173
    double quantidade = 0;
    QVariant fabricacao;
    QVariant validade;
    QString indMed;
    QString tpProd;
    double precoTabela = 0;

    // Stages the row under idC170 when the item has a lot number; an empty
    // lot number is refused by the validator.
    void Grava(TContextoRun &ctx, qint64 idC170) const;
};
