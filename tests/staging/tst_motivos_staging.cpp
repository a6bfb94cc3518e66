#include "common/ErroSped.h"
#include "staging/BancoTrabalho.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The staging file's write failures the user can act on, in the SPED file
// writer's words, SQLite's text on the next line: fed to the function and
// met for real on an engine made to refuse.
class TstMotivosStaging : public QObject
{
    Q_OBJECT

private slots:
    void motivoGravacao_data();
    void motivoGravacao();
    void falhaNoMotor_data();
    void falhaNoMotor();
};

void TstMotivosStaging::motivoGravacao_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("full disk") << "database or disk is full" << "13" << QString::fromUtf8("disco cheio");
    QTest::newRow("full disk, text only") << "database or disk is full" << "" << QString::fromUtf8("disco cheio");
    QTest::newRow("read-only file") << "attempt to write a readonly database" << "8"
                                    << QString::fromUtf8("arquivo ou pasta somente leitura");
    QTest::newRow("read-only, text only") << "attempt to write a readonly database" << ""
                                          << QString::fromUtf8("arquivo ou pasta somente leitura");
    QTest::newRow("anything else") << "UNIQUE constraint failed: REG_0150.ID" << "19" << QString();
}

void TstMotivosStaging::motivoGravacao()
{
    QFETCH(QString, texto);
    QFETCH(QString, codigo);
    QFETCH(QString, motivo);
    const QSqlError erro(QStringLiteral("Unable to fetch row"), texto, QSqlError::StatementError, codigo);
    const QString m = TBancoTrabalho::MotivoGravacao(QStringLiteral("/base/DBSPED/LOJA-20240101-101010.sped"), erro);
    if (motivo.isEmpty())
        QCOMPARE(m, QString());
    else
        QCOMPARE(m, QStringLiteral("Erro ao gravar /base/DBSPED/LOJA-20240101-101010.sped: %1\n%2").arg(motivo, texto));
}

void TstMotivosStaging::falhaNoMotor_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QString>("motor");
    // No more pages than the file has: the next ones do not fit, as on a full disk.
    QTest::newRow("full disk") << "PRAGMA max_page_count = 1" << QString::fromUtf8("disco cheio")
                               << "database or disk is full";
    QTest::newRow("read-only") << "PRAGMA query_only = ON" << QString::fromUtf8("arquivo ou pasta somente leitura")
                               << "attempt to write a readonly database";
}

void TstMotivosStaging::falhaNoMotor()
{
    QFETCH(QString, pragma);
    QFETCH(QString, motivo);
    QFETCH(QString, motor);
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path(), QStringLiteral("LOJA"));
    dtm.Conectar();
    QSqlQuery q(dtm.banco());
    QVERIFY(q.exec(pragma));
    try {
        for (int i = 1; i <= 100000; ++i)
            dtm.Insere(QStringLiteral("REG_0150"), {{QStringLiteral("ID"), i},
                                                    {QStringLiteral("COD_PART"), QString::number(i)},
                                                    {QStringLiteral("NOME"), QString(60, u'N')}});
        QFAIL("the engine took every row");
    } catch (const ESpedErro &e) {
        const QStringList linhas = e.mensagem().split(u'\n');
        QCOMPARE(linhas.first(),
                 QStringLiteral("Erro ao gravar %1: %2").arg(QDir::toNativeSeparators(dtm.ArquivoBanco()), motivo));
        QVERIFY2(linhas.size() == 2 && linhas.at(1).contains(motor), qPrintable(e.mensagem()));
    }
}

QTEST_GUILESS_MAIN(TstMotivosStaging)
#include "tst_motivos_staging.moc"
