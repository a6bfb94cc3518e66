#include "generation/families/AgrupaAnalitico.h"
#include "staging/BancoTrabalho.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The grouping of a document's items into analytic rows, for C190 and for
// another analytic register of the layout.
class TstAgrupaAnalitico : public QObject
{
    Q_OBJECT

private slots:
    void agrupaPorCstCfopAliquota_data();
    void agrupaPorCstCfopAliquota();
};

void TstAgrupaAnalitico::agrupaPorCstCfopAliquota_data()
{
    QTest::addColumn<QString>("registro");
    QTest::newRow("C190") << "C190";
    QTest::newRow("D190, without IPI nor ST") << "D190";
}

void TstAgrupaAnalitico::agrupaPorCstCfopAliquota()
{
    QFETCH(QString, registro);
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Conectar();
    TAgrupaAnalitico grupos(registro);
    TAgrupaAnalitico::Valores a;
    a.vlOpr = 100;
    a.vlBcIcms = 100;
    a.vlIcms = 17;
    a.vlIpi = 5;
    TAgrupaAnalitico::Valores b = a;
    b.vlOpr = 50;
    b.vlIcms = 8.5;
    // "0" and "000" are one CST as written; a null rate is 0.
    grupos.Soma(QStringLiteral("0"), QStringLiteral("5102"), 17.0, a);
    grupos.Soma(QStringLiteral("000"), QStringLiteral("5102"), 17.0, b);
    grupos.Soma(QStringLiteral("40"), QStringLiteral("5102"), QVariant(), a);
    int antes = 0;
    QCOMPARE(grupos.Grava(dtm, 7, [&] { ++antes; }), 250.0);
    QCOMPARE(antes, 2);

    QSqlQuery q(dtm.banco());
    QVERIFY(q.exec(QStringLiteral("SELECT REG, ID_PAI, CST_ICMS, CFOP, ALIQ_ICMS, VL_OPR, VL_ICMS FROM REG_%1 ORDER BY ID")
                       .arg(registro)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), registro);
    QCOMPARE(q.value(1).toLongLong(), 7);
    QCOMPARE(q.value(2).toString(), QStringLiteral("000"));
    QCOMPARE(q.value(4).toDouble(), 17.0);
    QCOMPARE(q.value(5).toDouble(), 150.0);
    QCOMPARE(q.value(6).toDouble(), 25.5);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QStringLiteral("040"));
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QVERIFY(!q.next());
}

QTEST_GUILESS_MAIN(TstAgrupaAnalitico)
#include "tst_agrupa_analitico.moc"
