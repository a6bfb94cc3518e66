#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table as spreadsheets in Brazil open it: UTF-8 with a byte order mark,
// fields separated by semicolons, CR LF between lines; a field with a
// semicolon, a quote or a line break goes between quotes (quotes doubled).
namespace Csv {

QString Campo(const QString &texto);
QString Linha(const QStringList &campos);
// The byte order mark a file starts with.
QByteArray Marca();

} // namespace Csv
