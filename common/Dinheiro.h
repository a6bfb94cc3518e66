#pragma once

#include <QString>

#include <optional>

// Amounts of money typed by the user, in the window or on the command line:
// one reading for both, in cents.
namespace Dinheiro {

// An amount written the Brazilian way or plainly: 1234,56, 1234.56, or with
// thousands grouped by points and the cents after a comma, 1.234.567,89
// ("1.234" is 1234,00; "1.23" is 1,23). Blanks around it are ignored. No
// sign, at most two decimals and thirteen digits before them. A comma that
// groups thousands ("1,234.56", "1,000.00") is refused as ambiguous, and so
// is any other form ("12a", "1.23.4", "12,345", an empty text).
std::optional<qint64> LeCentavos(const QString &texto);

// Why LeCentavos refuses the text, in a few Portuguese words for the user
// ("vírgula separando milhares é ambígua ..."); empty when it reads it.
QString MotivoRecusa(const QString &texto);

} // namespace Dinheiro
