#include "ArquivoSped.h"
#include "app/Cli.h"
#include "ErpTeste.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <iostream>
#include <sstream>

// --validar on the command line: a file on its own, and the file of a run.
class TstValidar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arquivo_data();
    void arquivo();
    void arquivoIlegivel();
    void usoInvalido_data();
    void usoInvalido();
    void anterior_data();
    void anterior();
    void assinatura();
    void geracaoComValidacao();
    void geracaoComparaMesAnterior();

private:
    struct Saida
    {
        int codigo = -1;
        QString out;
        QString err;
    };
    Saida Roda(const QStringList &args);
    QString Grava(const QByteArray &conteudo, const QString &nome = QStringLiteral("SPED.TXT"));

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstValidar::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
}

void TstValidar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TstValidar::cleanup()
{
    m_dir.reset();
}

TstValidar::Saida TstValidar::Roda(const QStringList &args)
{
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    Saida s;
    s.codigo = Cli::Executa(QStringList{"gerador-sped"} + args, QDate(2024, 2, 10));
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    s.out = QString::fromLocal8Bit(out.str().c_str());
    s.err = QString::fromLocal8Bit(err.str().c_str());
    return s;
}

QString TstValidar::Grava(const QByteArray &conteudo, const QString &nome)
{
    const QString caminho = m_dir->filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(caminho));
    f.write(conteudo);
    return caminho;
}

void TstValidar::arquivo_data()
{
    // Changes to the valid month, the exit status, and the lines expected before the summary.
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("para");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QStringList>("inicios");
    QTest::newRow("clean") << "" << "" << 0 << QStringList{};
    QTest::newRow("warning only") << "|7891234567895|" << "|7891234567894|" << 0
                                  << QStringList{"[ADVE PUI-12] Linha 8, 0200 COD_BARRA:"};
    QTest::newRow("errors before warnings")
        << "|7891234567895|;|35240111444777000161550010000001231123456780|"
        << "|7891234567894|;|35240111444777000161550010000001231123456781|" << 1
        << QStringList{"[ERRO DOC-08] Linha 13, C100 CHV_NFE:", "[ADVE PUI-12] Linha 8, 0200 COD_BARRA:"};
}

void TstValidar::arquivo()
{
    QFETCH(QString, de);
    QFETCH(QString, para);
    QFETCH(int, codigo);
    QFETCH(QStringList, inicios);
    QString texto = CorpoSpedValido().join(u'\n');
    // Several changes are separated by ";".
    const QStringList des = de.split(u';', Qt::SkipEmptyParts);
    const QStringList paras = para.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < des.size(); ++i) {
        QVERIFY(texto.contains(des.at(i)));
        texto.replace(des.at(i), paras.at(i));
    }
    const QString caminho = Grava(MontaArquivoSped(texto.split(u'\n')));

    const Saida s = Roda({"--validar", caminho});
    QCOMPARE(s.codigo, codigo);
    QCOMPARE(s.err, QString());
    QStringList linhas = s.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    const int erros = int(inicios.filter("[ERRO").size());
    QCOMPARE(linhas.takeLast(),
             QString::fromUtf8("Validação: %1 erros, %2 advertências").arg(erros).arg(inicios.size() - erros));
    QCOMPARE(linhas.size(), inicios.size());
    for (int i = 0; i < inicios.size(); ++i)
        QVERIFY2(linhas.at(i).startsWith(inicios.at(i)), qPrintable(linhas.at(i)));

    // --validar=ARQUIVO is the same.
    QCOMPARE(Roda({"--validar=" + caminho}).out, s.out);
}

void TstValidar::arquivoIlegivel()
{
    const Saida s = Roda({"--validar", m_dir->filePath("nao-existe.txt")});
    QCOMPARE(s.codigo, 2);
    QCOMPARE(s.out, QString());
    QVERIFY2(s.err.contains("nao-existe.txt"), qPrintable(s.err));
    QVERIFY2(s.err.contains(QString::fromUtf8(": arquivo ou pasta não encontrado")), qPrintable(s.err));
    // A folder given as the file.
    const Saida pasta = Roda({"--validar", m_dir->path()});
    QCOMPARE(pasta.codigo, 2);
    QVERIFY2(pasta.err.contains(QString::fromUtf8(": é uma pasta")), qPrintable(pasta.err));
}

void TstValidar::usoInvalido_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("erro"); // the first line of standard error
    QTest::newRow("no file") << QStringList{"--validar"} << "Informe o arquivo a validar: --validar ARQUIVO";
    QTest::newRow("file and a generation") << QStringList{"--validar", "X.TXT", "--empresa", "LOJA"}
                                           << "--validar ARQUIVO valida um arquivo sem gerar";
    QTest::newRow("empty file") << QStringList{"--validar="} << "Arquivo vazio em --validar";
    const QString soComValidar = QString::fromUtf8("--anterior ARQUIVO só vale com --validar ARQUIVO");
    QTest::newRow("previous file alone") << QStringList{"--anterior", "A.TXT"} << soComValidar;
    QTest::newRow("previous file with a generation")
        << QStringList{"--empresa", "LOJA", "--validar", "--anterior=A.TXT"} << soComValidar;
    QTest::newRow("previous file not named") << QStringList{"--validar", "X.TXT", "--anterior"}
                                             << QString::fromUtf8("Informe o arquivo do mês anterior: --anterior ARQUIVO");
    QTest::newRow("previous file empty") << QStringList{"--validar", "X.TXT", "--anterior="}
                                         << QString::fromUtf8("Informe o arquivo do mês anterior: --anterior ARQUIVO");
}

void TstValidar::usoInvalido()
{
    QFETCH(QStringList, args);
    QFETCH(QString, erro);
    const Saida s = Roda(args);
    QCOMPARE(s.codigo, 64);
    QCOMPARE(s.out, QString());
    QVERIFY2(s.err.startsWith(erro), qPrintable(s.err));
    // The reason, then where the options are; not the whole usage.
    QVERIFY2(s.err.contains("Use gerador-sped --help para ver as opções.") && !s.err.contains("Uso: gerador-sped"), qPrintable(s.err));
}

void TstValidar::anterior_data()
{
    // The valid month (January 2024, no credit balance) against the month
    // before: its E110 balance to carry on, or a file that is not one.
    QTest::addColumn<QByteArray>("anterior");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("inicio"); // of the only line before the summary; empty: none
    QTest::addColumn<QString>("resumo");
    const auto mes = [](const char *transportar) {
        return QByteArray("|0000|017|0|01122023|31122023|EMPRESA TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|\r\n"
                          "|E001|0|\r\n|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
               + transportar + "|0,00|\r\n|E990|3|\r\n|9999|5|\r\n";
    };
    QTest::newRow("balance carried on") << mes("0,00") << 0 << "" << QString::fromUtf8("Validação: 0 erros, 0 advertências");
    QTest::newRow("balance not carried on") << mes("12,34") << 1 << "[ERRO PER-03] Linha 29, E110 VL_SLD_CREDOR_ANT:"
                                            << QString::fromUtf8("Validação: 1 erros, 0 advertências");
    QTest::newRow("not an EFD file") << QByteArray("%PDF-1.4\n") << 0 << "[ADVE PER-05] Linha 0:"
                                     << QString::fromUtf8("Validação: 0 erros, 1 advertências");
}

void TstValidar::anterior()
{
    QFETCH(QByteArray, anterior);
    QFETCH(int, codigo);
    QFETCH(QString, inicio);
    QFETCH(QString, resumo);
    const QString caminho = Grava(MontaArquivoSped(CorpoSpedValido()));
    const QString doMesAnterior = Grava(anterior, QStringLiteral("DEZEMBRO.TXT"));
    const Saida s = Roda({"--validar", caminho, "--anterior", doMesAnterior});
    QCOMPARE(s.codigo, codigo);
    QCOMPARE(s.err, QString());
    QStringList linhas = s.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    QCOMPARE(linhas.takeLast(), resumo);
    QCOMPARE(linhas.size(), inicio.isEmpty() ? 0 : 1);
    if (!inicio.isEmpty())
        QVERIFY2(linhas.first().startsWith(inicio), qPrintable(s.out));
    // The option's other form, and its place before --validar.
    QCOMPARE(Roda({"--validar", caminho, "--anterior=" + doMesAnterior}).out, s.out);
    QCOMPARE(Roda({"--anterior", doMesAnterior, "--validar", caminho}).out, s.out);
}

void TstValidar::assinatura()
{
    // A damaged signature after 9999: its warning, then its line next to the summary.
    const QString caminho = Grava(MontaArquivoSped(CorpoSpedValido()) + "SBRCAAEPDR\x30\x82\x05");
    const Saida s = Roda({"--validar", caminho});
    QCOMPARE(s.codigo, 0);
    QStringList linhas = s.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    QCOMPARE(linhas.takeLast(), QString::fromUtf8("Validação: 0 erros, 1 advertências"));
    QVERIFY2(linhas.takeLast().startsWith("Assinatura do PVA: danificada (os bytes depois da marca SBRCAAEPDR"),
             qPrintable(s.out));
    QCOMPARE(linhas.size(), 1);
    QVERIFY2(linhas.first().startsWith("[ADVE FS-12] Linha "), qPrintable(s.out));
}

namespace {

// A company whose file the run writes with findings (its CNPJ check digits are wrong).
void EmpresaComFalhas(ErpTeste &erp, const QString &base)
{
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE"}, {"CGC", "12345678000100"},
                                       {"UF", "MT"}, {"INSCRICAO", "131234567"}, {"FONE", "6533214567"},
                                       {"FANTASIA", "LOJA"}, {"CEP", "78000000"}, {"ENDERECO", "RUA A"},
                                       {"BAIRRO", "CENTRO"}, {"E_MAIL", "a@b.com.br"}});
    erp.Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"}, {"CPF_CONTADOR", "52998224725"},
                                         {"CRC_CONTADOR", "MT001"}, {"FONE_CONTADOR", "6533334444"},
                                         {"EMAIL_CONTADOR", "c@d.com.br"}, {"COD_MUNICIPIO", 5103403}});
    ErpTeste::CriaConfiguracao(base, {{"LOJA", "Loja Teste", erp.Arquivo(), ""}});
}

} // namespace

void TstValidar::geracaoComValidacao()
{
    ErpTeste erp(m_dir->filePath("ERP.FDB"));
    EmpresaComFalhas(erp, m_dir->path());
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                           m_dir->filePath("saida")};
    const QString arquivo = QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT");

    // Without --validar: the file and the ERP data's count.
    const Saida sem = Roda(args);
    QCOMPARE(sem.codigo, 0);
    QCOMPARE(sem.out, QStringLiteral("Arquivo gerado: %1\nNenhum problema nos dados do ERP\n").arg(arquivo));

    // With it: the findings first, then the outcome with the validation's counts, and exit 1.
    const Saida com = Roda(QStringList{"--validar"} + args);
    QCOMPARE(com.codigo, 1);
    QStringList linhas = com.out.split(u'\n');
    QCOMPARE(linhas.takeLast(), QString());
    const QString resumo = linhas.takeLast();
    QVERIFY2(QRegularExpression(QString::fromUtf8("^[1-9]\\d* erros? e \\d+ advertências? na validação$"))
                 .match(resumo)
                 .hasMatch(),
             qPrintable(resumo));
    QCOMPARE(linhas.takeLast(), QStringLiteral("Nenhum problema nos dados do ERP"));
    QCOMPARE(linhas.takeLast(), QStringLiteral("Arquivo gerado: %1").arg(arquivo));
    QVERIFY(!com.out.contains(QString::fromUtf8("Validação: ")));
    QVERIFY(!linhas.isEmpty());
    QVERIFY2(linhas.first().startsWith("[ERRO OPN-02] Linha 1, 0000 CNPJ:"), qPrintable(com.out));
    for (const QString &l : std::as_const(linhas))
        QVERIFY2(l.startsWith("[ERRO ") || l.startsWith("[ADVE "), qPrintable(l));
}

void TstValidar::geracaoComparaMesAnterior()
{
    // The company's December file in the output folder, carrying a credit
    // balance that the January run (without the assessment) does not take.
    ErpTeste erp(m_dir->filePath("ERP.FDB"));
    EmpresaComFalhas(erp, m_dir->path());
    QVERIFY(QDir().mkpath(m_dir->filePath("saida")));
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                           m_dir->filePath("saida"), "--validar"};
    const Saida sem = Roda(args);
    QVERIFY2(!sem.out.contains("PER-"), qPrintable(sem.out));
    const QByteArray dezembro("|0000|017|0|01122023|31122023|LOJA TESTE|12345678000100||MT|131234567|5103403|||A|1|\r\n"
                              "|E001|0|\r\n|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|7,00|0,00|\r\n"
                              "|E990|3|\r\n|9999|5|\r\n");
    Grava(dezembro, QStringLiteral("saida/dezembro.txt"));
    // Block E is left for the accountant: the balance to carry on is a warning.
    const Saida com = Roda(args);
    QCOMPARE(com.codigo, 1);
    QVERIFY2(com.out.contains(QRegularExpression("\\[ADVE PER-03\\] Linha \\d+, E110 VL_SLD_CREDOR_ANT: .*dezembro\\.txt.*"
                                                 "\\(encontrado: \"0,00\"; esperado: \"7,00\"\\)")),
             qPrintable(com.out));
}

QTEST_GUILESS_MAIN(TstValidar)
#include "tst_validar.moc"
