#pragma once

#include <QString>
#include <QStringView>

// The ICMS rules the run's assessment and the pre-validation share, on
// amounts in cents.
namespace RegrasIcms {

enum class Natureza { Nenhuma, Debito, Credito };

// What an analytic row's ICMS is to the assessment by its CFOP: exits (5, 6,
// 7) are debits and entries (1, 2, 3) credits, except the transfers of
// balance: 5605 is a credit and 1605 a debit.
Natureza DoCfop(QStringView cfop);
Natureza DoCfop(QByteArrayView cfop);

// Cents as the file writes them: 1234,56.
QString Valor(qint64 centavos);
// An amount rounded to cents as the writer rounds it.
qint64 Centavos(double valor);

} // namespace RegrasIcms
