#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

// Every row of a staging table, in ID order, as column -> value.
inline QList<QVariantMap> LinhasStaging(const QSqlDatabase &banco, const QString &tabela)
{
    QSqlQuery q(banco);
    q.exec(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY ID"));
    QList<QVariantMap> r;
    while (q.next()) {
        QVariantMap l;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            l.insert(rec.fieldName(i), q.value(i));
        r << l;
    }
    return r;
}
