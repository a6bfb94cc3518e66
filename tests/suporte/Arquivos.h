#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Whether a descriptor of this process still refers to the file (also after
// the file was removed: the kernel then names it "<path> (deleted)").
inline bool AbertoNoProcesso(const QString &caminho)
{
    const QString alvo = QFileInfo(caminho).absoluteFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString destino = QFile::symLinkTarget(fds.filePath(fd));
        if (destino == alvo || destino == alvo + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

// A UTF-8 text file (a run's log) as it is.
inline QString TextoArquivo(const QString &caminho)
{
    return QString::fromUtf8(BytesArquivo(caminho));
}
