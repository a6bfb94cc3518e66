#include "ErpTeste.h"
#include "common/ErroSped.h"
#include "erp/LeitorErp.h"
#include "erp/CadastroEmpresas.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

// The ERP's result columns are read by name: a column by its own name, an
// expression or a {TABLE.COLUMN} text marker by the alias the statement gives
// it, case not counting. A name the statement does not return fails, naming
// the column and showing the statement; reading by position does not compile.
namespace {

template<typename C>
concept LePorPosicao = requires(const C &c) { c.Valor(0); } || requires(const C &c) { c.Texto(1); }
                       || requires(const C &c) { c.Nulo(2); };
template<typename C>
concept LePorNome = requires(const C &c) {
    c.Valor("CODIGO");
    c.Texto("CODIGO");
    c.Nulo("CODIGO");
};
static_assert(!LePorPosicao<TCursorErp>);
static_assert(LePorNome<TCursorErp>);

// CHAR and CHARACTER SET NONE columns beside a WIN1252 VARCHAR, the NONE ones
// holding Windows-1252 bytes as an old ERP's clients left them.
const char *const kDados =
    "CREATE TABLE TESTE_COLUNAS (\n"
    "  CODIGO INTEGER NOT NULL,\n"
    "  SIGLA CHAR(6),\n"
    "  SIGLA_NONE CHAR(6) CHARACTER SET NONE,\n"
    "  NOME_NONE VARCHAR(40) CHARACTER SET NONE,\n"
    "  NOME VARCHAR(40),\n"
    "  VALOR NUMERIC(15,2));\n"
    "INSERT INTO TESTE_COLUNAS VALUES (1,'AB','Ação','São José','Conceição',12.5);\n"
    "INSERT INTO TESTE_COLUNAS VALUES (2,'X','é','Ótimo  ','Açaí',NULL);\n";

} // namespace

class TstColunas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textoExatoPeloApelido_data();
    void textoExatoPeloApelido();
    void nomeSemDiferencaDeCaixa_data();
    void nomeSemDiferencaDeCaixa();
    void nomeQueAConsultaNaoDevolve_data();
    void nomeQueAConsultaNaoDevolve();
    void cadaLinhaComSeusValores();
    void muitosNomes();
    void nomeMontadoEmTempoDeExecucao();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    std::unique_ptr<TCadastroEmpresas> m_luma;
    std::unique_ptr<TLeitorErp> m_leitor;
};

void TstColunas::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_erp->ExecutaScriptWin1252(QString::fromUtf8(kDados));
    m_luma = std::make_unique<TCadastroEmpresas>();
    m_luma->ConectaEmpresa(m_erp->Parametros());
    m_leitor = std::make_unique<TLeitorErp>(*m_luma);
}

void TstColunas::cleanupTestCase()
{
    m_leitor.reset();
    m_luma.reset();
    m_erp.reset();
    m_dir.reset();
}

void TstColunas::textoExatoPeloApelido_data()
{
    QTest::addColumn<QString>("selecao");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("CHAR, padding dropped") << "{T=TESTE_COLUNAS.SIGLA} AS SIGLA" << "SIGLA" << "AB";
    QTest::newRow("CHAR in NONE") << "{T=TESTE_COLUNAS.SIGLA_NONE} AS SIGLA_NONE" << "SIGLA_NONE"
                                  << QString::fromUtf8("Ação");
    QTest::newRow("VARCHAR in NONE") << "{T=TESTE_COLUNAS.NOME_NONE} AS NOME_NONE" << "NOME_NONE"
                                     << QString::fromUtf8("São José");
    QTest::newRow("VARCHAR in WIN1252") << "{T=TESTE_COLUNAS.NOME} AS NOME" << "NOME"
                                        << QString::fromUtf8("Conceição");
    QTest::newRow("marker under another name") << "{T=TESTE_COLUNAS.SIGLA_NONE} AS CODIGO_ANTIGO"
                                               << "CODIGO_ANTIGO" << QString::fromUtf8("Ação");
    QTest::newRow("expression") << "T.NOME||'!' AS EXCLAMADO" << "EXCLAMADO" << QString::fromUtf8("Conceição!");
    QTest::newRow("plain column") << "T.NOME" << "NOME" << QString::fromUtf8("Conceição");
    QTest::newRow("subquery") << "(SELECT MAX(S.NOME) FROM TESTE_COLUNAS S) AS MAIOR" << "MAIOR"
                              << QString::fromUtf8("Conceição");
}

void TstColunas::textoExatoPeloApelido()
{
    QFETCH(QString, selecao);
    QFETCH(QString, nome);
    QFETCH(QString, esperado);
    TCursorErp c = m_leitor->Abre("SELECT T.CODIGO," + selecao + "\nFROM TESTE_COLUNAS T WHERE T.CODIGO=1");
    QVERIFY(c.Proximo());
    const QByteArray n = nome.toLatin1();
    QCOMPARE(c.Texto(TNomeColuna(n.constData())), esperado);
    QCOMPARE(c.Valor("CODIGO").toInt(), 1);
    QVERIFY(!c.Proximo());
}

void TstColunas::nomeSemDiferencaDeCaixa_data()
{
    QTest::addColumn<QString>("apelido");
    QTest::addColumn<QString>("nome");
    QTest::newRow("as written") << "SIGLA" << "SIGLA";
    QTest::newRow("lower case") << "SIGLA" << "sigla";
    QTest::newRow("mixed case") << "SIGLA" << "Sigla";
    QTest::newRow("alias in lower case") << "apelido" << "APELIDO";
    QTest::newRow("alias in mixed case") << "Apelido" << "aPELIDO";
}

void TstColunas::nomeSemDiferencaDeCaixa()
{
    QFETCH(QString, apelido);
    QFETCH(QString, nome);
    TCursorErp c = m_leitor->Abre("SELECT {T=TESTE_COLUNAS.SIGLA} AS " + apelido
                                  + "\nFROM TESTE_COLUNAS T ORDER BY T.CODIGO");
    QVERIFY(c.Proximo());
    const QByteArray n = nome.toLatin1();
    QCOMPARE(c.Texto(TNomeColuna(n.constData())), QStringLiteral("AB"));
    // Another spelling of the same name, in the same cursor, is the same column.
    QCOMPARE(c.Texto(TNomeColuna(apelido.toUpper().toLatin1().constData())), QStringLiteral("AB"));
    QVERIFY(c.Proximo());
    QCOMPARE(c.Texto(TNomeColuna(n.constData())), QStringLiteral("X"));
}

void TstColunas::nomeQueAConsultaNaoDevolve_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("misspelt") << "SELECT T.NOME,T.CODIGO FROM TESTE_COLUNAS T" << "NOMES"
                              << "A consulta não devolve a coluna NOMES";
    // The marker becomes an expression: without AS it has not the column's name.
    QTest::newRow("marker without alias") << "SELECT T.NOME,{T=TESTE_COLUNAS.SIGLA} FROM TESTE_COLUNAS T"
                                          << "SIGLA" << "A consulta não devolve a coluna SIGLA";
    QTest::newRow("expression without alias") << "SELECT T.NOME,COALESCE(T.VALOR,0) FROM TESTE_COLUNAS T"
                                              << "VALOR" << "A consulta não devolve a coluna VALOR";
    QTest::newRow("two columns of that name")
        << "SELECT T.NOME,T.CODIGO,S.CODIGO FROM TESTE_COLUNAS T JOIN TESTE_COLUNAS S ON S.CODIGO=T.CODIGO"
        << "codigo" << "A coluna codigo aparece mais de uma vez na consulta";
    QTest::newRow("empty name") << "SELECT T.NOME FROM TESTE_COLUNAS T" << "" << "Coluna sem nome";
}

void TstColunas::nomeQueAConsultaNaoDevolve()
{
    QFETCH(QString, sql);
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    TCursorErp c = m_leitor->Abre(sql);
    QVERIFY(c.Proximo());
    const QByteArray n = nome.toLatin1();
    for (int vez = 0; vez < 2; ++vez) { // the failure is not remembered as a column
        try {
            c.Valor(TNomeColuna(n.constData()));
            QFAIL("read a column the statement does not return");
        } catch (const ESpedErro &e) {
            QVERIFY2(e.mensagem().startsWith(mensagem), qPrintable(e.mensagem()));
            // The statement as it was sent, markers expanded.
            QVERIFY2(e.mensagem().contains(m_leitor->Expande(sql)), qPrintable(e.mensagem()));
        }
    }
    // The cursor still reads the columns it has.
    QVERIFY(!c.Texto("NOME").isEmpty());
}

// Names resolved once serve every row, the nulls included, and a second cursor
// of the same statement; reading after the last row fails.
void TstColunas::cadaLinhaComSeusValores()
{
    const QString sql = "SELECT T.CODIGO,{T=TESTE_COLUNAS.NOME_NONE} AS NOME_NONE,T.VALOR\n"
                        "FROM TESTE_COLUNAS T ORDER BY T.CODIGO";
    for (int vez = 0; vez < 2; ++vez) {
        TCursorErp c = m_leitor->Abre(sql);
        QVERIFY(c.Proximo());
        QCOMPARE(c.Valor("VALOR").toDouble(), 12.5);
        QVERIFY(!c.Nulo("VALOR"));
        QVERIFY(c.Proximo());
        QCOMPARE(c.Valor("CODIGO").toInt(), 2);
        QCOMPARE(c.Texto("NOME_NONE"), QString::fromUtf8("Ótimo  "));
        QVERIFY(c.Nulo("VALOR"));
        QCOMPARE(c.Texto("VALOR"), QString());
        QVERIFY(!c.Proximo());
        QVERIFY_THROWS_EXCEPTION(ESpedErro, c.Valor("CODIGO"));
    }
}

// More names than the cursor first makes room for, each spelt two ways: every
// one keeps its own column.
void TstColunas::muitosNomes()
{
    QStringList itens;
    for (int i = 1; i <= 150; ++i)
        itens << QStringLiteral("%1 AS COLUNA_%1").arg(i);
    TCursorErp c = m_leitor->Abre("SELECT " + itens.join(u',') + " FROM RDB$DATABASE");
    QVERIFY(c.Proximo());
    for (int vez = 0; vez < 2; ++vez)
        for (int i = 1; i <= 150; ++i) {
            const QByteArray nome = QStringLiteral("COLUNA_%1").arg(i).toLatin1();
            QCOMPARE(c.Valor(TNomeColuna(nome.constData())).toInt(), i);
            QCOMPARE(c.Valor(TNomeColuna(nome.toLower().constData())).toInt(), i);
        }
}

// A name built at run time reads the same column as the literal, and a
// buffer that holds one name and then another reads each one's column.
void TstColunas::nomeMontadoEmTempoDeExecucao()
{
    TCursorErp c = m_leitor->Abre("SELECT T.CODIGO,{T=TESTE_COLUNAS.NOME_NONE} AS NOME_NONE,T.NOME\n"
                                  "FROM TESTE_COLUNAS T WHERE T.CODIGO=1");
    QVERIFY(c.Proximo());
    char buffer[16] = "NOME_NONE";
    const char *nome = buffer;
    QCOMPARE(c.Texto(TNomeColuna(nome)), QString::fromUtf8("São José"));
    QCOMPARE(c.Texto("NOME_NONE"), QString::fromUtf8("São José"));
    std::strcpy(buffer, "NOME");
    QCOMPARE(c.Texto(TNomeColuna(nome)), QString::fromUtf8("Conceição"));
    std::strcpy(buffer, "codigo");
    QCOMPARE(c.Valor(TNomeColuna(nome)).toInt(), 1);
    QCOMPARE(c.Texto("NOME"), QString::fromUtf8("Conceição"));
}

QTEST_GUILESS_MAIN(TstColunas)
#include "tst_colunas.moc"
