// The comparison with the XMLs on the command line: a file already written
// (--conferir-xml PASTA ARQUIVO) and the file of a run (--xml PASTA), their
// output and exit statuses.
#include "ErpTeste.h"
#include "SaidaCli.h"
#include "XmlsTeste.h"
#include "app/Cli.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace XmlsTeste;

class TstCliConferencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arquivo_data();
    void arquivo();
    void usoInvalido_data();
    void usoInvalido();
    void geracaoComXml();

private:
    static SaidaCli Roda(const QStringList &args) { return RodaCli(args, QDate(2024, 2, 10)); }
    QString Pasta() const { return m_dir->filePath(QStringLiteral("xml")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstCliConferencia::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
}

void TstCliConferencia::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstCliConferencia::cleanup()
{
    m_dir.reset();
}

void TstCliConferencia::arquivo_data()
{
    QTest::addColumn<QByteArray>("efd");
    QTest::addColumn<QByteArrayList>("xmls"); // empty: no folder at all
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QStringList>("inicios"); // the finding lines, in order
    QTest::addColumn<QString>("erro");        // on standard error

    const QByteArrayList mes{NotaXml(Compra()), NotaXml(Venda())};
    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kFornecedor), 124);
    QTest::newRow("tudo confere") << ArquivoEfd() << mes << 0 << QStringList{} << "";
    QTest::newRow("achados") << ArquivoEfd() << QByteArrayList{NotaXml(Venda()), NotaXml(entrada)} << 1
                             << QStringList{"[ERRO XML-01] Chave " + entrada.chave + QString::fromUtf8(": Nota de entrada autorizada e não escriturada — emitente 11444777000161, 10/01/2024, R$ 100,00, extra1.xml"),
                                            "[ADVE XML-15] Linha 13, C100 CHV_NFE: Nota escriturada sem XML na pasta"}
                             << "";
    QTest::newRow("pasta inexistente") << ArquivoEfd() << QByteArrayList{} << 2 << QStringList{}
                                       << QString::fromUtf8("não existe");
    QTest::newRow("arquivo que não é da EFD") << QByteArray("PK\x03\x04") << mes << 2 << QStringList{}
                                              << QString::fromUtf8("não é um arquivo da EFD ICMS/IPI");
}

void TstCliConferencia::arquivo()
{
    QFETCH(QByteArray, efd);
    QFETCH(QByteArrayList, xmls);
    QFETCH(int, codigo);
    QFETCH(QStringList, inicios);
    QFETCH(QString, erro);
    const QString arquivo = m_dir->filePath(QStringLiteral("SPED.TXT"));
    Grava(arquivo, efd);
    for (qsizetype i = 0; i < xmls.size(); ++i)
        Grava(Pasta() + QStringLiteral("/extra%1.xml").arg(i), xmls.at(i));

    const SaidaCli s = Roda({"--conferir-xml", Pasta(), arquivo});
    QCOMPARE(s.codigo, codigo);
    if (codigo == 2) {
        QCOMPARE(s.out, QString());
        QVERIFY2(s.err.contains(erro), qPrintable(s.err));
        return;
    }
    QCOMPARE(s.err, QString());
    QStringList linhas = s.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    const int erros = int(inicios.filter("[ERRO").size());
    QCOMPARE(linhas.takeLast(), QString::fromUtf8("Conferência com os XMLs: %1 erros, %2 advertências")
                                    .arg(erros)
                                    .arg(inicios.size() - erros));
    for (int i = 0; i < inicios.size(); ++i)
        QVERIFY2(linhas.at(i).startsWith(inicios.at(i)), qPrintable(linhas.at(i)));
    // Then the summary.
    QVERIFY2(linhas.at(inicios.size()).startsWith(QStringLiteral("XMLs lidos: %1;").arg(xmls.size())),
             qPrintable(s.out));
    QVERIFY(linhas.last().startsWith(QStringLiteral("Escrituradas sem XML na pasta: ")));
}

void TstCliConferencia::usoInvalido_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("opcao");
    QTest::newRow("sem pasta nem arquivo") << QStringList{"--conferir-xml"} << "--conferir-xml";
    QTest::newRow("sem arquivo") << QStringList{"--conferir-xml", "XML"} << "--conferir-xml";
    QTest::newRow("com uma geração") << QStringList{"--conferir-xml", "XML", "SPED.TXT", "--empresa", "LOJA"}
                                     << "--conferir-xml";
    QTest::newRow("--xml sem pasta") << QStringList{"--empresa", "LOJA", "--xml"} << "--xml";
    QTest::newRow("--xml sem geração") << QStringList{"--xml", "XML"} << "--xml";
}

void TstCliConferencia::usoInvalido()
{
    QFETCH(QStringList, args);
    QFETCH(QString, opcao);
    const SaidaCli s = Roda(args);
    QCOMPARE(s.codigo, 64);
    QCOMPARE(s.out, QString());
    QVERIFY2(s.err.contains(opcao + u' '), qPrintable(s.err));
}

void TstCliConferencia::geracaoComXml()
{
    // A company without documents in January 2024; a folder with a purchase addressed to it.
    ErpTeste erp(m_dir->filePath("ERP.FDB"));
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE"}, {"CGC", "11222333000181"},
                                       {"UF", "SP"}, {"INSCRICAO", "110042490114"}, {"FONE", "1133334444"},
                                       {"FANTASIA", "LOJA"}, {"CEP", "01001000"}, {"ENDERECO", "RUA A"},
                                       {"BAIRRO", "CENTRO"}, {"E_MAIL", "a@b.com.br"}});
    erp.Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"}, {"CPF_CONTADOR", "52998224725"},
                                         {"CRC_CONTADOR", "SP001"}, {"FONE_CONTADOR", "1133334444"},
                                         {"EMAIL_CONTADOR", "c@d.com.br"}, {"COD_MUNICIPIO", 3550308}});
    ErpTeste::CriaConfiguracao(m_dir->path(), {{"LOJA", "Loja Teste", erp.Arquivo(), ""}});
    QDir().mkpath(Pasta());
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(),
                           "--saida", m_dir->filePath("saida"), "--xml", Pasta()};
    const QString arquivo = QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT");

    // An empty folder: nothing to point out.
    const SaidaCli vazia = Roda(args);
    QCOMPARE(vazia.codigo, 0);
    QVERIFY2(vazia.out.endsWith(QString::fromUtf8("Arquivo gerado: %1\nNenhum problema nos dados do ERP\n0 erros e 0 "
                                                  "advertências na conferência com os XMLs\n")
                                    .arg(arquivo)),
             qPrintable(vazia.out));

    // The purchase the file does not book: its finding, the summary, then the outcome and exit 1.
    Grava(Pasta() + QStringLiteral("/compra.xml"), NotaXml(Compra()));
    const SaidaCli com = Roda(args);
    QCOMPARE(com.codigo, 1);
    QStringList linhas = com.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    QCOMPARE(linhas.takeLast(), QString::fromUtf8("1 erro e 0 advertências na conferência com os XMLs"));
    QCOMPARE(linhas.takeLast(), QStringLiteral("Nenhum problema nos dados do ERP"));
    QCOMPARE(linhas.takeLast(), QStringLiteral("Arquivo gerado: %1").arg(arquivo));
    QVERIFY2(linhas.first().startsWith("[ERRO XML-01] Chave " + QString::fromLatin1(kChaveCompra)), qPrintable(com.out));
    QVERIFY(!com.out.contains(QString::fromUtf8("Conferência com os XMLs: ")));
    QVERIFY(linhas.contains(QString::fromUtf8("Entradas autorizadas e não escrituradas: 1 nota (valor R$ 100,00, ICMS R$ 18,00)")));
}

QTEST_GUILESS_MAIN(TstCliConferencia)
#include "tst_cli_conferencia.moc"
