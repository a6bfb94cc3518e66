// The demo company's January files of 2018 to 2026, written by the command
// line, byte for byte as they were before layout 021 and the alphanumeric
// CNPJ: a change meant for later years must not move a byte of earlier ones.
// And the validation of the demo's own file, with and without the ICMS
// assessment.
#include "Arquivos.h"
#include "ErpTeste.h"
#include "MainTeste.h"
#include "app/Cli.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <sstream>

class TstDemoAnos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void arquivoDoAno_data();
    void arquivoDoAno();
    void validacaoSemApuracao();

private:
    // The command line's exit code, its standard output in `out`.
    int Executa(const QStringList &args, QString &out);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstDemoAnos::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("DEMO.FDB"), QStringLiteral("demo"), ErpTeste::DdlDemo());
    ErpTeste::CriaConfiguracao(m_dir->path(), {{"DEMO", "Demonstracao", m_erp->Arquivo(), ""}});
}

void TstDemoAnos::cleanupTestCase()
{
    m_erp.reset();
    m_dir.reset();
}

void TstDemoAnos::arquivoDoAno_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("2018") << 2018 << QByteArray("173727b8fdd011215f0d1d887726035a9eb73389b0383c3c51da82003b635af6");
    QTest::newRow("2019") << 2019 << QByteArray("c2e91405fbfb46f8879ef8138e2add63acb2a613c01fa22f0d93127817fb6d4d");
    QTest::newRow("2020") << 2020 << QByteArray("ef7784cb8a29a7d853cb6cc9d3f31442a343f82f184c2495d6aa9fee274de799");
    QTest::newRow("2021") << 2021 << QByteArray("e9cd9d4ce3e3d880084366eb0ccb1b279b0bca53d9274100e29035bc5f83662b");
    QTest::newRow("2022") << 2022 << QByteArray("fa4cd0f04a609652ad0aefd5d80a0d6e8bad0e1c00d2a6ea039a484c989bb108");
    QTest::newRow("2023") << 2023 << QByteArray("8626760f3a2e312311cec86128471e15452bacac3513f191d406bda38310fe57");
    QTest::newRow("2024") << 2024 << QByteArray("5ea01810c6357d35bdb7cca7365d652c98b0d5db0a5b2141efe8164291abdb46");
    QTest::newRow("2025") << 2025 << QByteArray("d2cad5f3c7d96275470819ae2120e1621d3489b993e83ad4ea67d04fe6524385");
    QTest::newRow("2026") << 2026 << QByteArray("575c1f98104012953eeb166013fc6e0d7ead5d89e44d9d95924079e01ee7e4ed");
}

void TstDemoAnos::arquivoDoAno()
{
    QFETCH(int, ano);
    QFETCH(QByteArray, sha256);
    const QString saida = m_dir->filePath(QStringLiteral("saida%1").arg(ano));
    QString out;
    const int codigo = Executa({"--empresa", "DEMO", "--inicio", QStringLiteral("01/01/%1").arg(ano), "--fim",
                                QStringLiteral("31/01/%1").arg(ano), "--base", m_dir->path(), "--saida", saida},
                               out);
    QVERIFY2(codigo == 0 || codigo == 1, qPrintable(out));
    const QByteArray arquivo = BytesArquivo(saida + QStringLiteral("/SPED.TXT"));
    QVERIFY(!arquivo.isEmpty());
    QCOMPARE(QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex(), sha256);
}

int TstDemoAnos::Executa(const QStringList &args, QString &out)
{
    std::ostringstream o, e;
    auto *antesOut = std::cout.rdbuf(o.rdbuf());
    auto *antesErr = std::cerr.rdbuf(e.rdbuf());
    const int codigo = Cli::Executa(QStringList{"gerador-sped"} + args, QDate(2027, 1, 4));
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    out = QString::fromStdString(o.str()) + QString::fromStdString(e.str());
    return codigo;
}

// The demo's own run without "Apurar o ICMS" writes block E at zero: its
// validation says so once, as a warning, instead of the debit and credit
// errors; assessed, there is nothing to say; the same file validated on
// its own (any program's file) keeps the errors.
void TstDemoAnos::validacaoSemApuracao()
{
    const QStringList geracao{"--empresa", "DEMO", "--inicio", "01/01/2026", "--fim", "31/01/2026", "--base",
                              m_dir->path(), "--validar"};
    const auto linhas = [](const QString &out, const QString &inicio) {
        QStringList achadas;
        for (const QString &l : out.split(u'\n'))
            if (l.startsWith(inicio))
                achadas << l;
        return achadas;
    };
    QString out;
    Executa(geracao + QStringList{"--saida", m_dir->filePath("sem")}, out);
    QCOMPARE(linhas(out, "[ADVE E-03]").size(), 1);
    QVERIFY2(linhas(out, "[ADVE E-03]").first().contains(QString::fromUtf8("O ICMS não foi apurado")), qPrintable(out));
    QVERIFY2(linhas(out, "[ERRO E-03]").isEmpty() && linhas(out, "[ERRO E-04]").isEmpty(), qPrintable(out));

    Executa(geracao + QStringList{"--saida", m_dir->filePath("com"), "--apurar-icms"}, out);
    QVERIFY2(linhas(out, "[ADVE E-0").isEmpty() && linhas(out, "[ERRO E-0").isEmpty(), qPrintable(out));

    Executa({"--validar", m_dir->filePath("sem/SPED.TXT")}, out);
    QCOMPARE(linhas(out, "[ERRO E-03]").size(), 1);
    QCOMPARE(linhas(out, "[ERRO E-04]").size(), 1);
    QVERIFY2(linhas(out, "[ADVE E-03]").isEmpty(), qPrintable(out));
}

SPED_TEST_MAIN_APP(TstDemoAnos, QCoreApplication)
#include "tst_demo_anos.moc"
