#include "common/ErroSped.h"
#include "LinhasStaging.h"
#include "staging/BancoTrabalho.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class TstStaging : public QObject
{
    Q_OBJECT

private slots:
    void criaArquivoComCarimbo();
    void schemaCompleto();
    void colunasAlter2020();
    void proximoID();
    void abreQry();
    void insereDatasEValores();
    void mesmaConsultaPreparadaUmaVez();
    void doisRunsNoMesmoSegundo();
    void linhasFicamAposFecharSemConcluir();
    void chaveDuplicadaLevantaErro();
    void nomeDaEmpresa();
    void removeAntigos_data();
    void removeAntigos();
    void nomeDepoisDosExistentes_data();
    void nomeDepoisDosExistentes();
    void retencaoPoupaArquivosEmUso();
    void retencaoPorTamanho_data();
    void retencaoPorTamanho();
    void retencaoPorTamanhoPoupaArquivosEmUso();
    void descartaArquivoEJournal();
};

namespace {

QStringList Colunas(TBancoTrabalho &dtm, const QString &tabela)
{
    QSqlQuery q(dtm.banco());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
    QStringList r;
    while (q.next())
        r << q.value(1).toString();
    return r;
}

} // namespace

void TstStaging::criaArquivoComCarimbo()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path() + QStringLiteral("/base/nao/existe"));
    QVERIFY(!dtm.Conectado());
    dtm.Conectar();
    const QFileInfo f(dtm.ArquivoBanco());
    QVERIFY(f.exists());
    QCOMPARE(f.absolutePath(), QDir(dir.path() + QStringLiteral("/base/nao/existe/DBSPED")).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}\\.sped$")).match(f.fileName()).hasMatch(),
             qPrintable(f.fileName()));
}

void TstStaging::schemaCompleto()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Conectar();
    QSqlQuery q(dtm.banco());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), SUM(name LIKE 'REG\\_%' ESCAPE '\\') FROM sqlite_master WHERE type='table'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 235);
    QCOMPARE(q.value(1).toInt(), 233);

    // Every register table starts with the identity columns.
    QSqlQuery t(dtm.banco());
    t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'REG%'"));
    while (t.next()) {
        const QStringList c = Colunas(dtm, t.value(0).toString());
        QCOMPARE(c.mid(0, 5), (QStringList{"ID", "ID_PAI", "LINHA", "HASH", "REG"}));
    }
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_C190")),
             (QStringList{"ID", "ID_PAI", "LINHA", "HASH", "REG", "CST_ICMS", "CFOP", "ALIQ_ICMS", "VL_OPR",
                          "VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_RED_BC", "VL_IPI", "COD_OBS"}));
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_C460")).at(13), QStringLiteral("NOME_ADQ"));
    QVERIFY(Colunas(dtm, QStringLiteral("REG_0150")).contains(QStringLiteral("ENDERECO")));
}

void TstStaging::colunasAlter2020()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Conectar();
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_1010")).last(), QStringLiteral("IND_REST_RESSARC_COMPL_ICMS"));
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_C500")).mid(Colunas(dtm, QStringLiteral("REG_C500")).size() - 6),
             (QStringList{"CHV_DOCE", "FIN_DOCE", "CHV_DOCE_REF", "IND_DEST", "COD_MUN_DEST", "COD_CTA"}));
    QVERIFY(Colunas(dtm, QStringLiteral("REG_G130")).endsWith(QStringLiteral("NUM_DA")));
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_G140")).mid(Colunas(dtm, QStringLiteral("REG_G140")).size() - 6),
             (QStringList{"QTDE", "UNID", "VL_ICMS_OP_APLICADO", "VL_ICMS_ST_APLICADO", "VL_ICMS_FRT_APLICADO",
                          "VL_ICMS_DIF_APLICADO"}));
    QCOMPARE(Colunas(dtm, QStringLiteral("REG_1391")).mid(Colunas(dtm, QStringLiteral("REG_1391")).size() - 3),
             (QStringList{"COD_ITEM", "TP_RESIDUO", "QTD_RESIDUO"}));
}

void TstStaging::proximoID()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    QCOMPARE(dtm.ProximoID(QStringLiteral("REG_C100")), 1);
    for (int id : {1, 2, 7})
        dtm.Insere(QStringLiteral("REG_C100"), {{"ID", id}, {"REG", "C100"}});
    QCOMPARE(dtm.ProximoID(QStringLiteral("REG_C100")), 8);
    // Tables are independent.
    QCOMPARE(dtm.ProximoID(QStringLiteral("REG_C170")), 1);
}

void TstStaging::abreQry()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Insere(QStringLiteral("REG_C190"), {{"ID", 3}, {"ID_PAI", 1}, {"REG", "C190"}, {"CFOP", "5102"}});
    dtm.Insere(QStringLiteral("REG_C190"), {{"ID", 1}, {"ID_PAI", 2}, {"REG", "C190"}, {"CFOP", "5405"}});
    dtm.Insere(QStringLiteral("REG_C190"), {{"ID", 2}, {"ID_PAI", 1}, {"REG", "C190"}, {"CFOP", "6102"}});

    auto ler = [&](qint64 pai) {
        QSqlQuery &q = dtm.AbreQry(QStringLiteral("reg_c190"), pai);
        QStringList r;
        while (q.next())
            r << q.value(q.record().indexOf(QStringLiteral("CFOP"))).toString();
        return r;
    };
    QCOMPARE(ler(0).size(), 3);
    QCOMPARE(ler(1), (QStringList{"5102", "6102"})); // insertion order
    QCOMPARE(ler(2), QStringList{"5405"});
    QVERIFY(ler(99).isEmpty());
}

void TstStaging::insereDatasEValores()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Insere(QStringLiteral("REG_C100"), {{"ID", 1},
                                             {"REG", "C100"},
                                             {"DT_DOC", QDate(2024, 2, 29)},
                                             {"DT_E_S", QDate()},
                                             {"VL_DOC", 1234.5678},
                                             {"NUM_DOC", "000123"}});
    QSqlQuery &q = dtm.AbreQry(QStringLiteral("REG_C100"));
    QVERIFY(q.next());
    const QSqlRecord r = q.record();
    QCOMPARE(q.value(r.indexOf("DT_DOC")).toString(), QStringLiteral("2024-02-29"));
    QVERIFY(q.value(r.indexOf("DT_E_S")).isNull());
    QCOMPARE(q.value(r.indexOf("VL_DOC")).toDouble(), 1234.5678);
    QCOMPARE(q.value(r.indexOf("NUM_DOC")).toString(), QStringLiteral("000123"));
}

void TstStaging::mesmaConsultaPreparadaUmaVez()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    QSqlQuery *a = &dtm.Prepara(QStringLiteral("SELECT COUNT(*) FROM REG_0150"));
    QSqlQuery *b = &dtm.Prepara(QStringLiteral("SELECT COUNT(*) FROM REG_0150"));
    QCOMPARE(a, b);
}

void TstStaging::doisRunsNoMesmoSegundo()
{
    QTemporaryDir dir;
    QStringList arquivos;
    for (int i = 0; i < 3; ++i) {
        TBancoTrabalho dtm(dir.path());
        dtm.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}});
        arquivos << dtm.ArquivoBanco();
        dtm.Fechar();
    }
    QCOMPARE(QSet<QString>(arquivos.begin(), arquivos.end()).size(), 3);
    for (const QString &a : arquivos)
        QCOMPARE(ContaLinhasArquivo(a, "REG_0000"), 1);
}

void TstStaging::linhasFicamAposFecharSemConcluir()
{
    QTemporaryDir dir;
    QString arquivo;
    {
        TBancoTrabalho dtm(dir.path());
        dtm.Insere(QStringLiteral("REG_0150"), {{"ID", 1}, {"REG", "0150"}, {"NOME", "A"}});
        dtm.Insere(QStringLiteral("REG_0150"), {{"ID", 2}, {"REG", "0150"}, {"NOME", "B"}});
        arquivo = dtm.ArquivoBanco();
        try {
            dtm.Insere(QStringLiteral("REG_0150"), {{"ID", 2}, {"REG", "0150"}});
        } catch (const ESpedErro &) {
        }
        // the run ends here without finishing: the data module goes away
    }
    QCOMPARE(ContaLinhasArquivo(arquivo, "REG_0150"), 2);
}

void TstStaging::chaveDuplicadaLevantaErro()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Insere(QStringLiteral("REG_0005"), {{"ID", 1}, {"REG", "0005"}});
    QVERIFY_THROWS_EXCEPTION(ESpedErro, dtm.Insere(QStringLiteral("REG_0005"), {{"ID", 1}, {"REG", "0005"}}));
    QVERIFY_THROWS_EXCEPTION(ESpedErro, dtm.Insere(QStringLiteral("REG_0005"), {{"ID", 2}, {"NAO_EXISTE", 1}}));
}

// With the company's alias the file is <alias>-<stamp>.sped, the alias made
// safe for a file name.
void TstStaging::nomeDaEmpresa()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path(), QStringLiteral(" Loja/1 "));
    dtm.Conectar();
    const QString nome = QFileInfo(dtm.ArquivoBanco()).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Loja_1-\\d{8}-\\d{6}\\.sped$")).match(nome).hasMatch(), qPrintable(nome));
    QCOMPARE(QFileInfo(dtm.ArquivoLog()).fileName(), nome.chopped(5) + QStringLiteral(".log"));
}

void TstStaging::removeAntigos_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<int>("guardados");
    QTest::addColumn<QStringList>("ficam");
    const QStringList loja{"LOJA-20240101-100000.sped", "LOJA-20240101-100000.log",  "LOJA-20240101-100000-2.sped",
                           "LOJA-20240101-100000-2.log", "LOJA-20240101-100000-10.sped", "LOJA-20240102-090000.sped",
                           "LOJA-20240102-090000.log"};
    const QStringList outros{"LOJA2-20200101-000000.sped", "OUTRA-20200101-000000.sped", "OUTRA-20200101-000000.log",
                             "20200101-000000.sped", "LOJA-20200101-000000.txt", "LOJA-antigo.sped"};
    // Within one second the numbered files are the later ones: -10 after -2.
    QTest::newRow("newest two") << "LOJA" << loja + outros << 2
                                << QStringList{"LOJA-20240101-100000-10.sped", "LOJA-20240102-090000.sped",
                                               "LOJA-20240102-090000.log"} + outros;
    QTest::newRow("newest three") << "LOJA" << loja + outros << 3
                                  << QStringList{"LOJA-20240101-100000-2.sped", "LOJA-20240101-100000-2.log",
                                                 "LOJA-20240101-100000-10.sped", "LOJA-20240102-090000.sped",
                                                 "LOJA-20240102-090000.log"} + outros;
    QTest::newRow("fewer than kept") << "LOJA" << loja + outros << 10 << loja + outros;
    QTest::newRow("no company's files") << "LOJA" << outros << 1 << outros;
    // The files of an alias made safe for a file name are found under that name.
    QTest::newRow("alias made safe") << " Loja/1 "
                                     << QStringList{"Loja_1-20240101-100000.sped", "Loja_1-20240101-100000.log",
                                                    "Loja_1-20240102-090000.sped"} + outros
                                     << 1 << QStringList{"Loja_1-20240102-090000.sped"} + outros;
}

void TstStaging::removeAntigos()
{
    QFETCH(QString, alias);
    QFETCH(QStringList, arquivos);
    QFETCH(int, guardados);
    QFETCH(QStringList, ficam);
    QTemporaryDir dir;
    for (const QString &nome : arquivos) {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TBancoTrabalho::RemoveAntigos(dir.path(), alias, guardados), QStringList());
    QStringList restam = QDir(dir.path()).entryList(QDir::Files);
    restam.sort();
    ficam.sort();
    QCOMPARE(restam, ficam);
}

void TstStaging::nomeDepoisDosExistentes_data()
{
    // Files already in DBSPED, and the name the next run takes. The stamps
    // are in the future, so the clock never passes them during the test.
    QTest::addColumn<QStringList>("existentes");
    QTest::addColumn<QString>("novo");
    // Retention removed -2 but kept the newest, -3: -2 is never taken again.
    QTest::newRow("name freed by retention") << QStringList{"LOJA-20991231-235959-3.sped", "LOJA-20991231-235959-3.log"}
                                             << "LOJA-20991231-235959-4.sped";
    QTest::newRow("a later second") << QStringList{"LOJA-20991231-235958.sped", "LOJA-20991231-235959.sped"}
                                    << "LOJA-20991231-235959-2.sped";
    // A log left without its staging file still holds its name.
    QTest::newRow("log alone") << QStringList{"LOJA-20991231-235959-9.log"} << "LOJA-20991231-235959-10.sped";
    QTest::newRow("another company's later file") << QStringList{"OUTRA-20991231-235959.sped"} << "";
}

void TstStaging::nomeDepoisDosExistentes()
{
    QFETCH(QStringList, existentes);
    QFETCH(QString, novo);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DBSPED")));
    for (const QString &nome : existentes) {
        QFile f(dir.filePath(QStringLiteral("DBSPED/") + nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TBancoTrabalho dtm(dir.path(), QStringLiteral("LOJA"));
    dtm.Conectar();
    const QString nome = QFileInfo(dtm.ArquivoBanco()).fileName();
    if (novo.isEmpty())
        QVERIFY2(!nome.startsWith(QStringLiteral("LOJA-2099")), qPrintable(nome));
    else
        QCOMPARE(nome, novo);
    QCOMPARE(QFileInfo(dtm.ArquivoLog()).fileName(), nome.chopped(5) + QStringLiteral(".log"));
}

void TstStaging::retencaoPoupaArquivosEmUso()
{
    // Three older files: one open by a run of this process, one held by
    // another process's run, one left by a finished run.
    QTemporaryDir dir;
    const QDir dbsped(dir.filePath(QStringLiteral("DBSPED")));
    QVERIFY(dbsped.mkpath(QStringLiteral(".")));
    QFile velho(dbsped.filePath(QStringLiteral("LOJA-20200101-000000.sped")));
    QVERIFY(velho.open(QIODevice::WriteOnly));
    velho.close();
    QFile deOutro(dbsped.filePath(QStringLiteral("LOJA-20200101-000001.sped")));
    QVERIFY(deOutro.open(QIODevice::WriteOnly));
    deOutro.close();
    QProcess outro;
    // --no-fork: the lock goes with the one process killed below.
    outro.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), deOutro.fileName(), QStringLiteral("sh"),
                                          QStringLiteral("-c"), QStringLiteral("echo ok; exec sleep 60")});
    QVERIFY2(outro.waitForReadyRead(10000), "flock (util-linux) did not start");

    TBancoTrabalho emCurso(dir.path(), QStringLiteral("LOJA"));
    emCurso.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}});
    TBancoTrabalho ultimo(dir.path(), QStringLiteral("LOJA"));
    ultimo.Conectar();
    ultimo.Fechar();

    const QStringList falhas = TBancoTrabalho::RemoveAntigos(dbsped.path(), QStringLiteral("LOJA"), 1);
    outro.kill();
    outro.waitForFinished();
    QCOMPARE(falhas, QStringList());
    QVERIFY(!velho.exists());
    QVERIFY(deOutro.exists());
    QVERIFY(QFileInfo::exists(emCurso.ArquivoBanco()));
    QVERIFY(QFileInfo::exists(ultimo.ArquivoBanco()));
    // Its rows are intact, and once released it is an old file like any other.
    emCurso.Fechar();
    QCOMPARE(ContaLinhasArquivo(emCurso.ArquivoBanco(), "REG_0000"), 1);
    QCOMPARE(TBancoTrabalho::RemoveAntigos(dbsped.path(), QStringLiteral("LOJA"), 1), QStringList());
    QVERIFY(!QFileInfo::exists(emCurso.ArquivoBanco()));
    QVERIFY(!deOutro.exists());
}

void TstStaging::retencaoPorTamanho_data()
{
    // Files as "name:bytes"; the names sort in the order the runs began.
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<int>("guardados");
    QTest::addColumn<qint64>("maximo");
    QTest::addColumn<QStringList>("ficam");
    const QStringList quatro{"LOJA-20240101-100000.sped:400", "LOJA-20240101-100000.log:100",
                             "LOJA-20240102-100000.sped:400", "LOJA-20240102-100000.sped-journal:100",
                             "LOJA-20240103-100000.sped:300", "LOJA-20240104-100000.sped:200"};
    // 1500 bytes: the oldest run (500) goes, and 1000 is within the bound.
    QTest::newRow("oldest first until within the bound")
        << quatro << 10 << qint64(1000)
        << QStringList{"LOJA-20240102-100000.sped", "LOJA-20240102-100000.sped-journal", "LOJA-20240103-100000.sped",
                       "LOJA-20240104-100000.sped"};
    QTest::newRow("the journal counts and goes with its file")
        << quatro << 10 << qint64(999) << QStringList{"LOJA-20240103-100000.sped", "LOJA-20240104-100000.sped"};
    QTest::newRow("the newest stays above the bound")
        << quatro << 10 << qint64(0) << QStringList{"LOJA-20240104-100000.sped"};
    QTest::newRow("no size bound") << quatro << 10 << qint64(-1)
                                   << QStringList{"LOJA-20240101-100000.sped", "LOJA-20240101-100000.log",
                                                  "LOJA-20240102-100000.sped", "LOJA-20240102-100000.sped-journal",
                                                  "LOJA-20240103-100000.sped", "LOJA-20240104-100000.sped"};
    QTest::newRow("count and size together")
        << quatro << 2 << qint64(100000) << QStringList{"LOJA-20240103-100000.sped", "LOJA-20240104-100000.sped"};
    // A run that wrote no file left its log alone (and a killed one maybe a
    // journal): each is a run like the others.
    QTest::newRow("a failed run's log and a killed run's journal")
        << QStringList{"LOJA-20240101-100000.log:10", "LOJA-20240102-100000.sped-journal:10",
                       "LOJA-20240103-100000.log:10", "LOJA-20240104-100000.sped:10"}
        << 2 << qint64(-1) << QStringList{"LOJA-20240103-100000.log", "LOJA-20240104-100000.sped"};
    // Other companies' files neither count nor go.
    QTest::newRow("other companies apart")
        << QStringList{"OUTRA-20200101-000000.sped:5000", "OUTRA-20200101-000000.sped-journal:5000",
                       "LOJA-20240101-100000.sped:100", "LOJA-20240102-100000.sped:100", "LOJA.lock:10",
                       "LOJA-20240101-100000.txt:5000"}
        << 10 << qint64(200)
        << QStringList{"OUTRA-20200101-000000.sped", "OUTRA-20200101-000000.sped-journal", "LOJA-20240101-100000.sped",
                       "LOJA-20240102-100000.sped", "LOJA.lock", "LOJA-20240101-100000.txt"};
}

void TstStaging::retencaoPorTamanho()
{
    QFETCH(QStringList, arquivos);
    QFETCH(int, guardados);
    QFETCH(qint64, maximo);
    QFETCH(QStringList, ficam);
    QTemporaryDir dir;
    for (const QString &a : arquivos) {
        QFile f(dir.filePath(a.section(u':', 0, 0)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(a.section(u':', 1).toInt(), 'x'));
    }
    QCOMPARE(TBancoTrabalho::RemoveAntigos(dir.path(), QStringLiteral("LOJA"), guardados, QString(), maximo),
             QStringList());
    QStringList restam = QDir(dir.path()).entryList(QDir::Files);
    restam.sort();
    ficam.sort();
    QCOMPARE(restam, ficam);
}

// Above the size bound, a run under way (here or in another process) keeps
// its file like under the count bound.
void TstStaging::retencaoPorTamanhoPoupaArquivosEmUso()
{
    QTemporaryDir dir;
    const QDir dbsped(dir.filePath(QStringLiteral("DBSPED")));
    QVERIFY(dbsped.mkpath(QStringLiteral(".")));
    for (const char *nome : {"LOJA-20200101-000000.sped", "LOJA-20200101-000001.sped"}) {
        QFile f(dbsped.filePath(QLatin1String(nome)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    QProcess outro;
    outro.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), dbsped.filePath("LOJA-20200101-000001.sped"),
                                          QStringLiteral("sh"), QStringLiteral("-c"),
                                          QStringLiteral("echo ok; exec sleep 60")});
    QVERIFY2(outro.waitForReadyRead(10000), "flock (util-linux) did not start");
    TBancoTrabalho emCurso(dir.path(), QStringLiteral("LOJA"));
    emCurso.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}});
    TBancoTrabalho ultimo(dir.path(), QStringLiteral("LOJA"));
    ultimo.Conectar();
    ultimo.Fechar();

    const QStringList falhas =
        TBancoTrabalho::RemoveAntigos(dbsped.path(), QStringLiteral("LOJA"), 100, QString(), 0);
    outro.kill();
    outro.waitForFinished();
    QCOMPARE(falhas, QStringList());
    QVERIFY(!dbsped.exists("LOJA-20200101-000000.sped"));
    QVERIFY(dbsped.exists("LOJA-20200101-000001.sped"));
    QVERIFY(QFileInfo::exists(emCurso.ArquivoBanco()));
    QVERIFY(QFileInfo::exists(ultimo.ArquivoBanco()));
}

// The file of a run that wrote nothing goes with its journal, never with its
// log, and never while this process holds it.
void TstStaging::descartaArquivoEJournal()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path(), QStringLiteral("LOJA"));
    dtm.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}});
    const QString arquivo = dtm.ArquivoBanco();
    QVERIFY(QFileInfo::exists(TBancoTrabalho::ArquivoJournal(arquivo))); // the run's transaction is open
    QCOMPARE(TBancoTrabalho::Descarta(arquivo), QStringList{arquivo});
    QVERIFY(QFileInfo::exists(arquivo));
    dtm.Fechar();
    {
        QFile log(dtm.ArquivoLog());
        QVERIFY(log.open(QIODevice::WriteOnly));
        QFile journal(TBancoTrabalho::ArquivoJournal(arquivo)); // as a killed run leaves it
        QVERIFY(journal.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TBancoTrabalho::Descarta(arquivo), QStringList());
    QVERIFY(!QFileInfo::exists(arquivo));
    QVERIFY(!QFileInfo::exists(TBancoTrabalho::ArquivoJournal(arquivo)));
    QVERIFY(QFileInfo::exists(dtm.ArquivoLog()));
}

QTEST_GUILESS_MAIN(TstStaging)
#include "tst_staging.moc"
