#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

// Every row of a staging table, in ID order, as column -> value. A table that
// cannot be read fails the calling test (and gives no rows).
inline QList<QVariantMap> LinhasStaging(const QSqlDatabase &banco, const QString &tabela)
{
    QSqlQuery q(banco);
    q.setForwardOnly(true);
    QList<QVariantMap> r;
    if (!q.exec(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY ID"))) {
        QTest::qFail(qPrintable("reading " + tabela + ": " + q.lastError().text()), __FILE__, __LINE__);
        return r;
    }
    while (q.next()) {
        QVariantMap l;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            l.insert(rec.fieldName(i), q.value(i));
        r << l;
    }
    if (q.lastError().isValid())
        QTest::qFail(qPrintable("reading " + tabela + ": " + q.lastError().text()), __FILE__, __LINE__);
    return r;
}

// COUNT(*) of a table in a staging file that no run holds open any more;
// -1 when the file or the table cannot be read.
inline int ContaLinhasArquivo(const QString &arquivo, const QString &tabela)
{
    const QString conexao = QStringLiteral("conferencia-staging");
    int r = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabela) && q.next())
                r = q.value(0).toInt();
            else
                QTest::qFail(qPrintable("counting " + tabela + " in " + arquivo + ": " + q.lastError().text()),
                             __FILE__, __LINE__);
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    return r;
}
