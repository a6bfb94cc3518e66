#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

// The lines of a file written in Windows-1252 with CR LF ends.
inline QStringList LinhasArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dados = f.readAll();
    QStringList r = QString::fromLatin1(dados).split(QStringLiteral("\r\n"));
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

inline QByteArray BytesArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
