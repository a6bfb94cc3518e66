#pragma once

#include <QString>
#include <QStringView>

#include <optional>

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
// An amount typed as 1234,56, 1234.56 or with thousands grouped the
// Brazilian way, 1.234.567,89 ("1.234" is 1234,00). No sign, at most two
// decimals; "1,234.56", "1.23.4" and any other form are refused.
std::optional<qint64> LeValor(const QString &texto);
// An amount rounded to cents as the writer rounds it.
qint64 Centavos(double valor);

} // namespace RegrasIcms
