#include "ErpTeste.h"
#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"
#include "erp/LeitorErp.h"
#include "erp/MotivoFalhaErp.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The Firebird engine's common failures in Portuguese, the engine's text on
// the line after: its texts fed to the translation, and the same failures met
// on the embedded engine (a file that is not a database, a user without
// grants, a database marked read-only).
class TstMotivosErp : public QObject
{
    Q_OBJECT

private slots:
    void frase_data();
    void frase();
    void caminhoSemConversao_data();
    void caminhoSemConversao();
    void arquivoQueNaoEBanco_data();
    void arquivoQueNaoEBanco();
    void usuarioSemPermissao_data();
    void usuarioSemPermissao();
    void configuracaoSemPermissao();
    void bancoSomenteLeitura();
};

void TstMotivosErp::frase_data()
{
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("frase");
    QTest::newRow("not a database") << "file /dados/LOJA.FDB is not a valid database"
                                    << QString::fromUtf8("O arquivo /dados/LOJA.FDB não é um banco de dados do Firebird ou "
                                                         "está danificado.");
    QTest::newRow("empty file")
        << "I/O error during \"read\" operation for file \"/dados/LOJA.FDB\" - File size is less than expected"
        << QString::fromUtf8("O arquivo /dados/LOJA.FDB não é um banco de dados do Firebird ou está danificado.");
    QTest::newRow("damaged")
        << "I/O error during \"read\" operation for file \"/dados/LOJA.FDB\" - File size is less than expected - "
           "internal Firebird consistency check (Can't actualize backup state)"
        << QString::fromUtf8("O arquivo /dados/LOJA.FDB não é um banco de dados do Firebird ou está danificado.");
    QTest::newRow("disk full, the file named")
        << "I/O error during \"write\" operation for file \"/tmp/fb_sort_X1\" - Error while trying to write to file - "
           "No space left on device"
        << QString::fromUtf8("Erro ao gravar /tmp/fb_sort_X1: disco cheio");
    QTest::newRow("disk quota")
        << "Error while trying to write to file - Disk quota exceeded"
        << QString::fromUtf8("Erro ao gravar /dados/LOJA.FDB: disco cheio");
    QTest::newRow("read-only file system")
        << "I/O error during \"write\" operation for file \"/dados/LOJA.FDB\" - Error while trying to write to file - "
           "Read-only file system"
        << QString::fromUtf8("Erro ao gravar /dados/LOJA.FDB: sistema de arquivos somente leitura");
    QTest::newRow("read-only database") << "attempted update on read-only database"
                                        << QString::fromUtf8("O banco de dados /dados/LOJA.FDB está configurado como somente "
                                                             "leitura e não pode ser gravado.");
    QTest::newRow("no read-write access") << "no permission for read-write access to database /dados/LOJA.FDB"
                                          << QString::fromUtf8("O banco de dados /dados/LOJA.FDB não pode ser gravado com o "
                                                               "usuário CONTADOR do Firebird: o arquivo ou a pasta dele está "
                                                               "somente leitura ou sem permissão de gravação para o "
                                                               "Firebird.");
    QTest::newRow("select on a table") << "no permission for SELECT access to TABLE CONEXAO"
                                       << QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de leitura na "
                                                            "tabela CONEXAO do banco de dados.");
    QTest::newRow("update on a table") << "no permission for UPDATE access to TABLE PARAMETRO2"
                                       << QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de gravação na "
                                                            "tabela PARAMETRO2 do banco de dados.");
    QTest::newRow("select on a view") << "no permission for SELECT access to VIEW V_VENDAS"
                                      << QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de leitura na "
                                                           "visão V_VENDAS do banco de dados.");
    // A text the connection cannot carry is the data's, not the path's.
    QTest::newRow("a value that cannot be converted")
        << "arithmetic exception, numeric overflow, or string truncation - Cannot transliterate character between "
           "character sets"
        << QString();
    QTest::newRow("anything else") << "Dynamic SQL Error - SQL error code = -204 - Table unknown - CUPOM" << QString();
}

// The sentence, and Explica's two lines (the engine's text alone when there
// is no sentence).
void TstMotivosErp::frase()
{
    QFETCH(QString, motor);
    QFETCH(QString, frase);
    QCOMPARE(MotivoFalhaErp::Frase(motor, "/dados/LOJA.FDB", "CONTADOR"), frase);
    QCOMPARE(MotivoFalhaErp::Explica(motor, "/dados/LOJA.FDB", "CONTADOR"),
             frase.isEmpty() ? motor : frase + u'\n' + motor);
}

void TstMotivosErp::caminhoSemConversao_data()
{
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("the program's client")
        << "" << QString::fromUtf8("O caminho /dados/Lojão.FDB tem caracteres que o cliente do Firebird não consegue "
                                   "converter com o idioma do sistema (LC_CTYPE %1).")
                     .arg(QString::fromLocal8Bit(setlocale(LC_CTYPE, nullptr)));
    QTest::newRow("the server") << "srv"
                                << QString::fromUtf8("O servidor srv não consegue abrir o caminho /dados/Lojão.FDB: o "
                                                     "Firebird dele roda com um idioma sem acentos (configure-o com um "
                                                     "idioma UTF-8, como C.UTF-8).");
}

// An accented path that a Firebird under a locale without accents cannot
// convert (the text of a server started under LANG=C): whose locale it is.
void TstMotivosErp::caminhoSemConversao()
{
    QFETCH(QString, servidor);
    QFETCH(QString, motivo);
    const QString motor = "Invalid connection string - Cannot transliterate character between character sets - "
                          "Invalid or incomplete multibyte or wide character";
    QCOMPARE(TCadastroEmpresas::MotivoFalhaConexao(motor, servidor, QString::fromUtf8("/dados/Lojão.FDB"), "3050"),
             motivo + u'\n' + motor);
}

void TstMotivosErp::arquivoQueNaoEBanco_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QByteArray lixo;
    for (int i = 0; i < 20000; ++i)
        lixo.append(char((i * 7919 + 13) % 251));
    QTest::newRow("random bytes") << lixo;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("isto não é um banco\n");
    QTest::newRow("a database's first page only") << QByteArray(); // filled in the test
}

// The company's database is a file that is not a Firebird database (or what
// is left of one): the user reads so, support the engine's words.
void TstMotivosErp::arquivoQueNaoEBanco()
{
    QFETCH(QByteArray, conteudo);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("ERP.FDB");
    if (QByteArray(QTest::currentDataTag()) == "a database's first page only") {
        ErpTeste erp(dir.filePath("MODELO.FDB"));
        erp.Desconecta();
        QFile f(erp.Arquivo());
        QVERIFY(f.open(QIODevice::ReadOnly));
        conteudo = f.read(4096);
    }
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    TCadastroEmpresas luma;
    try {
        luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa({"A", "N", arquivo, ""}, "SYSDBA", "masterkey"));
        QFAIL("connected");
    } catch (const ESpedErro &e) {
        const QStringList linhas = e.mensagem().split(u'\n');
        QCOMPARE(linhas.first(),
                 QString::fromUtf8("O arquivo %1 não é um banco de dados do Firebird ou está danificado.").arg(arquivo));
        QVERIFY2(linhas.size() == 2 && (linhas.at(1).contains("I/O error") || linhas.at(1).contains("not a valid database")),
                 qPrintable(e.mensagem()));
    }
}

void TstMotivosErp::usuarioSemPermissao_data()
{
    QTest::addColumn<QString>("concede");
    QTest::addColumn<bool>("grava");
    QTest::addColumn<QString>("frase");
    QTest::newRow("read") << "" << false
                          << QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de leitura na tabela "
                                               "PARAMETR do banco de dados.");
    QTest::newRow("write") << "GRANT SELECT ON PARAMETRO2 TO CONTADOR" << true
                           << QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de gravação na tabela "
                                                "PARAMETRO2 do banco de dados.");
}

// A Firebird user without grants on the ERP's tables (the embedded engine
// takes any user name and applies its grants): the message names the user
// and the table; the engine's text is on the second line.
void TstMotivosErp::usuarioSemPermissao()
{
    QFETCH(QString, concede);
    QFETCH(bool, grava);
    QFETCH(QString, frase);
    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    if (!concede.isEmpty())
        erp.Executa(concede);
    erp.Desconecta();
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa({"A", "N", erp.Arquivo(), ""}, "CONTADOR", "x"));
    TLeitorErp leitor(luma);
    try {
        if (grava)
            leitor.Executa("UPDATE PARAMETRO2 SET NOME_CONTADOR = :N WHERE CODIGO = 1", {{":N", "JOSE"}});
        else
            leitor.Conta("SELECT COUNT(*) FROM PARAMETR");
        QFAIL("the engine took it");
    } catch (const ESpedErro &e) {
        const QStringList linhas = e.mensagem().split(u'\n');
        QCOMPARE(linhas.first(), frase);
        QVERIFY2(linhas.size() >= 2 && linhas.at(1).startsWith("no permission for"), qPrintable(e.mensagem()));
    }
}

// The configuration store read by a user without grants on CONEXAO.
void TstMotivosErp::configuracaoSemPermissao()
{
    QTemporaryDir dir;
    ErpTeste::CriaConfiguracao(dir.path(), {{"LOJA1", "Loja", "/dados/loja1.fdb", ""}});
    TCadastroEmpresas luma;
    try {
        luma.LeEmpresas(dir.path(), "CONTADOR", "x");
        QFAIL("listed");
    } catch (const ESpedErro &e) {
        const QStringList linhas = e.mensagem().split("\r\n");
        QVERIFY2(linhas.size() >= 2, qPrintable(e.mensagem()));
        QCOMPARE(linhas.at(1), QString::fromUtf8("O usuário CONTADOR do Firebird não tem permissão de leitura na tabela "
                                                 "CONEXAO do banco de dados.\n"
                                                 "no permission for SELECT access to TABLE CONEXAO"));
    }
}

// A database marked read-only (gfix -mode read_only): the run's write says so.
void TstMotivosErp::bancoSomenteLeitura()
{
    const QString gfix = QStandardPaths::findExecutable("gfix");
    if (gfix.isEmpty())
        QFAIL("gfix not found (package firebird3.0-utils)");
    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    erp.Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}});
    erp.Desconecta();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gfix, {"-mode", "read_only", "-user", ErpTeste::Usuario(), "-password", ErpTeste::Senha(), erp.Arquivo()});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(erp.Parametros());
    TLeitorErp leitor(luma);
    try {
        leitor.Executa("UPDATE PARAMETRO2 SET NOME_CONTADOR = :N WHERE CODIGO = 1", {{":N", "JOSE"}});
        QFAIL("written");
    } catch (const ESpedErro &e) {
        const QStringList linhas = e.mensagem().split(u'\n');
        QCOMPARE(linhas.first(), QString::fromUtf8("O banco de dados %1 está configurado como somente leitura e não pode "
                                                   "ser gravado.")
                                     .arg(erp.Arquivo()));
        QVERIFY2(linhas.size() >= 2 && linhas.at(1).contains("read-only database"), qPrintable(e.mensagem()));
    }
}

QTEST_GUILESS_MAIN(TstMotivosErp)
#include "tst_motivos_erp.moc"
