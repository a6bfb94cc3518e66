#include "ErpTeste.h"
#include "MainTeste.h"
#include "ServidorTeste.h"
#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The configuration store and the company connection, on the embedded engine
// and, in the functions ending in PeloServidor, through the Firebird server
// the test script starts (ServidorTeste).
class TstConexao : public QObject
{
    Q_OBJECT

private slots:
    void motivoFalhaConexao_data();
    void motivoFalhaConexao();
    void separaCaminho_data();
    void separaCaminho();
    void configuracaoIlegivel_data();
    void configuracaoIlegivel();
    void listaEmpresasComAcentos();
    void listaVazia();
    void conectaEmpresaLocal();
    void caminhoInexistente();
    void repeteConfiguracaoPeloServidor();
    void conectaEmpresaPeloServidor();
    void senhaErradaPeloServidor();
};

void TstConexao::separaCaminho_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("banco");
    QTest::newRow("ip and drive path") << "192.168.0.10:C:\\ERP\\BASE.FDB" << "192.168.0.10" << "C:\\ERP\\BASE.FDB";
    QTest::newRow("host and unix path") << "servidor:/dados/base.fdb" << "servidor" << "/dados/base.fdb";
    QTest::newRow("drive path") << "C:\\ERP\\BASE.FDB" << "" << "C:\\ERP\\BASE.FDB";
    QTest::newRow("host too short") << "db:C:\\BASE.FDB" << "" << "db:C:\\BASE.FDB";
    QTest::newRow("no colon") << "BASE.FDB" << "" << "BASE.FDB";
    QTest::newRow("first colon") << "srv:C:\\BASE.FDB" << "srv" << "C:\\BASE.FDB";
    QTest::newRow("blanks count only for the test") << " abc :/x.fdb" << " abc " << "/x.fdb";
    QTest::newRow("short host with blanks") << " a :/x.fdb" << "" << " a :/x.fdb";
    QTest::newRow("leading colon") << ":/x.fdb" << "" << ":/x.fdb";
    QTest::newRow("empty") << "" << "" << "";
}

void TstConexao::separaCaminho()
{
    QFETCH(QString, caminho);
    QFETCH(QString, servidor);
    QFETCH(QString, banco);
    const TParametrosConexao p = TCadastroEmpresas::ParametrosEmpresa({"A", "N", caminho, "3050"}, "SYSDBA", "x");
    QCOMPARE(p.Servidor, servidor);
    QCOMPARE(p.Banco, banco);
    QCOMPARE(p.Porta, QStringLiteral("3050"));
    QCOMPARE(p.Usuario, QStringLiteral("SYSDBA"));
}

void TstConexao::configuracaoIlegivel_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("missing") << "falta";
    QTest::newRow("a folder") << "pasta";
    QTest::newRow("empty") << "vazio";
    QTest::newRow("random bytes") << "lixo";
    QTest::newRow("truncated") << "truncado";
    QTest::newRow("without CONEXAO") << "sem-tabela";
}

// The message names the file and the first attempt's reason; the retry's
// reason only when it says something else.
void TstConexao::configuracaoIlegivel()
{
    QFETCH(QString, caso);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("LUMA.CFG");
    if (caso == "pasta") {
        QVERIFY(QDir().mkpath(arquivo));
    } else if (caso == "sem-tabela") {
        ErpTeste::CriaBanco(arquivo, "erp.sql");
    } else if (caso != "falta") {
        QByteArray dados;
        if (caso == "lixo") {
            for (int i = 0; i < 20000; ++i)
                dados.append(char((i * 7919 + 13) % 251));
        } else if (caso == "truncado") {
            ErpTeste::CriaConfiguracao(dir.path(), {{"LOJA1", "Loja", "x", ""}});
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            dados = f.read(4096);
        }
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    TCadastroEmpresas luma;
    try {
        luma.LeEmpresas(dir.path(), ErpTeste::Usuario(), ErpTeste::Senha());
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        const QString m = e.mensagem();
        if (caso == "falta" || caso == "pasta") {
            QString esperado = QString::fromUtf8("001-Não Foi Possivel Localizar O Arquivo de Configuração\r\n") + arquivo;
            if (caso == "pasta")
                esperado += QString::fromUtf8(" (é uma pasta, não um arquivo)");
            QCOMPARE(m, esperado);
            return;
        }
        const QString cabecalho = QString::fromUtf8("Não foi possível ler o arquivo de configuração %1:\r\n").arg(arquivo);
        QVERIFY2(m.startsWith(cabecalho), qPrintable(m));
        const QStringList linhas = m.mid(cabecalho.size()).split("\r\n");
        QVERIFY2(!linhas.first().trimmed().isEmpty(), qPrintable(m));
        QVERIFY2(!linhas.first().contains("network request"), qPrintable(m)); // the retry's reason is not the first
        if (linhas.size() > 1) {
            QVERIFY2(linhas.last().startsWith("Pelo servidor 127.0.0.1: "), qPrintable(m));
            QVERIFY(linhas.last().mid(25) != linhas.first());
        }
        if (caso == "sem-tabela")
            QVERIFY2(linhas.first().contains("CONEXAO"), qPrintable(m));
    }
}

void TstConexao::listaEmpresasComAcentos()
{
    QTemporaryDir dir;
    const QString nome = QString::fromUtf8("Comércio São João Nº 1ª Ltda");
    ErpTeste::CriaConfiguracao(dir.path(), {{"LOJA1", nome, "/dados/loja1.fdb", "3050"},
                                            {"LOJA2", "Outra", "srv:/dados/loja2.fdb", ""}});
    TCadastroEmpresas luma;
    const QList<TEmpresa> e = luma.LeEmpresas(dir.path(), ErpTeste::Usuario(), ErpTeste::Senha());
    QCOMPARE(e.size(), 2);
    QCOMPARE(e.at(0).Alias, QStringLiteral("LOJA1"));
    QCOMPARE(e.at(0).Nome, nome);
    QCOMPARE(e.at(0).Caminho, QStringLiteral("/dados/loja1.fdb"));
    QCOMPARE(e.at(0).Porta, QStringLiteral("3050"));
    QCOMPARE(e.at(1).Porta, QString());
}

void TstConexao::listaVazia()
{
    QTemporaryDir dir;
    ErpTeste::CriaConfiguracao(dir.path(), {});
    TCadastroEmpresas luma;
    QVERIFY(luma.LeEmpresas(dir.path(), ErpTeste::Usuario(), ErpTeste::Senha()).isEmpty());
    // An empty CAMINHO is a local connection to nothing: it fails.
    QVERIFY_THROWS_EXCEPTION(ESpedErro, luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa({}, "SYSDBA", "masterkey")));
}

void TstConexao::conectaEmpresaLocal()
{
    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", QString::fromUtf8("Açougue Ñandú º ª")}});
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa({"A", "N", erp.Arquivo(), ""}, "SYSDBA", "masterkey"));
    QVERIFY(luma.EmpresaConectada());
    QSqlQuery &q = luma.Consulta("SELECT RAZAO_SOCIAL FROM PARAMETR WHERE CODIGO = :C");
    q.bindValue(":C", 1);
    luma.Executa(q);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString::fromUtf8("Açougue Ñandú º ª"));
    q.finish();
    QCOMPARE(&luma.Consulta("SELECT RAZAO_SOCIAL FROM PARAMETR WHERE CODIGO = :C"), &q);
}

void TstConexao::caminhoInexistente()
{
    QTemporaryDir dir;
    TCadastroEmpresas luma;
    try {
        luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa({"A", "N", dir.filePath("NAO.FDB"), ""}, "SYSDBA", "masterkey"));
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        QVERIFY(!e.mensagem().isEmpty());
    }
    QVERIFY(!luma.EmpresaConectada());
}

void TstConexao::repeteConfiguracaoPeloServidor()
{
    // The program reads the store through the local server's usual port only.
    if (ServidorTeste::Porta() != TCadastroEmpresas::kPortaConfiguracao)
        QSKIP(qPrintable(QStringLiteral("the configuration store is read through port %1; the test server listens on %2")
                             .arg(TCadastroEmpresas::kPortaConfiguracao)
                             .arg(ServidorTeste::Porta())));
    QTemporaryDir dir;
    const QString cfg = ErpTeste::CriaConfiguracao(dir.path(), {{"LOJA1", QString::fromUtf8("Loja Três"), "x", ""}});
    // The server holds the file, so the embedded engine cannot open it: the
    // store is read through 127.0.0.1 instead, without any message.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "servidor");
        db.setHostName(ServidorTeste::Host());
        db.setPort(ServidorTeste::Porta());
        db.setDatabaseName(cfg);
        db.setUserName(ErpTeste::Usuario());
        db.setPassword(ErpTeste::Senha());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        {
            QSqlDatabase direto = QSqlDatabase::addDatabase("QIBASE", "direto");
            direto.setDatabaseName(cfg);
            direto.setUserName(ErpTeste::Usuario());
            direto.setPassword(ErpTeste::Senha());
            QVERIFY(!direto.open()); // the situation the retry is for
        }
        QSqlDatabase::removeDatabase("direto");

        TCadastroEmpresas luma;
        const QList<TEmpresa> e = luma.LeEmpresas(dir.path(), ErpTeste::Usuario(), ErpTeste::Senha());
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.at(0).Nome, QString::fromUtf8("Loja Três"));
        db.close();
    }
    QSqlDatabase::removeDatabase("servidor");
}

void TstConexao::conectaEmpresaPeloServidor()
{
    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", QString::fromUtf8("Padaria Pão")}});
    erp.Desconecta();
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa(ServidorTeste::Empresa("A", "N", erp.Arquivo()), "SYSDBA", "masterkey"));
    QSqlQuery &q = luma.Consulta("SELECT RAZAO_SOCIAL FROM PARAMETR");
    luma.Executa(q);
    const bool n = q.next();
    QVERIFY2(n, qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), QString::fromUtf8("Padaria Pão"));
}

void TstConexao::senhaErradaPeloServidor()
{
    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    erp.Desconecta();
    TCadastroEmpresas luma;
    try {
        luma.ConectaEmpresa(TCadastroEmpresas::ParametrosEmpresa(ServidorTeste::Empresa("A", "N", erp.Arquivo()), "SYSDBA", "errada"));
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        QCOMPARE(e.mensagem(), QString::fromUtf8("O Firebird recusou o usuário ou a senha configurados."));
    }
}

void TstConexao::motivoFalhaConexao_data()
{
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("server down") << "Unable to complete network request to host \"10.0.0.5\".\nFailed to establish a connection."
                                 << QString::fromUtf8("O servidor 10.0.0.5 não responde na porta 3051.");
    QTest::newRow("login") << "Your user name and password are not defined. Ask your database administrator to set up a Firebird login."
                           << QString::fromUtf8("O Firebird recusou o usuário ou a senha configurados.");
    QTest::newRow("missing file") << "I/O error during \"open\" operation for file \"/dados/LOJA.FDB\"\nError while trying to open file\nNo such file or directory"
                                  << QString::fromUtf8("O banco de dados não foi encontrado: /dados/LOJA.FDB");
    QTest::newRow("in use") << "lock time-out on wait transaction\nobject /dados/LOJA.FDB is in use"
                            << QString::fromUtf8("O banco de dados /dados/LOJA.FDB está em uso por outro programa ou não pode ser "
                                                 "aberto por este usuário.");
    QTest::newRow("not a database") << "file /dados/LOJA.FDB is not a valid database"
                                    << QString::fromUtf8("O arquivo /dados/LOJA.FDB não é um banco de dados do Firebird ou "
                                                         "está danificado.\nfile /dados/LOJA.FDB is not a valid database");
    QTest::newRow("anything else") << "unsupported on-disk structure for file /dados/LOJA.FDB; found 13.0, support 12.0"
                                   << QString::fromUtf8("Não foi possível abrir o banco de dados /dados/LOJA.FDB: unsupported "
                                                        "on-disk structure for file /dados/LOJA.FDB; found 13.0, support 12.0");
}

// The reason of a failed connection in the user's words; the engine's text
// only when it is none of the usual ones.
void TstConexao::motivoFalhaConexao()
{
    QFETCH(QString, motor);
    QFETCH(QString, motivo);
    QCOMPARE(TCadastroEmpresas::MotivoFalhaConexao(motor, "10.0.0.5", "/dados/LOJA.FDB", "3051"), motivo);
}

SPED_TEST_MAIN_APP(TstConexao, QCoreApplication)
#include "tst_conexao.moc"
