// The ERP as it is documented (tests/erp/COLUNAS.md): the test ERP holds
// exactly those tables and columns, the run reads no other and checks them
// before it reads anything, and a whole month runs on it in both profiles.
#include "Arquivos.h"
#include "erp/ColunasErp.h"
#include "ErpTeste.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "validation/TValidadorSped.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Table -> column -> whether the program reads it ("not used" / "not read"
// columns are documented but left alone). The configuration store's table
// is documented with them but is not in the ERP.
QMap<QString, QMap<QString, bool>> Documentado()
{
    QFile f(QStringLiteral(SPED_ERP_DDL_DIR "/COLUNAS.md"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("COLUNAS.md not found");
    QMap<QString, QMap<QString, bool>> r;
    static const QRegularExpression tabela(QStringLiteral("^## (\\w+)"));
    static const QRegularExpression coluna(QStringLiteral("^\\| (\\w+)(?: \\(key\\))? \\| [^|]+ \\| (.*)\\|$"));
    QString atual;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (const auto m = tabela.match(l); m.hasMatch()) {
            atual = m.captured(1) == u"CONEXAO" ? QString() : m.captured(1);
            continue;
        }
        const auto m = coluna.match(l);
        if (atual.isEmpty() || !m.hasMatch() || m.captured(1) == u"Column")
            continue;
        const QString uso = m.captured(2).trimmed();
        r[atual][m.captured(1)] = !uso.startsWith(QStringLiteral("not used")) && !uso.startsWith(QStringLiteral("not read"));
    }
    return r;
}

} // namespace

class TstErpDocumentado : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void erpDeTesteComoDocumentado();
    void lidasSaoAsDocumentadas();
    void faltaNoErp_data();
    void faltaNoErp();
    void mesInteiro_data();
    void mesInteiro();

private:
    TOpcoesGeracao Opcoes() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstErpDocumentado::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("DEMO.FDB"), QStringLiteral("demo"), ErpTeste::DdlDemo());
}

void TstErpDocumentado::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TOpcoesGeracao TstErpDocumentado::Opcoes() const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2026";
    op.DataFinal = "31/01/2026";
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    return op;
}

// Every table and column of erp.sql is documented and every documented one
// is in erp.sql: a statement naming anything else fails on the test ERP as
// it would on the real one.
void TstErpDocumentado::erpDeTesteComoDocumentado()
{
    QMap<QString, QStringList> documentado;
    const auto doc = Documentado();
    for (auto t = doc.cbegin(); t != doc.cend(); ++t)
        documentado[t.key()] = t.value().keys();

    QMap<QString, QStringList> noBanco;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("metadados"));
    {
        db.setDatabaseName(m_erp->Arquivo());
        db.setUserName(ErpTeste::Usuario());
        db.setPassword(ErpTeste::Senha());
        m_erp->Desconecta();
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT TRIM(RDB$RELATION_NAME),TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS\n"
                       "WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0"));
        while (q.next())
            noBanco[q.value(0).toString()].append(q.value(1).toString());
        QVERIFY(!q.lastError().isValid());
        for (QStringList &c : noBanco)
            c.sort();
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("metadados"));
    QCOMPARE(noBanco, documentado);
}

// The columns the run checks before reading are the documented ones it reads.
void TstErpDocumentado::lidasSaoAsDocumentadas()
{
    QMap<QString, QStringList> lidas, documentadas;
    for (const TColunasErp::Tabela &t : TColunasErp::Lidas()) {
        QVERIFY2(!lidas.contains(t.nome), qPrintable(t.nome));
        lidas[t.nome] = t.colunas;
        lidas[t.nome].sort();
    }
    const auto doc = Documentado();
    for (auto t = doc.cbegin(); t != doc.cend(); ++t)
        for (auto c = t.value().cbegin(); c != t.value().cend(); ++c)
            if (c.value())
                documentadas[t.key()].append(c.key());
    for (QStringList &c : documentadas)
        c.sort();
    QCOMPARE(lidas, documentadas);
}

void TstErpDocumentado::faltaNoErp_data()
{
    QTest::addColumn<QStringList>("alteracoes");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("coupon number") << QStringList{"ALTER TABLE CUPOM DROP NUMCOO_ECF"}
                                   << QString::fromUtf8("A tabela CUPOM do ERP não tem a coluna NUMCOO_ECF");
    QTest::newRow("NFS-e table") << QStringList{"DROP TABLE NFSE"} << QString::fromUtf8("O ERP não tem a tabela NFSE");
    QTest::newRow("all at once, in the order they are read")
        << QStringList{"ALTER TABLE VENDITEM DROP PERC_ICMS_ECF", "ALTER TABLE ACADPROD DROP CEST",
                       "ALTER TABLE VENDITEM DROP CFOP", "DROP TABLE TPMOEDAS"}
        << QString::fromUtf8("A tabela ACADPROD do ERP não tem a coluna CEST\n"
                             "A tabela VENDITEM do ERP não tem a coluna CFOP\n"
                             "A tabela VENDITEM do ERP não tem a coluna PERC_ICMS_ECF\n"
                             "O ERP não tem a tabela TPMOEDAS");
}

// An ERP without a table or column the run reads: every one named at once,
// nothing staged, the accountant's data not saved, the earlier files as
// they were.
void TstErpDocumentado::faltaNoErp()
{
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, mensagem);
    for (const QString &sql : std::as_const(alteracoes))
        m_erp->Executa(sql);
    const QString saida = m_dir->filePath("saida");
    QVERIFY(QDir().mkpath(saida));
    const auto escreve = [](const QString &caminho, const QByteArray &conteudo) {
        QFile f(caminho);
        return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
    };
    QVERIFY(escreve(saida + "/SPED.TXT", "anterior\r\n"));
    QVERIFY(escreve(saida + "/SPED_.TXT", "mais antigo\r\n"));
    const QString contador = m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString();

    TOpcoesGeracao op = Opcoes();
    op.DadosContador = {{QStringLiteral("NOME_CONTADOR"), QStringLiteral("OUTRO NOME")}};
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QCOMPARE(r.mensagem, mensagem);
    QCOMPARE(retorno.textosMensagens(), QStringList{mensagem});
    QVERIFY(r.arquivo.isEmpty());
    QCOMPARE(BytesArquivo(saida + "/SPED.TXT"), QByteArray("anterior\r\n"));
    QCOMPARE(BytesArquivo(saida + "/SPED_.TXT"), QByteArray("mais antigo\r\n"));
    QCOMPARE(QDir(m_dir->filePath("base/DBSPED")).entryList({"*.sped"}), QStringList());
    QVERIFY(retorno.erros.isEmpty());
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(), contador);
}

void TstErpDocumentado::mesInteiro_data()
{
    QTest::addColumn<QChar>("perfil");
    QTest::addColumn<QStringList>("registros");    // registers the file must have
    QTest::addColumn<QStringList>("semRegistros"); // and must not
    QTest::newRow("profile A") << QChar(u'A') << QStringList{"C100", "C170", "C190", "C400", "C405", "C420", "C460", "C470", "C490", "H010", "1601"}
                               << QStringList{"C425"};
    QTest::newRow("profile B") << QChar(u'B') << QStringList{"C100", "C170", "C190", "C400", "C405", "C420", "C425", "H010", "1601"}
                               << QStringList{"C460", "C470"};
}

// The demo company's January 2026, every option on, on the documented ERP.
void TstErpDocumentado::mesInteiro()
{
    QFETCH(QChar, perfil);
    QFETCH(QStringList, registros);
    QFETCH(QStringList, semRegistros);
    TOpcoesGeracao op = Opcoes();
    op.Perfil = perfil;
    op.Inventario = true;
    op.Medicamentos = true;
    op.ApurarIcms = true;
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QMap<QString, int> porRegistro;
    for (const QString &l : LinhasArquivo(r.arquivo))
        ++porRegistro[l.section(u'|', 1, 1)];
    for (const QString &reg : std::as_const(registros))
        QVERIFY2(porRegistro.value(reg) > 0, qPrintable(reg));
    for (const QString &reg : std::as_const(semRegistros))
        QVERIFY2(!porRegistro.contains(reg), qPrintable(reg));
}

QTEST_GUILESS_MAIN(TstErpDocumentado)
#include "tst_erp_documentado.moc"
