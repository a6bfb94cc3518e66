#include "Arquivos.h"
#include "app/Cli.h"
#include "ErpTeste.h"
#include "MainTeste.h"
#include "ProgramaReal.h"
#include "ServidorTeste.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <iostream>
#include <sstream>

// Several companies in one command: each run in its own folder, the closing
// table and the exit status; the terminal's progress line.
class TstCliEmpresas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aliases_data();
    void aliases();
    void usoInvalido_data();
    void usoInvalido();
    void pastaDaEmpresa_data();
    void pastaDaEmpresa();
    void variasEmpresas_data();
    void variasEmpresas();
    void umaEmpresaSegueNaPastaDeSaida();
    void aliasesQueSoDiferemNaCaixa();
    void sinalParaAsEmpresasSeguintes();
    void variasAoMesmoTempo_data();
    void variasAoMesmoTempo();
    void servidorForaDoArPeloServidor();
    void linhaAndamento_data();
    void linhaAndamento();

private:
    struct Saida
    {
        int codigo = -1;
        QString out;
        QString err;
    };
    // Runs the command line over the LUMA.CFG in `base` (the test folder when empty).
    Saida Roda(const QStringList &args, const QString &base = QString());
    // A company's ERP with one sale in January 2024; a bad phone gives an error entry.
    void Empresa(ErpTeste &erp, bool foneValido);
    // The table rows at the end of the output: alias -> columns after it.
    static QMap<QString, QStringList> Tabela(const QString &out);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_boa;
    std::unique_ptr<ErpTeste> m_comErro;
};

void TstCliEmpresas::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
}

void TstCliEmpresas::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_boa = std::make_unique<ErpTeste>(m_dir->filePath("BOA.FDB"));
    m_comErro = std::make_unique<ErpTeste>(m_dir->filePath("COMERRO.FDB"));
    Empresa(*m_boa, true);
    Empresa(*m_comErro, false);
    m_boa->Desconecta();
    m_comErro->Desconecta();
    ErpTeste::CriaConfiguracao(m_dir->path(), {{"BOA", "Loja Boa", m_boa->Arquivo(), ""},
                                               {"Com Erro", "Loja com erro", m_comErro->Arquivo(), ""},
                                               {"BOA2", "Outra loja boa", m_boa->Arquivo(), ""},
                                               {"SUMIDA", "Banco que não existe", m_dir->filePath("nao/existe.fdb"), ""}});
}

void TstCliEmpresas::cleanup()
{
    m_boa.reset();
    m_comErro.reset();
    m_dir.reset();
}

void TstCliEmpresas::Empresa(ErpTeste &erp, bool foneValido)
{
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE"}, {"CGC", "12345678000190"},
                                       {"UF", "MT"}, {"FONE", foneValido ? "6533214567" : "33214"},
                                       {"E_MAIL", "a@b.com.br"}});
    erp.Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"}, {"FONE_CONTADOR", "6533334444"},
                                         {"EMAIL_CONTADOR", "c@d.com.br"}, {"COD_MUNICIPIO", 5103403}});
    erp.Insere("NFE", QVariantMap{{"NNF", 1}, {"MODELO", "65"}, {"SERIE", "1"}, {"CSTAT", 100},
                                  {"CHNFE", QStringLiteral("5124%1").arg(1, 40, 10, QChar(u'0'))},
                                  {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 0))}, {"TPOPR", "V"},
                                  {"VNF", 10.0}, {"VPROD", 10.0}});
    erp.Insere("NFE_ITEM", QVariantMap{{"NNF", 1}, {"MODELO", "65"}, {"SERIE", "1"}, {"ICMS_CST", "000"},
                                       {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 17.0}, {"PROD_VPROD", 10.0},
                                       {"ICMS_VBC", 10.0}, {"ICMS_VICMS", 1.7}});
}

TstCliEmpresas::Saida TstCliEmpresas::Roda(const QStringList &args, const QString &base)
{
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    Saida s;
    s.codigo = Cli::Executa(QStringList{"gerador-sped"} + args
                                + QStringList{"--base", base.isEmpty() ? m_dir->path() : base, "--saida",
                                              m_dir->filePath("saida")},
                            QDate(2024, 2, 10));
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    s.out = QString::fromStdString(out.str());
    s.err = QString::fromStdString(err.str());
    return s;
}

QMap<QString, QStringList> TstCliEmpresas::Tabela(const QString &out)
{
    const QStringList linhas = out.split(u'\n', Qt::SkipEmptyParts);
    qsizetype i = linhas.size() - 1;
    while (i >= 0 && !linhas.at(i).startsWith(QStringLiteral("Empresa ")))
        --i;
    QMap<QString, QStringList> r;
    if (i < 0)
        return r;
    // Columns are two or more spaces apart; the alias may hold one space.
    static const QRegularExpression separador(QStringLiteral(" {2,}"));
    for (++i; i < linhas.size(); ++i) {
        QStringList campos = linhas.at(i).split(separador);
        const QString alias = campos.takeFirst();
        r.insert(alias, campos);
    }
    return r;
}

void TstCliEmpresas::aliases_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<bool>("varias");
    QTest::newRow("one") << QStringList{"--empresa", "BOA"} << QStringList{"BOA"} << false;
    QTest::newRow("comma list") << QStringList{"--empresa", "BOA, Com Erro"} << QStringList{"BOA", "Com Erro"} << true;
    QTest::newRow("repeated option") << QStringList{"--empresa", "BOA", "--empresa", "SUMIDA"}
                                     << QStringList{"BOA", "SUMIDA"} << true;
    QTest::newRow("repeats dropped, first spelling kept")
        << QStringList{"--empresa", "BOA,boa", "--empresa", "SUMIDA,BOA"} << QStringList{"BOA", "SUMIDA"} << true;
    QTest::newRow("same company twice is one") << QStringList{"--empresa", "BOA,BOA"} << QStringList{"BOA"} << false;
    QTest::newRow("all") << QStringList{"--todas"} << QStringList{} << true;
}

void TstCliEmpresas::aliases()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, aliases);
    QFETCH(bool, varias);
    Cli::Pedido p;
    QString erro;
    QCOMPARE(Cli::Interpreta(QStringList{"gerador-sped"} + args, QDate(2024, 2, 10), p, erro), int(Cli::Ok));
    QCOMPARE(p.aliases, aliases);
    QCOMPARE(p.alias, aliases.value(0));
    QCOMPARE(Cli::VariasEmpresas(p), varias);
}

void TstCliEmpresas::usoInvalido_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--todas with --empresa") << QStringList{"--todas", "--empresa", "BOA"};
    QTest::newRow("empty alias in the list") << QStringList{"--empresa", "BOA,,Com Erro"};
    QTest::newRow("only commas") << QStringList{"--empresa", ","};
    QTest::newRow("previous balance with several companies")
        << QStringList{"--empresa", "BOA,SUMIDA", "--apurar-icms", "--saldo-credor-anterior", "10,00"};
    QTest::newRow("previous balance with all") << QStringList{"--todas", "--apurar-icms", "--saldo-credor-anterior", "1"};
    QTest::newRow("parallel runs not a number") << QStringList{"--todas", "--paralelo", "dois"};
    QTest::newRow("parallel runs below zero") << QStringList{"--todas", "--paralelo", "-1"};
}

void TstCliEmpresas::usoInvalido()
{
    QFETCH(QStringList, args);
    const Saida s = Roda(args);
    QCOMPARE(s.codigo, int(Cli::UsoInvalido));
    QVERIFY2(s.err.endsWith(QString::fromUtf8("\nUse gerador-sped --help para ver as opções.\n")), qPrintable(s.err));
    QVERIFY2(!s.err.contains("Uso:"), qPrintable(s.err));
    QCOMPARE(s.out, QString());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida")));
}

void TstCliEmpresas::pastaDaEmpresa_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("pasta");
    QTest::newRow("plain") << "LOJA01" << "LOJA01";
    QTest::newRow("space and accent kept") << "Loja Centro São" << "Loja Centro São";
    QTest::newRow("slash") << "matriz/filial" << "matriz_filial";
    QTest::newRow("backslash and colon") << "C:\\lojas" << "C__lojas";
    QTest::newRow("parent folder") << ".." << "_..";
    QTest::newRow("climbs out") << "../../etc" << "_.._.._etc";
    QTest::newRow("hidden") << ".oculta" << "_.oculta";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("control character") << "a\nb" << "a_b";
}

void TstCliEmpresas::pastaDaEmpresa()
{
    QFETCH(QString, alias);
    QFETCH(QString, pasta);
    QCOMPARE(Cli::PastaDaEmpresa(alias), pasta);
}

void TstCliEmpresas::variasEmpresas_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QStringList>("linhas"); // alias|outcome|errors|documents|file (relative to saida, or -)

    QTest::newRow("all good") << QStringList{"--empresa", "BOA,BOA2"} << 0
                              << QStringList{"BOA|Arquivo gerado com SUCESSO|0|1|BOA/SPED.TXT",
                                             "BOA2|Arquivo gerado com SUCESSO|0|1|BOA2/SPED.TXT"};
    QTest::newRow("all: good, with errors, missing database")
        << QStringList{"--todas"} << 2
        << QStringList{"BOA|Arquivo gerado com SUCESSO|0|1|BOA/SPED.TXT",
                       "Com Erro|Arquivo gerado com ERRO|1|1|Com Erro/SPED.TXT",
                       "BOA2|Arquivo gerado com SUCESSO|0|1|BOA2/SPED.TXT", "SUMIDA|Falha na conexão|-|-|-"};
    QTest::newRow("good and with errors") << QStringList{"--empresa", "Com Erro,boa"} << 1
                                          << QStringList{"Com Erro|Arquivo gerado com ERRO|1|1|Com Erro/SPED.TXT",
                                                         "BOA|Arquivo gerado com SUCESSO|0|1|BOA/SPED.TXT"};
    QTest::newRow("unknown alias does not stop the others")
        << QStringList{"--empresa", "NENHUMA", "--empresa", "BOA"} << 2
        << QStringList{"NENHUMA|Empresa não encontrada|-|-|-", "BOA|Arquivo gerado com SUCESSO|0|1|BOA/SPED.TXT"};
    QTest::newRow("refused period, each company tried")
        << QStringList{"--empresa", "BOA,Com Erro", "--inicio", "01/01/2028"} << 2
        << QStringList{"BOA|Período recusado|0|-|-", "Com Erro|Período recusado|0|-|-"};
}

void TstCliEmpresas::variasEmpresas()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QFETCH(QStringList, linhas);
    const Saida s = Roda(args);
    QVERIFY2(s.codigo == codigo, qPrintable(s.out + s.err));
    const QMap<QString, QStringList> tabela = Tabela(s.out);
    QVERIFY2(tabela.size() == linhas.size(), qPrintable(s.out));
    const QString saida = m_dir->filePath("saida");
    for (const QString &l : linhas) {
        QStringList esperado = l.split(u'|');
        const QString alias = esperado.takeFirst();
        if (esperado.last() != u"-")
            esperado.last() = QDir(saida).filePath(esperado.last());
        QCOMPARE(tabela.value(alias), esperado);
        if (esperado.last() != u"-") {
            const QStringList arquivo = LinhasArquivo(esperado.last());
            QVERIFY(arquivo.value(0).startsWith("|0000|018|0|01012024|31012024|"));
            QVERIFY(arquivo.last().startsWith("|9999|"));
        }
    }
    // Each written company printed its summary, and nothing went to the folder itself.
    QCOMPARE(s.out.count(QStringLiteral("Resumo da geração")), s.out.count(QStringLiteral("\nArquivo gerado: ")));
    QVERIFY(!QFileInfo::exists(QDir(saida).filePath("SPED.TXT")));
}

void TstCliEmpresas::variasAoMesmoTempo_data()
{
    QTest::addColumn<QString>("paralelo");
    QTest::newRow("two at once") << "2";
    QTest::newRow("one per core") << "0";
}

// Several companies at once: the same files, table and exit status as one
// after the other (a company whose database is missing among them), each
// company's lines together, never mixed with another's.
void TstCliEmpresas::variasAoMesmoTempo()
{
    QFETCH(QString, paralelo);
    const Saida seq = Roda({"--todas", "--validar"});
    QMap<QString, QByteArray> arquivos;
    for (const QString &alias : QStringList{"BOA", "Com Erro", "BOA2"})
        arquivos.insert(alias, BytesArquivo(m_dir->filePath("saida/" + alias + "/SPED.TXT")));
    QVERIFY(QDir(m_dir->filePath("saida")).removeRecursively());

    const Saida par = Roda({"--todas", "--validar", "--paralelo", paralelo});
    QCOMPARE(par.codigo, seq.codigo);
    QCOMPARE(Tabela(par.out), Tabela(seq.out));
    // The table in the order the companies were given.
    const auto ordem = [](const QString &out) {
        QStringList linhas = out.mid(out.lastIndexOf(QStringLiteral("\nEmpresa "))).split(u'\n', Qt::SkipEmptyParts);
        linhas.removeFirst();
        for (QString &l : linhas)
            l = l.section(QStringLiteral("  "), 0, 0);
        return linhas;
    };
    QCOMPARE(ordem(par.out), (QStringList{"BOA", "Com Erro", "BOA2", "SUMIDA"}));
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it)
        QCOMPARE(BytesArquivo(m_dir->filePath("saida/" + it.key() + "/SPED.TXT")), it.value());
    // Each company's block of standard output is whole: its header, then
    // only its own outcome lines; and every company has its block.
    const QString corpo = par.out.left(par.out.lastIndexOf(QStringLiteral("\nEmpresa ")));
    const QStringList blocos = corpo.split(QStringLiteral("== Empresa "), Qt::SkipEmptyParts);
    QStringList vistos;
    for (const QString &bloco : blocos) {
        const QString alias = bloco.section(u'\n', 0, 0);
        vistos << alias;
        QCOMPARE(bloco.count(QStringLiteral("Arquivo gerado: ")), alias == u"SUMIDA" ? 0 : 1);
        if (alias != u"SUMIDA")
            QVERIFY2(bloco.contains(QDir(m_dir->filePath("saida")).filePath(alias) + "/SPED.TXT"), qPrintable(bloco));
        QCOMPARE(bloco.count(QStringLiteral("Resumo da geração")), alias == u"SUMIDA" ? 0 : 1);
    }
    vistos.sort();
    QCOMPARE(vistos, (QStringList{"BOA", "BOA2", "Com Erro", "SUMIDA"}));
}

// A single company keeps writing into the output folder itself.
void TstCliEmpresas::umaEmpresaSegueNaPastaDeSaida()
{
    const Saida s = Roda({"--empresa", "boa", "--resumo"});
    QCOMPARE(s.codigo, 0);
    const QString arquivo = m_dir->filePath("saida/SPED.TXT");
    QVERIFY(LinhasArquivo(arquivo).value(0).startsWith("|0000|018|"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/BOA")));
    const QStringList linhas = s.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(linhas.value(0), QStringLiteral("Resumo da geração"));
    QVERIFY(linhas.contains(QStringLiteral("        CFOP 5102: valor 10,00, ICMS 1,70")));
    QVERIFY(linhas.contains(QStringLiteral("    Saídas: 1 documentos, valor 10,00, ICMS 1,70")));
    QCOMPARE(linhas.value(linhas.size() - 2), QStringLiteral("Arquivo gerado: ") + QDir::toNativeSeparators(arquivo));
    QCOMPARE(linhas.last(), QStringLiteral("Nenhum problema nos dados do ERP"));
    QVERIFY(!s.out.contains("Empresa "));
}

// Two companies whose aliases differ only in case never share a folder (a
// file system that ignores case would mix their files): the second one takes
// the next free name. On the command line aliases are names without case:
// "Loja,LOJA" asks once, for the company spelled exactly "Loja".
void TstCliEmpresas::aliasesQueSoDiferemNaCaixa()
{
    const QString base = m_dir->filePath("caixa");
    ErpTeste::CriaConfiguracao(base, {{"Loja", "Loja do centro", m_boa->Arquivo(), ""},
                                      {"LOJA", "Loja do bairro", m_comErro->Arquivo(), ""}});
    QDir saida(m_dir->filePath("saida"));

    Saida s = Roda({"--todas"}, base);
    QVERIFY2(s.codigo == int(Cli::ComErros), qPrintable(s.out + s.err));
    const QMap<QString, QStringList> tabela = Tabela(s.out);
    QCOMPARE(tabela.value("Loja"), (QStringList{"Arquivo gerado com SUCESSO", "0", "1", saida.filePath("Loja/SPED.TXT")}));
    QCOMPARE(tabela.value("LOJA"), (QStringList{"Arquivo gerado com ERRO", "1", "1", saida.filePath("LOJA_2/SPED.TXT")}));
    QCOMPARE(saida.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
             (QStringList{"Loja", "LOJA_2"}));
    // Each folder holds its own company's file: the phone of the second one is the bad one.
    QVERIFY(BytesArquivo(saida.filePath("Loja/SPED.TXT")).contains("|6533214567|"));
    QVERIFY(!BytesArquivo(saida.filePath("LOJA_2/SPED.TXT")).contains("|6533214567|"));

    QVERIFY(saida.removeRecursively());
    s = Roda({"--empresa", "Loja,LOJA"}, base);
    QVERIFY2(s.codigo == int(Cli::Ok), qPrintable(s.out + s.err));
    QVERIFY(Tabela(s.out).isEmpty());
    QVERIFY(BytesArquivo(saida.filePath("SPED.TXT")).contains("|6533214567|"));
    QCOMPARE(saida.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

// A signal during the first company cancels it and leaves the others undone:
// no file anywhere, the table says so and the exit is 128 + the signal.
void TstCliEmpresas::sinalParaAsEmpresasSeguintes()
{
    ErpTeste grande(m_dir->filePath("GRANDE.FDB"));
    Empresa(grande, true);
    grande.Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 30000) DO BEGIN "
                   "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR,VNF,VPROD) "
                   "VALUES (:I,'65','1',100,'5124',TIMESTAMP '2024-01-10 10:00:00',0,'V',:I,10,10); "
                   "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD) "
                   "VALUES (:I,'65','1','00','5102',18,10); I = I + 1; END END");
    grande.Desconecta();
    const QString base = m_dir->filePath("grande");
    ErpTeste::CriaConfiguracao(base, {{"GRANDE", "Loja grande", grande.Arquivo(), ""},
                                      {"BOA", "Loja boa", m_boa->Arquivo(), ""}});
    const QString saida = m_dir->filePath("saida");
    QProcess p;
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA),
                  {"--empresa", "GRANDE,BOA", "--inicio", "01/01/2024", "--base", base, "--saida", saida});
    QVERIFY(p.waitForStarted());
    QVERIFY(EsperaExecucao(p, base));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + SIGTERM);
    const QMap<QString, QStringList> tabela = Tabela(out);
    QCOMPARE(tabela.value("GRANDE"), (QStringList{"Geração cancelada", "0", "-", "-"}));
    QCOMPARE(tabela.value("BOA"), (QStringList{"Não gerada", "-", "-", "-"}));
    QVERIFY2(!out.contains("== Empresa BOA"), qPrintable(out));
    QVERIFY(!QFileInfo::exists(QDir(saida).filePath("GRANDE/SPED.TXT")));
    QVERIFY(!QFileInfo::exists(QDir(saida).filePath("BOA")));
}

// Over the network: a company whose server does not answer (nothing listens
// on its port) and one whose login is refused do not stop the company behind them.
void TstCliEmpresas::servidorForaDoArPeloServidor()
{
    const QString base = m_dir->filePath("rede");
    ErpTeste::CriaConfiguracao(base, {{"FORA", "Servidor fora do ar", ServidorTeste::Caminho(m_comErro->Arquivo()), "1"},
                                      ServidorTeste::Empresa("RECUSADA", "Banco que o servidor não tem", "/nao/existe.fdb"),
                                      ServidorTeste::Empresa("BOA", "Loja boa", m_boa->Arquivo())});
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    const int codigo = Cli::Executa({"gerador-sped", "--todas", "--inicio", "01/01/2024", "--base", base, "--saida",
                                     m_dir->filePath("saida")});
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    const QString texto = QString::fromStdString(out.str());
    QCOMPARE(codigo, int(Cli::SemArquivo));
    const QMap<QString, QStringList> tabela = Tabela(texto);
    QCOMPARE(tabela.value("FORA"), (QStringList{"Falha na conexão", "-", "-", "-"}));
    QCOMPARE(tabela.value("RECUSADA"), (QStringList{"Falha na conexão", "-", "-", "-"}));
    QCOMPARE(tabela.value("BOA"), (QStringList{"Arquivo gerado com SUCESSO", "0", "1",
                                              QDir(m_dir->filePath("saida")).filePath("BOA/SPED.TXT")}));
    QCOMPARE(QString::fromStdString(err.str()).count("Houve um erro ao Conectar 2 :"), 2);
}

void TstCliEmpresas::linhaAndamento_data()
{
    QTest::addColumn<qint64>("feitos");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("decorrido");
    QTest::addColumn<qint64>("restante");
    QTest::addColumn<QString>("linha");
    QTest::newRow("start, no pace yet") << qint64(0) << qint64(12000) << qint64(1500) << qint64(-1)
                                        << "Notas de compra: 0% (0 de 12.000), decorrido 00:00:02, restante --:--:--";
    QTest::newRow("midway") << qint64(4500) << qint64(10000) << qint64(12000) << qint64(14700)
                            << "Notas de compra: 45% (4.500 de 10.000), decorrido 00:00:12, restante 00:00:15";
    QTest::newRow("done") << qint64(7) << qint64(7) << qint64(3723000) << qint64(0)
                          << "Notas de compra: 100% (7 de 7), decorrido 01:02:03, restante 00:00:00";
    QTest::newRow("nothing to read") << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                     << "Notas de compra: 100% (0 de 0), decorrido 00:00:00, restante 00:00:00";
}

void TstCliEmpresas::linhaAndamento()
{
    QFETCH(qint64, feitos);
    QFETCH(qint64, total);
    QFETCH(qint64, decorrido);
    QFETCH(qint64, restante);
    QFETCH(QString, linha);
    TAndamento a;
    a.etapa = QStringLiteral("Notas de compra");
    a.feitos = feitos;
    a.total = total;
    a.decorridoMs = decorrido;
    a.restanteMs = restante;
    QCOMPARE(Cli::LinhaAndamento(a), linha);
}

SPED_TEST_MAIN_APP(TstCliEmpresas, QCoreApplication)
#include "tst_cli_empresas.moc"
