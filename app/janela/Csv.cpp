#include "app/janela/Csv.h"

#include <QByteArray>

QString Csv::Campo(const QString &texto)
{
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n') && !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

QString Csv::Linha(const QStringList &campos)
{
    QStringList r;
    r.reserve(campos.size());
    for (const QString &c : campos)
        r << Campo(c);
    return r.join(u';');
}

QByteArray Csv::Marca()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}
