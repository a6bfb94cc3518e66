#pragma once

#include "generation/ContextoRun.h"

#include <QDate>
#include <QString>

// The period rules shared by the main window and the command line.
namespace Periodo {

inline QString Formata(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

inline QDate Le(const QString &texto)
{
    return TContextoRun::LeData(texto);
}

// The previous calendar month of `hoje`: first and last day.
inline QDate InicioProposto(const QDate &hoje)
{
    const QDate m = hoje.addMonths(-1);
    return QDate(m.year(), m.month(), 1);
}

inline QDate FimDoMes(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The initial date must be later than 01/01/2009; the final date not earlier.
inline bool InicioValido(const QDate &d)
{
    return d.isValid() && d > QDate(2009, 1, 1);
}

inline bool FimValido(const QDate &d)
{
    return d.isValid() && d >= QDate(2009, 1, 1);
}

} // namespace Periodo
