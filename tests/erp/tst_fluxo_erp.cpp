#include "ErpTeste.h"
#include "common/ErroSped.h"
#include "erp/FluxoErp.h"
#include "erp/LeitorErp.h"
#include "MainTeste.h"
#include "erp/CadastroEmpresas.h"

#include <QTemporaryDir>
#include <QtTest>

// The merge of a family's documents with the rows that belong to them
// (items, installments), over real cursors of a test ERP: the documents are
// transfers, the rows their items. Whatever the rows' statement yields that
// the documents' merge does not take must end the run with an error.
class TstFluxoErp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void intercala_data();
    void intercala();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstFluxoErp::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    for (int codigo : {1, 2, 3, 4})
        m_erp->Insere("TRFENTRA", QVariantMap{{"CODIGO", codigo}, {"LOJA", 1}, {"NRO_NOTA", 100 + codigo}});
    // Transfers 1 and 3 have two items each; 2 and 4 none.
    for (int transf : {1, 3})
        for (int seq : {1, 2})
            m_erp->Insere("TRFENTRAITEM", QVariantMap{{"CODIGO_TRANSF", transf}, {"SEQ_PRODUTO", seq},
                                                      {"COD_PRODUTO", 10 * transf + seq}});
}

void TstFluxoErp::cleanupTestCase()
{
    m_erp.reset();
    m_dir.reset();
}

void TstFluxoErp::intercala_data()
{
    QTest::addColumn<QString>("documentos");
    QTest::addColumn<QString>("linhas");
    QTest::addColumn<QStringList>("tomadas"); // "document: products" for the documents that took rows
    QTest::addColumn<bool>("sobra");

    const QString itens = "SELECT CODIGO_TRANSF,COD_PRODUTO FROM TRFENTRAITEM ORDER BY CODIGO_TRANSF,SEQ_PRODUTO";
    QTest::newRow("same order, documents without rows")
        << "SELECT CODIGO FROM TRFENTRA ORDER BY CODIGO" << itens << QStringList{"1: 11 12", "3: 31 32"} << false;
    QTest::newRow("rows in the opposite order")
        << "SELECT CODIGO FROM TRFENTRA ORDER BY CODIGO"
        << "SELECT CODIGO_TRANSF,COD_PRODUTO FROM TRFENTRAITEM ORDER BY CODIGO_TRANSF DESC,SEQ_PRODUTO"
        << QStringList{"3: 31 32"} << true;
    QTest::newRow("rows of a document in the middle that the documents never yield")
        << "SELECT CODIGO FROM TRFENTRA WHERE CODIGO<>3 ORDER BY CODIGO" << itens << QStringList{"1: 11 12"} << true;
    QTest::newRow("rows of a last document that the documents never yield")
        << "SELECT CODIGO FROM TRFENTRA WHERE CODIGO<3 ORDER BY CODIGO" << itens << QStringList{"1: 11 12"} << true;
    QTest::newRow("rows of the first document only") << "SELECT CODIGO FROM TRFENTRA WHERE CODIGO>1 ORDER BY CODIGO"
                                                     << itens << QStringList{} << true;
}

void TstFluxoErp::intercala()
{
    QFETCH(QString, documentos);
    QFETCH(QString, linhas);
    QFETCH(QStringList, tomadas);
    QFETCH(bool, sobra);

    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    TLeitorErp erp(luma);
    TCursorErp docs = erp.Abre(documentos);
    TFluxoErp<qint64> itens(erp.Abre(linhas), [](const TCursorErp &c) { return c.Valor("CODIGO_TRANSF").toLongLong(); });
    QStringList obtidas;
    while (docs.Proximo()) {
        const qint64 codigo = docs.Valor("CODIGO").toLongLong();
        QStringList produtos;
        for (; itens.De(codigo); itens.Avanca())
            produtos << itens.Linha().Texto("COD_PRODUTO");
        if (!produtos.isEmpty())
            obtidas << QString::number(codigo) + QStringLiteral(": ") + produtos.join(u' ');
    }
    QCOMPARE(obtidas, tomadas);
    try {
        itens.ConfereFim(QStringLiteral("Item de teste"));
        QVERIFY2(!sobra, "rows left over were not reported");
    } catch (const ESpedErro &e) {
        QVERIFY2(sobra, qPrintable(e.mensagem()));
        QCOMPARE(e.mensagem(), QStringLiteral("Item de teste fora da ordem dos documentos"));
    }
}

SPED_TEST_MAIN_APP(TstFluxoErp, QCoreApplication)
#include "tst_fluxo_erp.moc"
