#include "Arquivos.h"
#include "Bloco9.h"
#include "app/Cli.h"
#include "ErpTeste.h"
#include "MainTeste.h"
#include "ProgramaReal.h"
#include "ServidorTeste.h"
#include "SistemaComFalha.h"
#include "app/Tela.h"

#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <QTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <iostream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The command line, in process (exit codes and output form) and once as the
// real program.
class TstCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void interpreta_data();
    void interpreta();
    void usoInvalido_data();
    void usoInvalido();
    void saldoNaFormaBrasileira_data();
    void saldoNaFormaBrasileira();
    void errosDoInterpretadorNoPrograma_data();
    void errosDoInterpretadorNoPrograma();
    void semConfiguracao();
    void semModoDeCaptura();
    void empresaInexistente();
    void falhaDeConexao();
    void geraSemErros();
    void geraComErros();
    void periodoRecusado_data();
    void periodoRecusado();
    void execucaoQueFalha();
    void periodoPadrao();
    void programaReal();
    void sinalDuranteExecucao_data();
    void sinalDuranteExecucao();
    void sinalDuranteExecucaoPeloServidor_data() { sinalDuranteExecucao_data(); }
    void sinalDuranteExecucaoPeloServidor();
    void sinalSemExecucao_data() { sinalDuranteExecucao_data(); }
    void sinalSemExecucao();
    void segundoSinalPeloServidor();
    void senhaErradaPeloServidor();
    void apuracaoLembraSaldoDoMesAnterior();
    void saldoQueNaoPodeSerGuardado();
    void stagingsDaEmpresa();
    void periodoDeUmDia_data();
    void periodoDeUmDia();
    void retencaoSoDepoisDoArquivo();
    void retencaoPorTamanhoDaConfiguracao();
    void ajudaListaCodigosDeSaida_data();
    void ajudaListaCodigosDeSaida();
    void esperarInterpretado_data();
    void esperarInterpretado();
    void semTela_data();
    void semTela();
    void telaDisponivel_data();
    void telaDisponivel();
    void outraExecucaoNoPrograma_data();
    void outraExecucaoNoPrograma();
    void duasExecucoesDoPrograma_data();
    void duasExecucoesDoPrograma();
    void duasExecucoesDoProgramaPeloServidor_data() { duasExecucoesDoPrograma_data(); }
    void duasExecucoesDoProgramaPeloServidor();
    void sinalDuranteEspera_data() { sinalDuranteExecucao_data(); }
    void sinalDuranteEspera();

private:
    struct Saida
    {
        int codigo = -1;
        QString out;
        QString err;
    };
    Saida Roda(const QStringList &args, const QDate &hoje = QDate(2024, 2, 10));
    void SinalDurante(int sinal, bool pelaRede);
    // SPED.TXT, SPED_.TXT and a killed run's temporary in the output folder.
    void ArquivosAnteriores(const QString &saida);
    // A month of 30000 documents: a run long enough to be met under way.
    void MesGrande();
    void DuasExecucoes(bool esperar, bool pelaRede);
    void Empresa(bool fonesValidos, const QString &caminho = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstCli::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // settings away from the user's
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
}

void TstCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
}

void TstCli::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TstCli::Saida TstCli::Roda(const QStringList &args, const QDate &hoje)
{
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    Saida s;
    s.codigo = Cli::Executa(QStringList{"gerador-sped"} + args, hoje);
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    s.out = QString::fromStdString(out.str());
    s.err = QString::fromStdString(err.str());
    return s;
}

void TstCli::Empresa(bool fonesValidos, const QString &caminho)
{
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE"}, {"CGC", "12345678000190"},
                                          {"UF", "MT"}, {"FONE", fonesValidos ? "6533214567" : "33214"},
                                          {"E_MAIL", "a@b.com.br"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"},
                                            {"FONE_CONTADOR", "6533334444"}, {"EMAIL_CONTADOR", "c@d.com.br"},
                                            {"COD_MUNICIPIO", fonesValidos ? 5103403 : 0}});
    ErpTeste::CriaConfiguracao(m_dir->path(), {{"LOJA", "Loja Teste", caminho.isEmpty() ? m_erp->Arquivo() : caminho, ""},
                                               {"OUTRA", "Outra", "/nao/existe.fdb", ""}});
}

void TstCli::interpreta_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("escolhas"); // perfil, substituto, industrial, inventario, medicamentos, 1600
    const QDate hoje(2024, 4, 20);
    Q_UNUSED(hoje);
    QTest::newRow("defaults") << QStringList{"--empresa", "X"} << "01/03/2024" << "31/03/2024" << "A0000 1";
    QTest::newRow("all flags") << QStringList{"--empresa", "X", "--perfil", "b", "--substituto", "--industrial",
                                              "--inventario", "--medicamentos", "--sem-1600"}
                               << "01/03/2024" << "31/03/2024" << "B1111 0";
    QTest::newRow("start only: end of its month") << QStringList{"--empresa", "X", "--inicio", "05/02/2024"}
                                                  << "05/02/2024" << "29/02/2024" << "A0010 1";
    QTest::newRow("February without inventory") << QStringList{"--empresa", "X", "--inicio", "01/02/2024", "--sem-inventario"}
                                                << "01/02/2024" << "29/02/2024" << "A0000 1";
    QTest::newRow("explicit end") << QStringList{"--empresa", "X", "--inicio", "01/01/2024", "--fim", "15/01/2024"}
                                  << "01/01/2024" << "15/01/2024" << "A0000 1";
}

void TstCli::interpreta()
{
    QFETCH(QStringList, args);
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, escolhas);
    Cli::Pedido p;
    QString erro;
    QCOMPARE(Cli::Interpreta(QStringList{"gerador-sped"} + args, QDate(2024, 4, 20), p, erro), int(Cli::Ok));
    QCOMPARE(p.alias, QStringLiteral("X"));
    QCOMPARE(p.opcoes.DataInicial, inicio);
    QCOMPARE(p.opcoes.DataFinal, fim);
    const auto b = [](bool v) { return v ? u'1' : u'0'; };
    const QString obtido = QString(p.opcoes.Perfil) + b(p.opcoes.Substituto) + b(p.opcoes.Industrial)
                           + b(p.opcoes.Inventario) + b(p.opcoes.Medicamentos) + u' ' + b(p.opcoes.Cb1600);
    QCOMPARE(obtido, escolhas);
}

void TstCli::usoInvalido_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("erro");
    QTest::newRow("no company") << QStringList{"--log"} << 64 << "--empresa";
    QTest::newRow("unknown option") << QStringList{"--empresa", "X", "--nada"} << 64 << QString::fromUtf8("Opção desconhecida 'nada'.");
    QTest::newRow("unknown options") << QStringList{"--empresa", "X", "--nada", "--outra"} << 64
                                     << QString::fromUtf8("Opções desconhecidas: nada, outra.");
    QTest::newRow("missing value") << QStringList{"--empresa", "X", "--saida"} << 64 << QString::fromUtf8("Faltando valor após '--saida'.");
    QTest::newRow("value after a flag") << QStringList{"--empresa", "X", "--log=sim"} << 64 << QString::fromUtf8("Valor inesperado após '--log'.");
    QTest::newRow("bad profile") << QStringList{"--empresa", "X", "--perfil", "C"} << 64 << QString::fromUtf8("Perfil inválido: C");
    QTest::newRow("both inventory flags") << QStringList{"--empresa", "X", "--inventario", "--sem-inventario"} << 64 << "inventario";
    QTest::newRow("stray argument") << QStringList{"--empresa", "X", "janeiro"} << 64 << "janeiro";
    QTest::newRow("start not after 01/01/2009") << QStringList{"--empresa", "X", "--inicio", "01/01/2009"} << 2 << QString::fromUtf8("DATA INVÁLIDA");
    QTest::newRow("start that does not exist") << QStringList{"--empresa", "X", "--inicio", "31/02/2024"} << 64
                                               << QString::fromUtf8("Data inválida em --inicio: \"31/02/2024\"; use uma data que exista, na forma DD/MM/AAAA");
    QTest::newRow("start in another form") << QStringList{"--empresa", "X", "--inicio", "2024-01-01"} << 64 << "--inicio: \"2024-01-01\"";
    QTest::newRow("end that does not exist") << QStringList{"--empresa", "X", "--inicio", "01/04/2026", "--fim", "31/04/2026"} << 64 << "--fim: \"31/04/2026\"";
    QTest::newRow("end without the year's four digits") << QStringList{"--empresa", "X", "--fim", "31/1/26"} << 64 << "na forma DD/MM/AAAA";
    QTest::newRow("balance without the assessment") << QStringList{"--empresa", "X", "--saldo-credor-anterior", "1,00"} << 64 << "--apurar-icms";
    QTest::newRow("balance grouped by comma") << QStringList{"--empresa", "X", "--apurar-icms", "--saldo-credor-anterior", "1,000.00"} << 64 << QString::fromUtf8("Saldo credor anterior inválido: 1,000.00");
    QTest::newRow("balance with a letter") << QStringList{"--empresa", "X", "--apurar-icms", "--saldo-credor-anterior", "12a"} << 64 << QString::fromUtf8("Saldo credor anterior inválido: 12a");
    QTest::newRow("balance with uneven groups") << QStringList{"--empresa", "X", "--apurar-icms", "--saldo-credor-anterior", "1.23.4"} << 64 << QString::fromUtf8("Saldo credor anterior inválido: 1.23.4");
    QTest::newRow("empty balance") << QStringList{"--empresa", "X", "--apurar-icms", "--saldo-credor-anterior", ""} << 64 << QString::fromUtf8("Saldo credor anterior inválido: ");
    QTest::newRow("due day 32") << QStringList{"--empresa", "X", "--apurar-icms", "--vencimento-icms", "32"} << 64 << QString::fromUtf8("Dia de vencimento do ICMS inválido: 32");
    QTest::newRow("wait not a number") << QStringList{"--empresa", "X", "--esperar", "abc"} << 64
                                       << QString::fromUtf8("Tempo de espera inválido em --esperar: \"abc\"; use um número inteiro de segundos");
    QTest::newRow("negative wait") << QStringList{"--empresa", "X", "--esperar=-1"} << 64 << "--esperar: \"-1\"";
    QTest::newRow("wait with a fraction") << QStringList{"--empresa", "X", "--esperar", "1,5"} << 64 << "--esperar: \"1,5\"";
    QTest::newRow("wait over a day") << QStringList{"--empresa", "X", "--esperar", "86401"} << 64 << "--esperar: \"86401\"";
    QTest::newRow("wait without a value") << QStringList{"--empresa", "X", "--esperar"} << 64
                                          << QString::fromUtf8("Faltando valor após '--esperar'.");
    QTest::newRow("end before 2009") << QStringList{"--empresa", "X", "--inicio", "02/01/2009", "--fim", "31/12/2008"} << 2 << QString::fromUtf8("DATA INVÁLIDA");
}

void TstCli::usoInvalido()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QFETCH(QString, erro);
    const Saida s = Roda(args);
    QCOMPARE(s.codigo, codigo);
    QVERIFY2(s.err.contains(erro), qPrintable(s.err));
    QCOMPARE(s.out, QString());
    // Bad usage: the reason and one line pointing at --help, never the whole usage.
    if (codigo == 64) {
        QVERIFY2(s.err.endsWith(QString::fromUtf8("\nUse gerador-sped --help para ver as opções.\n")), qPrintable(s.err));
        QCOMPARE(s.err.count(u'\n'), 2);
    }
    QVERIFY2(!s.err.contains("Uso:"), qPrintable(s.err));
}

void TstCli::saldoNaFormaBrasileira_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<qint64>("centavos");
    QTest::newRow("grouped") << "1.234,56" << qint64(123456);
    QTest::newRow("point") << "1234.56" << qint64(123456);
    QTest::newRow("comma") << "1234,56" << qint64(123456);
    QTest::newRow("grouped twice") << "1.234.567,89" << qint64(123456789);
    QTest::newRow("grouped, no cents") << "1.000" << qint64(100000);
}

void TstCli::saldoNaFormaBrasileira()
{
    QFETCH(QString, valor);
    QFETCH(qint64, centavos);
    Cli::Pedido p;
    QString erro;
    QCOMPARE(Cli::Interpreta({"gerador-sped", "--empresa", "X", "--apurar-icms", "--saldo-credor-anterior", valor},
                             QDate(2024, 4, 20), p, erro),
             int(Cli::Ok));
    QCOMPARE(p.saldoCredorAnterior.value_or(-1), centavos);
}

// The real program: the parser's own errors in Portuguese, then where to see the usage.
void TstCli::errosDoInterpretadorNoPrograma_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("erro");
    QTest::newRow("unknown option") << QStringList{"--empresa", "X", "--bogus"} << QString::fromUtf8("Opção desconhecida 'bogus'.\n");
    QTest::newRow("missing value") << QStringList{"--empresa", "X", "--saida"} << QString::fromUtf8("Faltando valor após '--saida'.\n");
}

void TstCli::errosDoInterpretadorNoPrograma()
{
    QFETCH(QStringList, args);
    QFETCH(QString, erro);
    QProcess p;
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 64);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err, erro + QString::fromUtf8("Use gerador-sped --help para ver as opções.\n"));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

void TstCli::semConfiguracao()
{
    const Saida s = Roda({"--empresa", "LOJA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida")});
    QCOMPARE(s.codigo, 2);
    QCOMPARE(s.err.trimmed(), QString::fromUtf8("001-Não Foi Possivel Localizar O Arquivo de Configuração\r\n")
                                  + QDir(m_dir->path()).absoluteFilePath("LUMA.CFG"));
}

// The screenshot mode is a separate program: nothing in the shipped one reads
// SPED_CAPTURA or drives its own windows.
void TstCli::semModoDeCaptura()
{
    QFile f(SPED_PROGRAMA);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray programa = f.readAll();
    QVERIFY(programa.size() > 10000);
    QVERIFY(!programa.contains("SPED_CAPTURA"));
    QVERIFY(!programa.contains("principal-gerado.png"));
}

void TstCli::empresaInexistente()
{
    Empresa(true);
    const Saida s = Roda({"--empresa", "NENHUMA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida")});
    QCOMPARE(s.codigo, 2);
    QVERIFY(s.err.contains("NENHUMA"));
}

void TstCli::falhaDeConexao()
{
    Empresa(true);
    const Saida s = Roda({"--empresa", "OUTRA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida")});
    QCOMPARE(s.codigo, 2);
    QVERIFY2(s.err.startsWith("Houve um erro ao Conectar 2 :\r\n"), qPrintable(s.err));
    QVERIFY(s.err.size() > 40); // the driver's message follows
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
}

void TstCli::geraSemErros()
{
    Empresa(true);
    const Saida s = Roda({"--empresa", "loja", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                          m_dir->filePath("saida")});
    QCOMPARE(s.codigo, 0);
    const QString arquivo = QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT");
    // The outcome once, on standard output, at the end.
    QCOMPARE(s.out, QStringLiteral("Arquivo gerado: %1\nNenhum problema nos dados do ERP\n").arg(arquivo));
    QVERIFY2(!s.err.contains("Arquivo gerado"), qPrintable(s.err));
    // A period without documents: block 0 from the company, empty blocks
    // opened and closed, E100/E110, 1010 and block 9.
    const QStringList l = LinhasArquivo(arquivo);
    QCOMPARE(ConfereBloco9(l), QString());
    for (const char *linha : {"|0001|0|", "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|E001|0|",
                              "|E100|01012024|31012024|", "|E990|4|", "|G001|1|", "|H001|1|", "|H990|2|", "|K001|1|",
                              "|1001|0|", "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|", "|1990|3|", "|9001|0|"})
        QVERIFY2(l.contains(QLatin1String(linha)), linha);
    QVERIFY(l.value(0).startsWith("|0000|018|0|01012024|31012024|LOJA TESTE|12345678000190||MT|"));
    QVERIFY(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped"}).size() == 1);
}

void TstCli::geraComErros()
{
    Empresa(false);
    const Saida s = Roda({"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                          m_dir->filePath("saida"), "--log"});
    QCOMPARE(s.codigo, 1);
    const QStringList linhas = s.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(linhas.value(0), QString::fromUtf8("[ERRO 000.11] Não foi encontrado o código do municipio do emitente"));
    QCOMPARE(linhas.value(1), QStringLiteral("    Entrar em contato com a Luma Informatica "));
    QCOMPARE(linhas.value(2), QStringLiteral("[ERRO 0001.08] Fone do Emitente Invalido"));
    QCOMPARE(linhas.value(3), QStringLiteral("    Entre em contato com o suporte"));
    QCOMPARE(linhas.value(linhas.size() - 2),
             "Arquivo gerado: " + QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT"));
    QCOMPARE(linhas.last(), QStringLiteral("2 problemas nos dados do ERP listados acima"));
    QCOMPARE(s.out.count("Arquivo gerado"), 1);
    QVERIFY2(!s.err.contains("Arquivo gerado"), qPrintable(s.err));
    QVERIFY(s.err.contains("- Inicio LOG_sped.txt\n- entrou GravaREG_0000\n"));
}

void TstCli::periodoRecusado_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("no layout for the year") << "01/01/2028" << "31/01/2028"
                                            << QString::fromUtf8("O leiaute de 2028 ainda não é conhecido por esta versão "
                                                                 "do programa; a última é a 021, de 2027");
    QTest::newRow("crossing into the unknown year") << "01/12/2027" << "31/01/2028"
                                                    << QString::fromUtf8("Periodo inválido para emissão do SPED FISCAL");
    QTest::newRow("crossing years") << "01/12/2025" << "31/01/2026"
                                    << QString::fromUtf8("Periodo inválido para emissão do SPED FISCAL");
    QTest::newRow("end before start") << "15/01/2026" << "14/01/2026"
                                      << QString::fromUtf8("Período inválido: a data final (14/01/2026) é anterior à data inicial (15/01/2026)");
    QTest::newRow("end a month before") << "01/02/2026" << "31/01/2026"
                                        << QString::fromUtf8("Período inválido: a data final (31/01/2026) é anterior à data inicial (01/02/2026)");
    QTest::newRow("two months") << "01/01/2026" << "28/02/2026"
                                << QString::fromUtf8("Período inválido: a data inicial (01/01/2026) e a final (28/02/2026) estão em meses "
                                                     "diferentes; o arquivo é de um mês ou de parte de um mês");
    QTest::newRow("start before June 2013") << "01/05/2013" << "31/05/2013"
                                            << QString::fromUtf8("Data Inicial inválida para emissão do SPED FISCAL\r\nPermitido a partir de 01/06/2013");
}

// A refused period: its message, exit 2, the earlier files as they were and
// nothing staged.
void TstCli::periodoRecusado()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    Empresa(true);
    const QString saida = m_dir->filePath("saida");
    QVERIFY(QDir().mkpath(saida));
    {
        QFile f(saida + "/SPED.TXT");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    const Saida s = Roda({"--empresa", "LOJA", "--inicio", inicio, "--fim", fim, "--base", m_dir->path(), "--saida", saida});
    QCOMPARE(s.codigo, 2);
    QCOMPARE(s.err.trimmed(), mensagem);
    QCOMPARE(s.out, QString::fromUtf8("Nenhum arquivo gerado; o arquivo anterior foi mantido.\n"));
    QCOMPARE(BytesArquivo(saida + "/SPED.TXT"), QByteArray("anterior\r\n"));
    QVERIFY(!QFile::exists(saida + "/SPED_.TXT"));
    QCOMPARE(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped"}), QStringList());
}

// An output folder that cannot be created (here a file has its name) stops the
// run before anything is read from the ERP: its reason, that no file was
// made, and exit 2.
void TstCli::execucaoQueFalha()
{
    Empresa(false);
    const QString saida = m_dir->filePath("saida");
    {
        QFile f(saida);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const Saida s = Roda({"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida", saida});
    QCOMPARE(s.codigo, 2);
    QCOMPARE(s.out, QStringLiteral("Nenhum arquivo gerado.\n"));
    QCOMPARE(s.err.trimmed(), QString::fromUtf8("Falha ao tentar criar o caminho: \"%1/\" (já existe um arquivo com esse nome)")
                                  .arg(QDir(saida).absolutePath()));
    QCOMPARE(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped"}), QStringList());
    QCOMPARE(BytesArquivo(saida), QByteArray());
}

void TstCli::periodoPadrao()
{
    Empresa(true);
    const Saida s = Roda({"--empresa", "LOJA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida")},
                         QDate(2024, 3, 15));
    QCOMPARE(s.codigo, 0);
    QVERIFY(LinhasArquivo(m_dir->filePath("saida/SPED.TXT")).value(0).startsWith("|0000|018|0|01022024|29022024|"));
}

void TstCli::programaReal()
{
    Empresa(true);
    m_erp->Desconecta(); // the embedded engine gives a file to one process at a time
    const QString programa = QStringLiteral(SPED_PROGRAMA);
    QProcess p;
    IniciaSemTela(p, programa,
                  {"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida", m_dir->filePath("saida")});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).endsWith("Nenhum problema nos dados do ERP\n"));

    p.start(programa, {"--perfil"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 64);
}

void TstCli::sinalDuranteExecucao_data()
{
    QTest::addColumn<int>("sinal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A signal in the middle of a run: the run is cancelled (whatever the Firebird
// client does with signals), the program ends with 128 + the signal, no
// "Arquivo:" line, the previous files untouched and no temporary file left.
void TstCli::sinalDuranteExecucao()
{
    QFETCH(int, sinal);
    SinalDurante(sinal, false);
}

// The same through the Firebird server, where the client library's own signal
// handling used to crash the program.
void TstCli::sinalDuranteExecucaoPeloServidor()
{
    QFETCH(int, sinal);
    SinalDurante(sinal, true);
}

void TstCli::SinalDurante(int sinal, bool pelaRede)
{
    Empresa(true);
    // A month big enough to be caught in the middle.
    m_erp->Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 30000) DO BEGIN "
                   "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR,VNF,VPROD) "
                   "VALUES (:I,'65','1',100,'5124',TIMESTAMP '2024-01-10 10:00:00',0,'V',:I,10,10); "
                   "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD) "
                   "VALUES (:I,'65','1','00','5102',18,10); I = I + 1; END END");
    m_erp->Desconecta();
    QString base = m_dir->path();
    if (pelaRede) {
        base = m_dir->filePath("tcp");
        ErpTeste::CriaConfiguracao(base, {ServidorTeste::Empresa("LOJA", "Loja", m_erp->Arquivo())});
    }
    const QString saida = m_dir->filePath("saida");
    QDir().mkpath(saida);
    for (const char *nome : {"SPED.TXT", "SPED_.TXT"}) {
        QFile f(QDir(saida).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(nome) + "\r\n");
    }
    QProcess p;
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA),
                  {"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", base, "--saida", saida});
    QVERIFY(p.waitForStarted());
    QDir dbsped(QDir(base).filePath("DBSPED"));
    QVERIFY(EsperaExecucao(p, base));
    ::kill(pid_t(p.processId()), sinal);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 128 + sinal);
    QVERIFY2(!out.contains("Arquivo gerado"), qPrintable(out));
    QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED.TXT")), QByteArray("SPED.TXT\r\n"));
    QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED_.TXT")), QByteArray("SPED_.TXT\r\n"));
    QCOMPARE(QDir(saida).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
    QVERIFY(dbsped.entryList({"*-journal"}, QDir::Files).isEmpty()); // staging released
}

namespace {

// A port on 127.0.0.1 that takes connections and never answers them: a
// company server that hangs while the program connects.
class PortaMuda
{
public:
    PortaMuda()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), n) != 0 || ::listen(m_escuta, 4) != 0
            || ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n) != 0)
            return;
        m_porta = ntohs(a.sin_port);
    }
    ~PortaMuda()
    {
        if (m_conexao >= 0)
            ::close(m_conexao);
        if (m_escuta >= 0)
            ::close(m_escuta);
    }
    PortaMuda(const PortaMuda &) = delete;
    PortaMuda &operator=(const PortaMuda &) = delete;

    int Porta() const { return m_porta; }
    // Waits for a connection and keeps it open, unanswered.
    bool Aceita(int limiteMs)
    {
        pollfd f{m_escuta, POLLIN, 0};
        if (::poll(&f, 1, limiteMs) != 1)
            return false;
        m_conexao = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        return m_conexao >= 0;
    }

private:
    int m_escuta = -1;
    int m_conexao = -1;
    int m_porta = 0;
};

} // namespace

// A signal while nothing is under way (the program waits for the company's
// server to answer its connection) ends the program at once, with 128 + the
// signal like a cancelled run.
void TstCli::sinalSemExecucao()
{
    QFETCH(int, sinal);
    PortaMuda muda;
    QVERIFY(muda.Porta() > 0);
    const QString base = m_dir->filePath("muda");
    ErpTeste::CriaConfiguracao(base, {{"LOJA", "Loja", "127.0.0.1:" + m_erp->Arquivo(), QString::number(muda.Porta())}});
    const QString saida = m_dir->filePath("saida");
    QProcess p;
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA),
                  {"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", base, "--saida", saida});
    QVERIFY(p.waitForStarted());
    QVERIFY2(muda.Aceita(60000), p.readAllStandardError().constData());
    ::kill(pid_t(p.processId()), sinal);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + sinal);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFileInfo::exists(saida));
}

// A second signal ends the program at once, even where the first one cannot
// stop the run: the purchases' UPDATE of the product origins waits for a row
// this test keeps locked through the server. The exit code is 128 + the first
// signal.
void TstCli::segundoSinalPeloServidor()
{
    Empresa(true);
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", 1}, {"NOME", "PRODUTO"}, {"ORIGEM_MERCADORIA", QVariant()}});
    m_erp->Desconecta();
    const QString base = m_dir->filePath("tcp");
    ErpTeste::CriaConfiguracao(base, {ServidorTeste::Empresa("LOJA", "Loja", m_erp->Arquivo())});
    const auto conecta = [this](const QString &nome) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
        db.setHostName(ServidorTeste::Host());
        db.setPort(ServidorTeste::Porta());
        db.setDatabaseName(m_erp->Arquivo());
        db.setUserName(ErpTeste::Usuario());
        db.setPassword(ErpTeste::Senha());
        return db;
    };
    {
        QSqlDatabase trava = conecta("trava");
        QSqlDatabase monitor = conecta("monitor");
        QVERIFY2(trava.open(), qPrintable(trava.lastError().text()));
        QVERIFY2(monitor.open(), qPrintable(monitor.lastError().text()));
        QVERIFY(trava.transaction());
        QSqlQuery u(trava);
        QVERIFY2(u.exec("UPDATE ACADPROD SET NOME='TRAVADO' WHERE CODIGO=1"), qPrintable(u.lastError().text()));

        QProcess p;
        IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA),
                      {"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", base, "--saida", m_dir->filePath("saida")});
        QVERIFY(p.waitForStarted());
        // Until the program's UPDATE is active on the server, waiting for the lock.
        const auto esperando = [&monitor] {
            monitor.transaction(); // the monitoring tables are read once per transaction
            QSqlQuery q(monitor);
            const bool achou = q.exec("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE=1 "
                                      "AND MON$ATTACHMENT_ID<>CURRENT_CONNECTION "
                                      "AND MON$SQL_TEXT STARTING WITH 'UPDATE ACADPROD'")
                               && q.next() && q.value(0).toInt() > 0;
            q.finish();
            monitor.commit();
            return achou;
        };
        QElapsedTimer relogio;
        relogio.start();
        while (!esperando() && p.state() == QProcess::Running && relogio.elapsed() < 60000)
            QThread::msleep(20);
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        QVERIFY(esperando());

        ::kill(pid_t(p.processId()), SIGINT);  // the run is asked to stop, but stays where it is
        ::kill(pid_t(p.processId()), SIGTERM); // this one ends it
        const bool terminou = p.waitForFinished(60000);
        if (!terminou) {
            p.kill();
            p.waitForFinished();
        }
        trava.rollback();
        QVERIFY2(terminou, "the second signal did not end the program");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 128 + SIGINT);
        QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
    }
    QSqlDatabase::removeDatabase("trava");
    QSqlDatabase::removeDatabase("monitor");
}

void TstCli::senhaErradaPeloServidor()
{
    Empresa(true, ServidorTeste::Caminho(m_erp->Arquivo()));
    ErpTeste::CriaConfiguracao(m_dir->filePath("tcp"), {ServidorTeste::Empresa("LOJA", "Loja", m_erp->Arquivo())});
    m_erp->Desconecta();
    qputenv("ISC_PASSWORD", "errada");
    const Saida s = Roda({"--empresa", "LOJA", "--base", m_dir->filePath("tcp"), "--saida", m_dir->filePath("saida")});
    qputenv("ISC_PASSWORD", "masterkey");
    QCOMPARE(s.codigo, 2);
    QVERIFY2(s.err.startsWith("Houve um erro ao Conectar 2 :\r\n"), qPrintable(s.err));
    QVERIFY2(s.err.contains(QString::fromUtf8("O Firebird recusou o usuário ou a senha configurados.")), qPrintable(s.err));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
}

void TstCli::apuracaoLembraSaldoDoMesAnterior()
{
    Empresa(true);
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .remove("empresa-12345678000190");
    m_erp->Insere("NFE", QVariantMap{{"NNF", 1}, {"MODELO", "65"}, {"SERIE", "1"}, {"CSTAT", 100},
                                     {"CHNFE", QStringLiteral("5124%1").arg(1, 40, 10, QChar(u'0'))},
                                     {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 0))}, {"DEST", 0},
                                     {"TPOPR", "V"}, {"CODOPR", 1}, {"VNF", 100.0}, {"VPROD", 100.0}});
    m_erp->Insere("NFE_ITEM", QVariantMap{{"NNF", 1}, {"MODELO", "65"}, {"SERIE", "1"}, {"ICMS_CST", "000"},
                                          {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 100.0},
                                          {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 18.0}});
    const QStringList comum{"--empresa", "LOJA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida"),
                            "--apurar-icms"};
    const auto e110 = [this] {
        for (const QString &l : LinhasArquivo(m_dir->filePath("saida/SPED.TXT")))
            if (l.startsWith("|E110|"))
                return l;
        return QString();
    };

    // January: 18,00 of debits against 100,00 carried in; 82,00 carried on.
    Saida s = Roda(comum + QStringList{"--inicio", "01/01/2024", "--saldo-credor-anterior", "100.00"});
    QCOMPARE(s.codigo, 0);
    const QString arquivo = QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT");
    QCOMPARE(s.out, QString::fromUtf8("Apuração do ICMS\n    Débitos: 18,00\n    Créditos: 0,00\n"
                                      "    Saldo credor anterior: 100,00\n    Saldo credor a transportar: 82,00\n"
                                      "    ICMS a recolher: 0,00\nArquivo gerado: %1\nNenhum problema nos dados do ERP\n")
                        .arg(arquivo));
    QCOMPARE(e110(), QStringLiteral("|E110|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|100,00|0,00|0,00|0,00|82,00|0,00|"));

    // February starts from what January carried on.
    s = Roda(comum + QStringList{"--inicio", "01/02/2024"});
    QCOMPARE(s.codigo, 0);
    QCOMPARE(e110(), QStringLiteral("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|82,00|0,00|0,00|0,00|82,00|0,00|"));

    // April: March was never assessed, so nothing is carried in.
    s = Roda(comum + QStringList{"--inicio", "01/04/2024"});
    QCOMPARE(s.codigo, 0);
    QCOMPARE(e110(), QStringLiteral("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"));

    // Due day and revenue code given once are kept for the company.
    s = Roda(comum + QStringList{"--inicio", "01/01/2024", "--saldo-credor-anterior", "0", "--vencimento-icms", "31",
                                 "--receita-icms", "1113"});
    QCOMPARE(s.codigo, 0);
    s = Roda(comum + QStringList{"--inicio", "01/01/2024", "--saldo-credor-anterior", "0"});
    QCOMPARE(s.codigo, 0);
    QVERIFY(LinhasArquivo(m_dir->filePath("saida/SPED.TXT")).contains("|E116|000|18,00|29022024|1113|||||012024|"));
}

// The settings file cannot be written: the file is still generated, and the
// user is told that next month's balance was not kept.
void TstCli::saldoQueNaoPodeSerGuardado()
{
    Empresa(true);
    const QString ini = QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica",
                                  "Gerador de Sped Fiscal")
                            .fileName();
    const QByteArray antes = BytesArquivo(ini);
    QFile::remove(ini);
    QVERIFY(QDir().mkpath(ini)); // a folder where the file should be
    const Saida s = Roda({"--empresa", "LOJA", "--base", m_dir->path(), "--saida", m_dir->filePath("saida"),
                          "--apurar-icms", "--inicio", "01/01/2024", "--saldo-credor-anterior", "1,00"});
    QDir(ini).removeRecursively();
    if (!antes.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    QCOMPARE(s.codigo, 0);
    QVERIFY2(s.err.contains(QString::fromUtf8("Não foi possível guardar o saldo credor a transportar em ")
                            + QDir::toNativeSeparators(ini)),
             qPrintable(s.err));
    QVERIFY(s.out.endsWith("Nenhum problema nos dados do ERP\n"));
}

// Each run's staging file is named after the company; a run that writes the
// file keeps the company's newest ten (with their logs) and leaves every other
// file in DBSPED alone.
void TstCli::stagingsDaEmpresa()
{
    Empresa(true);
    const QDir dbsped(m_dir->filePath("DBSPED"));
    QVERIFY(dbsped.mkpath("."));
    const QStringList alheios{"OUTRA-20200101-000000.sped", "OUTRA-20200101-000000.log", "LOJA2-20200101-000000.sped",
                              "LOJA-20200101-000000.txt", "20200101-000000.sped", "20200101-000000.log"};
    for (const QString &nome : alheios) {
        QFile f(dbsped.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto daLoja = [&dbsped](const char *extensao) {
        return dbsped.entryList({QStringLiteral("LOJA-*.") + extensao}, QDir::Files, QDir::Name);
    };
    QStringList primeiros;
    for (int i = 1; i <= 12; ++i) {
        const QStringList antes = daLoja("sped");
        const Saida s = Roda({"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                              m_dir->filePath("saida")});
        QCOMPARE(s.codigo, 0);
        QStringList novos = daLoja("sped");
        for (const QString &n : antes)
            novos.removeAll(n);
        QCOMPARE(novos.size(), 1);
        QVERIFY2(QRegularExpression("^LOJA-\\d{8}-\\d{6}(-\\d+)?\\.sped$").match(novos.first()).hasMatch(),
                 qPrintable(novos.first()));
        if (i <= 2)
            primeiros.append(novos.first());
    }
    QCOMPARE(daLoja("sped").size(), 10);
    QCOMPARE(daLoja("log").size(), 10);
    for (const QString &n : primeiros)
        QVERIFY2(!dbsped.exists(n), qPrintable(n));
    for (const QString &nome : alheios)
        QVERIFY2(dbsped.exists(nome), qPrintable(nome));
}

void TstCli::periodoDeUmDia_data()
{
    QTest::addColumn<QString>("dia");
    QTest::newRow("first day of the month") << "01/01/2024";
    QTest::newRow("a day in the middle") << "15/01/2024";
    QTest::newRow("last day of the month") << "31/01/2024";
}

// A period of one day is a part of a month like any other.
void TstCli::periodoDeUmDia()
{
    QFETCH(QString, dia);
    Empresa(true);
    const Saida s = Roda({"--empresa", "LOJA", "--inicio", dia, "--fim", dia, "--base", m_dir->path(), "--saida",
                          m_dir->filePath("saida")});
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    const QString data = QString(dia).remove(u'/');
    const QStringList l = LinhasArquivo(m_dir->filePath("saida/SPED.TXT"));
    QVERIFY2(l.value(0).startsWith(QStringLiteral("|0000|018|0|%1|%1|").arg(data)), qPrintable(l.value(0)));
    QVERIFY(l.contains(QStringLiteral("|E100|%1|%1|").arg(data)));
}

// Only a run that wrote the file removes older staging files, as many as the
// setting dbsped/guardados keeps; a failed run leaves them all, its own too.
void TstCli::retencaoSoDepoisDoArquivo()
{
    Empresa(true);
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .setValue("dbsped/guardados", 2);
    const QDir dbsped(m_dir->filePath("DBSPED"));
    QVERIFY(dbsped.mkpath("."));
    const QStringList antigos{"LOJA-20200101-000000.sped", "LOJA-20200101-000000.log", "LOJA-20200102-000000.sped",
                              "LOJA-20200102-000000.log", "LOJA-20200103-000000.sped"};
    for (const QString &nome : antigos) {
        QFile f(dbsped.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                           m_dir->filePath("saida")};
    Saida s;
    {
        // The disk fills up while SPED.TXT is written.
        SistemaComFalha disco("Grava", "/saida/", 1, ENOSPC);
        s = Roda(args);
        QVERIFY(disco.falhou);
    }
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .remove("dbsped");
    QCOMPARE(s.codigo, 2);
    QStringList depoisDaFalha = dbsped.entryList({"LOJA-*"}, QDir::Files, QDir::Name);
    for (const QString &nome : antigos)
        QVERIFY2(depoisDaFalha.removeAll(nome) == 1, qPrintable(nome));
    // The failed run removed its staging file; its log stays and says so.
    QCOMPARE(depoisDaFalha.size(), 1);
    QVERIFY2(depoisDaFalha.first().endsWith(".log"), qPrintable(depoisDaFalha.first()));
    QVERIFY(TextoArquivo(dbsped.filePath(depoisDaFalha.first())).contains("- fim: a geração falhou: "));

    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .setValue("dbsped/guardados", 2);
    s = Roda(args);
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .remove("dbsped");
    QCOMPARE(s.codigo, 0);
    // The two newest runs stay: this one (staging file and log) and the
    // failed one (its log alone); the older ones go.
    QStringList ficam = dbsped.entryList({"LOJA-*"}, QDir::Files, QDir::Name);
    QVERIFY2(ficam.removeAll(depoisDaFalha.first()) == 1, qPrintable(ficam.join(u' ')));
    QCOMPARE(ficam.size(), 2);
    QVERIFY2(ficam.at(0).endsWith(".log") && ficam.at(1).endsWith(".sped"), qPrintable(ficam.join(u' ')));
    for (const QString &nome : antigos)
        QVERIFY2(!ficam.contains(nome), qPrintable(nome));
}

// The setting dbsped/maximo-mb bounds the company's staging files in size:
// a run that writes the file removes the oldest beyond it, never its own.
void TstCli::retencaoPorTamanhoDaConfiguracao()
{
    Empresa(true);
    const QDir dbsped(m_dir->filePath("DBSPED"));
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida",
                           m_dir->filePath("saida")};
    Saida s = Roda(args);
    QCOMPARE(s.codigo, 0);
    qint64 umaExecucao = 0; // what a run of this month leaves
    for (const QFileInfo &f : dbsped.entryInfoList({"LOJA-*"}, QDir::Files))
        umaExecucao += f.size();
    QVERIFY(umaExecucao > 0);
    // Two older runs of half the bound each: with the two runs of the test
    // the company is above the bound until the oldest goes.
    const qint64 mb = 1024 * 1024;
    const int maximoMb = int((4 * umaExecucao + mb - 1) / mb) + 1;
    const QStringList antigos{"LOJA-20200101-000000.sped", "LOJA-20200101-000000.log", "LOJA-20200102-000000.sped",
                              "LOJA-20200102-000000.sped-journal"};
    for (const QString &nome : antigos) {
        QFile f(dbsped.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(maximoMb * mb / 4, 'x'));
    }
    QSettings cfg(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal");
    cfg.setValue("dbsped/maximo-mb", maximoMb);
    cfg.sync();
    s = Roda(args);
    cfg.remove("dbsped");
    cfg.sync();
    QCOMPARE(s.codigo, 0);
    QVERIFY(!dbsped.exists(antigos.at(0)));
    QVERIFY(!dbsped.exists(antigos.at(1)));
    QVERIFY(dbsped.exists(antigos.at(2)));
    QVERIFY(dbsped.exists(antigos.at(3)));
    QCOMPARE(dbsped.entryList({"LOJA-*.sped"}, QDir::Files).size(), 3);

    // Unset, the bound is 1024 MB: nothing more goes.
    s = Roda(args);
    QCOMPARE(s.codigo, 0);
    QVERIFY(dbsped.exists(antigos.at(2)));
    QCOMPARE(dbsped.entryList({"LOJA-*.sped"}, QDir::Files).size(), 4);
}

void TstCli::ajudaListaCodigosDeSaida_data()
{
    QTest::addColumn<QString>("linha"); // a line of --help, from its start
    QTest::newRow("0") << QString::fromUtf8("  0    arquivo gerado sem erros\n");
    QTest::newRow("1") << QString::fromUtf8("  1    arquivo gerado com erros listados\n");
    QTest::newRow("2") << QString::fromUtf8("  2    nenhum arquivo gerado (falha, período recusado, pasta de saída ou empresa em uso por\n");
    QTest::newRow("64") << QString::fromUtf8("  64   uso inválido, ou sem tela para abrir a janela\n");
    QTest::newRow("130") << QString::fromUtf8("  130  interrompido por SIGINT (Ctrl+C)");
    QTest::newRow("143") << QString::fromUtf8("  143  interrompido por SIGTERM");
    QTest::newRow("--esperar") << QString::fromUtf8("  --esperar SEGUNDOS  se outra geração usa a mesma pasta de saída ou a mesma empresa, espera\n");
    QTest::newRow("the size bound") << QString::fromUtf8("dbsped/maximo-mb");
}

// --help: the whole usage, with every exit status the program uses.
void TstCli::ajudaListaCodigosDeSaida()
{
    QFETCH(QString, linha);
    const Saida s = Roda({"--help"});
    QCOMPARE(s.codigo, 0);
    QCOMPARE(s.err, QString());
    QVERIFY(s.out.startsWith("Uso: gerador-sped --empresa ALIAS"));
    QVERIFY2(s.out.contains(linha.startsWith(u' ') ? u'\n' + linha : linha), qPrintable(linha));
}

void TstCli::esperarInterpretado_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("segundos");
    QTest::newRow("not given: refuse at once") << QStringList{"--empresa", "X"} << 0;
    QTest::newRow("given") << QStringList{"--empresa", "X", "--esperar", "30"} << 30;
    QTest::newRow("zero") << QStringList{"--empresa", "X", "--esperar=0"} << 0;
    QTest::newRow("a day") << QStringList{"--empresa", "X", "--esperar", " 86400 "} << 86400;
}

void TstCli::esperarInterpretado()
{
    QFETCH(QStringList, args);
    QFETCH(int, segundos);
    Cli::Pedido p;
    QString erro;
    QCOMPARE(Cli::Interpreta(QStringList{"gerador-sped"} + args, QDate(2024, 4, 20), p, erro), int(Cli::Ok));
    QCOMPARE(p.opcoes.EsperaSegundos, segundos);
}

void TstCli::semTela_data()
{
    QTest::addColumn<QString>("plataforma"); // QT_QPA_PLATFORM; empty: not set
    QTest::newRow("nothing set") << QString();
    QTest::newRow("X11 asked for") << "xcb";
    QTest::newRow("Wayland, then X11") << "wayland;xcb";
}

// Without arguments and without a display the program says how to use the
// command line instead of Qt aborting it.
void TstCli::semTela()
{
    QFETCH(QString, plataforma);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!plataforma.isEmpty())
        env.insert("QT_QPA_PLATFORM", plataforma);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SPED_PROGRAMA), QStringList());
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 64);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QString::fromUtf8("Sem tela para abrir a janela. Use gerador-sped --help para as opções da linha de "
                               "comando.\n"));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

void TstCli::telaDisponivel_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("plataforma");
    QTest::addColumn<bool>("disponivel");
    QTest::newRow("X11 display") << ":0" << "" << "" << true;
    QTest::newRow("Wayland display") << "" << "wayland-0" << "" << true;
    QTest::newRow("offscreen") << "" << "" << "offscreen" << true;
    QTest::newRow("offscreen with options") << "" << "" << "offscreen:fontengine=freetype" << true;
    QTest::newRow("minimal") << "" << "" << "minimal" << true;
    QTest::newRow("VNC") << "" << "" << "vnc:size=800x600" << true;
    QTest::newRow("framebuffer") << "" << "" << "linuxfb" << true;
    QTest::newRow("Wayland, else offscreen") << "" << "" << "wayland;offscreen" << true;
    QTest::newRow("nothing") << "" << "" << "" << false;
    QTest::newRow("X11 without a display") << "" << "" << "xcb" << false;
    QTest::newRow("Wayland without a display") << "" << "" << "wayland-egl" << false;
    QTest::newRow("both without a display") << "" << "" << "wayland;xcb" << false;
}

void TstCli::telaDisponivel()
{
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, plataforma);
    QFETCH(bool, disponivel);
    QProcessEnvironment env;
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    if (!wayland.isEmpty())
        env.insert("WAYLAND_DISPLAY", wayland);
    if (!plataforma.isEmpty())
        env.insert("QT_QPA_PLATFORM", plataforma);
    QCOMPARE(Tela::Disponivel(env), disponivel);
}

void TstCli::ArquivosAnteriores(const QString &saida)
{
    QVERIFY(QDir().mkpath(saida));
    for (const char *nome : {"SPED.TXT", "SPED_.TXT", "SPED.TXT.aB3xY9"}) {
        QFile f(QDir(saida).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(nome) + "\r\n");
    }
}

void TstCli::MesGrande()
{
    m_erp->Executa("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 30000) DO BEGIN "
                   "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR,VNF,VPROD) "
                   "VALUES (:I,'65','1',100,'5124',TIMESTAMP '2024-01-10 10:00:00',0,'V',:I,10,10); "
                   "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD) "
                   "VALUES (:I,'65','1','00','5102',18,10); I = I + 1; END END");
}

void TstCli::outraExecucaoNoPrograma_data()
{
    QTest::addColumn<QString>("trava"); // under the test folder
    QTest::addColumn<bool>("esperar");
    QTest::addColumn<QString>("mensagem"); // %1 the output folder, %2 who holds the lock
    const QString pasta = QString::fromUtf8("Outra geração está em andamento na pasta de saída \"%1/\" (%2)");
    const QString empresa = QString::fromUtf8("Outra geração da empresa LOJA está em andamento (%2)");
    QTest::newRow("output folder held") << "saida/gerador-sped.lock" << false << pasta;
    QTest::newRow("company held") << "DBSPED/LOJA.lock" << false << empresa;
    QTest::newRow("output folder, waiting") << "saida/gerador-sped.lock" << true << pasta;
    QTest::newRow("company, waiting") << "DBSPED/LOJA.lock" << true << empresa;
}

// The real program while another process (this test) holds the output
// folder or the company: refused at once, naming the holder, exit 2 and
// nothing changed; with --esperar it waits, and goes on once the lock is
// released (here by a timer).
void TstCli::outraExecucaoNoPrograma()
{
    QFETCH(QString, trava);
    QFETCH(bool, esperar);
    QFETCH(QString, mensagem);
    Empresa(true);
    m_erp->Desconecta(); // the embedded engine gives a file to one process at a time
    const QString saida = m_dir->filePath("saida");
    ArquivosAnteriores(saida);
    QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(trava)).absolutePath()));
    QLockFile outra(m_dir->filePath(trava));
    QVERIFY(outra.tryLock());
    const QString ocupante =
        QStringLiteral("tst_cli no computador %1, processo %2, desde %3")
            .arg(QSysInfo::machineHostName())
            .arg(QCoreApplication::applicationPid())
            .arg(QFileInfo(m_dir->filePath(trava)).lastModified().toString("dd/MM/yyyy HH:mm:ss"));
    const QString texto = QString(mensagem).replace("%1", QDir(saida).absolutePath()).replace("%2", ocupante);

    QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida", saida};
    if (esperar)
        args << "--esperar" << "120";
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA), args);
    QVERIFY(p.waitForStarted());
    if (!esperar) {
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), texto + QStringLiteral("; tente de novo quando ela terminar\n"));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QString::fromUtf8("Nenhum arquivo gerado; o arquivo anterior foi mantido.\n"));
        for (const char *nome : {"SPED.TXT", "SPED_.TXT", "SPED.TXT.aB3xY9"})
            QCOMPARE(BytesArquivo(QDir(saida).filePath(nome)), QByteArray(nome) + "\r\n");
        QCOMPARE(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped", "*.log"}, QDir::Files), QStringList());
        QVERIFY(outra.isLocked());
        return;
    }
    QString err;
    while (!err.contains('\n') && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    QCOMPARE(err, QString::fromUtf8("Aguardando até 120 s: ") + texto.left(1).toLower() + texto.mid(1) + '\n');
    QVERIFY(p.state() == QProcess::Running);
    QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED.TXT")), QByteArray("SPED.TXT\r\n"));
    QTimer::singleShot(0, [&outra] { outra.unlock(); });
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 120000);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith("Arquivo gerado: " + QDir(saida).absoluteFilePath("SPED.TXT") + '\n'), qPrintable(out));
    QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED_.TXT")), QByteArray("SPED.TXT\r\n"));
    QVERIFY(!QFileInfo::exists(QDir(saida).filePath("SPED.TXT.aB3xY9"))); // the folder was the run's: cleaned
}

void TstCli::duasExecucoesDoPrograma_data()
{
    QTest::addColumn<bool>("esperar");
    QTest::newRow("the second refused") << false;
    QTest::newRow("the second waits") << true;
}

// Two runs of the real program into one folder: the second, started while
// the first is under way, is refused naming the first (or waits for it);
// the files rotate once per file written, never under a run.
void TstCli::duasExecucoesDoPrograma()
{
    QFETCH(bool, esperar);
    DuasExecucoes(esperar, false);
}

// The same through the Firebird server, where both runs can reach the ERP at
// once: without the locks both wrote, the first run's file ended as
// SPED_.TXT and the SPED.TXT from before both runs was lost.
void TstCli::duasExecucoesDoProgramaPeloServidor()
{
    QFETCH(bool, esperar);
    DuasExecucoes(esperar, true);
}

void TstCli::DuasExecucoes(bool esperar, bool pelaRede)
{
    Empresa(true);
    MesGrande();
    m_erp->Desconecta();
    QString base = m_dir->path();
    if (pelaRede) {
        base = m_dir->filePath("tcp");
        ErpTeste::CriaConfiguracao(base, {ServidorTeste::Empresa("LOJA", "Loja", m_erp->Arquivo())});
    }
    const QString saida = m_dir->filePath("saida");
    ArquivosAnteriores(saida);
    const QStringList args{"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", base, "--saida", saida};
    QProcess primeira;
    IniciaSemTela(primeira, QStringLiteral(SPED_PROGRAMA), args);
    QVERIFY(primeira.waitForStarted());
    QVERIFY(EsperaExecucao(primeira, base));
    const QString trava = QDir(saida).filePath("gerador-sped.lock");
    QVERIFY(QFileInfo::exists(trava));
    const QString ocupante = QStringLiteral("gerador-sped no computador %1, processo %2, desde %3")
                                 .arg(QSysInfo::machineHostName())
                                 .arg(primeira.processId())
                                 .arg(QFileInfo(trava).lastModified().toString("dd/MM/yyyy HH:mm:ss"));
    QProcess segunda;
    IniciaSemTela(segunda, QStringLiteral(SPED_PROGRAMA), args + (esperar ? QStringList{"--esperar", "300"} : QStringList()));
    QVERIFY(segunda.waitForFinished(300000));
    const bool primeiraAcabou = primeira.waitForFinished(300000);
    QVERIFY(primeiraAcabou);
    QCOMPARE(primeira.exitCode(), 0);
    const QString out1 = QString::fromUtf8(primeira.readAllStandardOutput());
    const QString out2 = QString::fromUtf8(segunda.readAllStandardOutput());
    const QString err2 = QString::fromUtf8(segunda.readAllStandardError());
    const QString arquivo = QDir(saida).absoluteFilePath("SPED.TXT");
    QVERIFY2(out1.startsWith("Arquivo gerado: " + arquivo + '\n'), qPrintable(out1));
    const QString naPasta = QString::fromUtf8("outra geração está em andamento na pasta de saída \"%1/\" (%2)")
                                .arg(QDir(saida).absolutePath(), ocupante);
    if (!esperar) {
        QCOMPARE(segunda.exitCode(), 2);
        QCOMPARE(err2, u'O' + naPasta.mid(1) + QStringLiteral("; tente de novo quando ela terminar\n"));
        QCOMPARE(out2, QString::fromUtf8("Nenhum arquivo gerado; o arquivo anterior foi mantido.\n"));
        // One file written: the earlier SPED.TXT became SPED_.TXT.
        QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED_.TXT")), QByteArray("SPED.TXT\r\n"));
    } else {
        QCOMPARE(segunda.exitCode(), 0);
        QCOMPARE(err2, QString::fromUtf8("Aguardando até 300 s: ") + naPasta + '\n');
        QVERIFY2(out2.startsWith("Arquivo gerado: " + arquivo + '\n'), qPrintable(out2));
        // Two files written one after the other: the first run's is SPED_.TXT now.
        QVERIFY(LinhasArquivo(QDir(saida).filePath("SPED_.TXT")).value(0).startsWith("|0000|018|"));
        QVERIFY(LinhasArquivo(QDir(saida).filePath("SPED.TXT")).value(0).startsWith("|0000|018|"));
    }
    QCOMPARE(QDir(saida).entryList(QDir::Files | QDir::Hidden), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

// A signal while the program waits for another run ends it with 128 + the
// signal, its locks and the folders it made given back, nothing changed.
void TstCli::sinalDuranteEspera()
{
    QFETCH(int, sinal);
    Empresa(true);
    m_erp->Desconecta();
    const QString saida = m_dir->filePath("saida");
    ArquivosAnteriores(saida);
    QLockFile outra(QDir(saida).filePath("gerador-sped.lock"));
    QVERIFY(outra.tryLock());
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA),
                  {"--empresa", "LOJA", "--inicio", "01/01/2024", "--base", m_dir->path(), "--saida", saida,
                   "--esperar", "600"});
    QVERIFY(p.waitForStarted());
    QString err;
    while (!err.contains("Aguardando") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    QVERIFY2(p.state() == QProcess::Running, qPrintable(err));
    ::kill(pid_t(p.processId()), sinal);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + sinal);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    for (const char *nome : {"SPED.TXT", "SPED_.TXT", "SPED.TXT.aB3xY9"})
        QCOMPARE(BytesArquivo(QDir(saida).filePath(nome)), QByteArray(nome) + "\r\n");
    QVERIFY(outra.isLocked());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("DBSPED"))); // made for the company's lock, given back
}

SPED_TEST_MAIN_APP(TstCli, QCoreApplication)
#include "tst_cli.moc"
