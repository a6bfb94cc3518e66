#pragma once

#include <QHash>
#include <QStringList>

// Checks a whole file's framing: every X990 equals its block's lines, every
// 9900 equals the lines of its register, one 9900 per register written, and
// 9999 equals the file's lines. Returns the first inconsistency, or "".
inline QString ConfereBloco9(const QStringList &linhas)
{
    QHash<QString, int> porRegistro;
    QHash<QString, int> porBloco;
    QHash<QString, int> declarados;
    QHash<QString, int> fechamentos;
    int total9999 = -1;
    for (const QString &l : linhas) {
        if (!l.startsWith(u'|') || !l.endsWith(u'|'))
            return QStringLiteral("malformed line: ") + l;
        const QStringList f = l.mid(1, l.size() - 2).split(u'|');
        const QString reg = f.value(0);
        porRegistro[reg]++;
        porBloco[reg.left(1)]++;
        if (reg == u"9900") {
            if (declarados.contains(f.value(1)))
                return QStringLiteral("two 9900 lines for ") + f.value(1);
            declarados[f.value(1)] = f.value(2).toInt();
        } else if (reg.endsWith(QStringLiteral("990"))) {
            fechamentos[reg.left(1)] = f.value(1).toInt();
        } else if (reg == u"9999") {
            total9999 = f.value(1).toInt();
        }
    }
    for (auto it = porRegistro.cbegin(); it != porRegistro.cend(); ++it)
        if (declarados.value(it.key(), -1) != it.value())
            return QStringLiteral("9900 of %1 says %2, file has %3").arg(it.key()).arg(declarados.value(it.key(), -1)).arg(it.value());
    for (auto it = declarados.cbegin(); it != declarados.cend(); ++it)
        if (!porRegistro.contains(it.key()))
            return QStringLiteral("9900 for %1, which has no line").arg(it.key());
    for (auto it = fechamentos.cbegin(); it != fechamentos.cend(); ++it)
        if (porBloco.value(it.key()) != it.value())
            return QStringLiteral("%1990 says %2, block has %3").arg(it.key()).arg(it.value()).arg(porBloco.value(it.key()));
    if (total9999 != linhas.size())
        return QStringLiteral("9999 says %1, file has %2").arg(total9999).arg(linhas.size());
    if (linhas.last() != QStringLiteral("|9999|%1|").arg(linhas.size()))
        return QStringLiteral("last line is not 9999");
    return QString();
}
