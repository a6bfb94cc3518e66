#include "Arquivos.h"
#include "ErpTeste.h"
#include "OutroPrograma.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// A run and the other programs on the ERP at the same time: what they commit
// while the run reads is wholly out of its file (its reads see the ERP at one
// instant), and a record they hold stops the run's write only until the user
// cancels or the wait's limit.
class TstErpNaGeracao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void documentoGravadoDuranteAGeracao_data();
    void documentoGravadoDuranteAGeracao();
    void canceladaEsperandoRegistro_data();
    void canceladaEsperandoRegistro();
    void registroBloqueadoAlemDoLimite();

private:
    TOpcoesGeracao Opcoes(const QString &saida) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

namespace {

// Records the run and, at the first report of one stage, lets another
// program commit while the run goes on.
class RetornoComIntrusao : public RetornoTeste
{
public:
    QString etapa;
    std::function<void()> intrusao;
    bool houve = false;

    void MostraAndamento(const TAndamento &a) override
    {
        RetornoTeste::MostraAndamento(a);
        if (!houve && a.etapa == etapa) {
            houve = true;
            intrusao();
        }
    }
};

} // namespace

void TstErpNaGeracao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("DEMO.FDB"), QStringLiteral("demo"), ErpTeste::DdlDemo());
}

void TstErpNaGeracao::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TOpcoesGeracao TstErpNaGeracao::Opcoes(const QString &saida) const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2026";
    op.DataFinal = "31/01/2026";
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath(saida);
    op.Erp = m_erp->Parametros();
    op.DadosContador = {{"NOME_CONTADOR", "CONTADOR DA GERAÇÃO"}};
    return op;
}

void TstErpNaGeracao::documentoGravadoDuranteAGeracao_data()
{
    QTest::addColumn<QString>("etapa");
    // Between the count of the outgoing documents and their read.
    QTest::newRow("before the outgoing documents") << QString::fromUtf8("NF-e e NFC-e de saída");
    // The documents read, the installments' totals of block 1 still to come.
    QTest::newRow("before the purchases") << QString::fromUtf8("Notas de compra");
    QTest::newRow("before the receipts") << QString::fromUtf8("Recebimentos do período");
}

// Another program commits a sale (document, item, card installment paid in
// the period) while the run reads: the file is byte for byte the one of a run
// before it, and the next run has the sale.
void TstErpNaGeracao::documentoGravadoDuranteAGeracao()
{
    QFETCH(QString, etapa);
    RetornoTeste antes;
    const TResultadoGeracao r0 = TGeracaoSped(Opcoes("antes"), antes).Executa();
    QVERIFY2(r0.gerado(), qPrintable(r0.mensagem));
    const QByteArray arquivoAntes = BytesArquivo(r0.arquivo);

    RetornoComIntrusao retorno;
    retorno.etapa = etapa;
    retorno.intrusao = [this] {
        m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 901}, {"COD_CLIENTE", 2}, {"LANCTO_CTARECEBER", 7901},
                                            {"DATA", QDate(2026, 1, 15)}, {"VLR_TOTAL", 100.0}});
        m_erp->Insere("NFE", QVariantMap{{"NNF", 1901}, {"MODELO", "55"}, {"SERIE", "1"}, {"CSTAT", 100},
                                         {"CHNFE", "51260124512873000141550010000019011182736451"},
                                         {"DEMI", QDateTime(QDate(2026, 1, 15), QTime(10, 0))}, {"DEST", 2},
                                         {"TPOPR", "V"}, {"CODOPR", 901}, {"VNF", 100.0}, {"VPROD", 100.0},
                                         {"VBC", 100.0}, {"VICMS", 17.0}, {"MODFRETE", "9"}});
        m_erp->Insere("NFE_ITEM", QVariantMap{{"NNF", 1901}, {"MODELO", "55"}, {"SERIE", "1"}, {"ICMS_CST", "000"},
                                              {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 17}, {"PROD_VPROD", 100.0},
                                              {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 17.0}});
        m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", 7901}, {"CODIGO_VENDA", 901}, {"DT_VENCTO", QDate(2026, 1, 20)},
                                              {"VALOR", 100.0}, {"MOEDA_APAGAR", 2}, {"MOEDA_PAGTO", 2},
                                              {"STATUS", "PAGA"},
                                              {"DT_PAGTO", QDateTime(QDate(2026, 1, 20), QTime(9, 0))}});
    };
    const TResultadoGeracao r = TGeracaoSped(Opcoes("durante"), retorno).Executa();
    QVERIFY(retorno.houve);
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QCOMPARE(LinhasArquivo(r.arquivo), LinhasArquivo(r0.arquivo));
    QCOMPARE(BytesArquivo(r.arquivo), arquivoAntes);

    RetornoTeste depois;
    const TResultadoGeracao r2 = TGeracaoSped(Opcoes("depois"), depois).Executa();
    QVERIFY2(r2.gerado(), qPrintable(r2.mensagem));
    QStringList c100;
    for (const QString &l : LinhasArquivo(r2.arquivo))
        if (l.startsWith("|C100|") && l.contains("|1901|"))
            c100 << l;
    QCOMPARE(c100.size(), 1);
}

void TstErpNaGeracao::canceladaEsperandoRegistro_data()
{
    QTest::addColumn<QString>("antes");    // committed before the run
    QTest::addColumn<QString>("bloqueio"); // the other program's change, uncommitted
    QTest::addColumn<QString>("comando");  // the run's write that waits for it
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("mudanca");  // counts the other program's change
    QTest::newRow("the accountant's data")
        << "" << "UPDATE PARAMETRO2 SET NOME_CONTADOR = 'OUTRO' WHERE CODIGO = 1" << "UPDATE PARAMETRO2"
        << "PARAMETRO2" << "SELECT COUNT(*) FROM PARAMETRO2 WHERE NOME_CONTADOR = 'OUTRO'";
    // A product without origin, which the run fills, being edited.
    QTest::newRow("the goods origin")
        << "UPDATE ACADPROD SET ORIGEM_MERCADORIA = NULL WHERE CODIGO = 1"
        << "UPDATE ACADPROD SET NOME = 'EM EDICAO' WHERE CODIGO = 1" << "UPDATE ACADPROD" << "ACADPROD"
        << "SELECT COUNT(*) FROM ACADPROD WHERE NOME = 'EM EDICAO'";
}

// A run whose write waits for a record another program holds: Cancel ends it
// there, cancelled, with a message that says the record was locked; nothing
// is written and the other program's change is left alone.
void TstErpNaGeracao::canceladaEsperandoRegistro()
{
    QFETCH(QString, antes);
    QFETCH(QString, bloqueio);
    QFETCH(QString, comando);
    QFETCH(QString, tabela);
    QFETCH(QString, mudanca);
    if (!antes.isEmpty())
        m_erp->Executa(antes);
    TOpcoesGeracao op = Opcoes("saida");
    op.Erp.EsperaBloqueioMs = 600000;
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    TResultadoGeracao r;
    {
        OutroPrograma outro(op.Erp, bloqueio);
        outro.AoEsperar(comando, 1200, OutroPrograma::Depois::Mantem, [&run] { run.Cancelar(); });
        r = run.Executa();
        QVERIFY(outro.Esperou());
    }
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QCOMPARE(r.mensagem, QString::fromUtf8("Geração cancelada pelo usuário enquanto esperava por outro programa: um "
                                           "registro da tabela %1 do ERP estava bloqueado por ele.")
                             .arg(tabela));
    QVERIFY(!QFileInfo::exists(QDir(op.PastaSaida).filePath("SPED.TXT")));
    QCOMPARE(m_erp->Valor(mudanca).toInt(), 0);
}

// Held beyond the limit: the run fails with the locked record's message.
void TstErpNaGeracao::registroBloqueadoAlemDoLimite()
{
    TOpcoesGeracao op = Opcoes("saida");
    op.Erp.EsperaBloqueioMs = 1000;
    RetornoTeste retorno;
    TResultadoGeracao r;
    {
        OutroPrograma outro(op.Erp, "UPDATE PARAMETRO2 SET NOME_CONTADOR = 'OUTRO' WHERE CODIGO = 1");
        r = TGeracaoSped(op, retorno).Executa();
    }
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QCOMPARE(r.mensagem, QString::fromUtf8("Um registro da tabela PARAMETRO2 do ERP está bloqueado por outro programa há "
                                           "1 segundo: conclua no ERP a alteração em andamento e gere o arquivo de novo."));
    QVERIFY(!QFileInfo::exists(QDir(op.PastaSaida).filePath("SPED.TXT")));
}

QTEST_GUILESS_MAIN(TstErpNaGeracao)
#include "tst_erp_na_geracao.moc"
