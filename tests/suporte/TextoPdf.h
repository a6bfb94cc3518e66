#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The text of a PDF as poppler-utils' pdftotext -layout gives it (pages
// separated by form feeds); empty with the reason in `erro` when it fails.
inline QString TextoPdf(const QString &pdf, QString *erro = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (erro)
            *erro = QStringLiteral("pdftotext %1: %2 %3").arg(pdf, p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether some line of `texto` holds `tokens` (separated by spaces) one
// after the other, with any run of blanks between them.
inline bool TemLinha(const QString &texto, const QString &tokens)
{
    QStringList partes;
    for (const QString &t : tokens.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(t);
    const QRegularExpression re(QStringLiteral("(^|[ \\t])") + partes.join(QStringLiteral("[ \\t]+")) + QStringLiteral("($|[ \\t])"),
                                QRegularExpression::MultilineOption);
    return re.match(texto).hasMatch();
}

// Whether some line of `texto` begins with `tokens` (after any blanks), with
// any run of blanks between them.
inline bool ComecaLinha(const QString &texto, const QString &tokens)
{
    QStringList partes;
    for (const QString &t : tokens.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(t);
    const QRegularExpression re(QStringLiteral("^[ \\t]*") + partes.join(QStringLiteral("[ \\t]+")) + QStringLiteral("($|[ \\t])"),
                                QRegularExpression::MultilineOption);
    return re.match(texto).hasMatch();
}
