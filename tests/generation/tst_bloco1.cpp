#include "Arquivos.h"
#include "RunFamilia.h"
#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

// Receipts through payment institutions (1601) per institution, and the card
// indicator of 1010, from a real test ERP.
class TstBloco1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void antesDe2022Nada();
    void janelaDoPeriodo_data();
    void janelaDoPeriodo();
    void tiposDePagamento_data();
    void tiposDePagamento();
    void tresTotaisNumaLinha();
    void ordemDoPrimeiroUso();
    void parcelaContaUmaVez_data();
    void parcelaContaUmaVez();
    void indicadorSegueAsLinhas_data();
    void indicadorSegueAsLinhas();
    void linhasNoArquivo();
    void leituraNaoCresceComAsParcelas();

private:
    // A sale with its receivable entry; its NF-e and NFS-e rows.
    void Venda(int codigo, int lancto);
    void Nfe(int nnf, const QString &modelo, int venda, const QString &tpopr = "V");
    void Nfse(int venda, const QString &tpopr = "V");
    void Parcela(int lancto, int parcela, const QVariant &venda, double valor, const QVariant &moeda,
                 const QVariant &pagamento = QDateTime(QDate(2024, 1, 15), QTime(10, 0)),
                 const QString &status = "PAGA");
    // Sale `codigo` with one paid installment of `valor` through `moeda`.
    void VendaPaga(int codigo, double valor, int moeda);
    std::unique_ptr<TGeracaoSped> Run(const QString &inicio = "01/01/2024", const QString &fim = "31/01/2024");
    void Todas(TGeracaoSped &run);
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);
    // "F7:100/0/5" per REG_1601 row, in ID order.
    QStringList Totais(TGeracaoSped &run);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

void TstBloco1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    for (int a : {7, 8, 9})
        m_erp->Insere("ACADFORN", QVariantMap{{"CODIGO", a}, {"RAZAO_SOCIAL", QStringLiteral("INSTITUICAO %1").arg(a)},
                                              {"CGC", "12345678000190"}, {"ENDERECO", "RUA C"}, {"COD_CIDADE", 1}});
    m_erp->Insere("TPMOEDAS",
                  {QVariantMap{{"CODIGO", 1}, {"TPMOEDA_SPED", "DI"}, {"TPMOEDA_NCFE", "01"}},
                   QVariantMap{{"CODIGO", 2}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "CC"}, {"TPMOEDA_NCFE", "03"}},
                   QVariantMap{{"CODIGO", 3}, {"ADMIN_CARTAO", 8}, {"TPMOEDA_NCFE", "17"}},
                   QVariantMap{{"CODIGO", 4}, {"TPMOEDA_NCFE", "17"}},
                   QVariantMap{{"CODIGO", 5}, {"ADMIN_CARTAO", 9}, {"TPMOEDA_NCFE", "01"}},
                   QVariantMap{{"CODIGO", 6}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_NCFE", "04"}},
                   QVariantMap{{"CODIGO", 7}, {"ADMIN_CARTAO", 0}, {"TPMOEDA_NCFE", "18-Carteira digital"}},
                   QVariantMap{{"CODIGO", 8}, {"TPMOEDA_NCFE", "05"}}});
}

void TstBloco1::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstBloco1::Venda(int codigo, int lancto)
{
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", codigo}, {"LANCTO_CTARECEBER", lancto}});
}

void TstBloco1::Nfe(int nnf, const QString &modelo, int venda, const QString &tpopr)
{
    m_erp->Insere("NFE", QVariantMap{{"NNF", nnf}, {"MODELO", modelo}, {"SERIE", "1"}, {"CODOPR", venda},
                                     {"TPOPR", tpopr}});
}

void TstBloco1::Nfse(int venda, const QString &tpopr)
{
    m_erp->Insere("NFSE", QVariantMap{{"NFSE_CODOPR", venda}, {"NFSE_TPOPR", tpopr}});
}

void TstBloco1::Parcela(int lancto, int /*parcela: stored in this order*/, const QVariant &venda, double valor, const QVariant &moeda,
                        const QVariant &pagamento, const QString &status)
{
    m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", lancto}, {"CODIGO_VENDA", venda},
                                          {"VALOR", valor}, {"MOEDA_APAGAR", moeda}, {"MOEDA_PAGTO", moeda},
                                          {"STATUS", status}, {"DT_PAGTO", pagamento}});
}

void TstBloco1::VendaPaga(int codigo, double valor, int moeda)
{
    Venda(codigo, 1000 + codigo);
    Parcela(1000 + codigo, 1, codigo, valor, moeda);
}

std::unique_ptr<TGeracaoSped> TstBloco1::Run(const QString &inicio, const QString &fim)
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    return AbreRunFamilia(op, m_retorno);
}

void TstBloco1::Todas(TGeracaoSped &run)
{
    run.Bloco1().GravaREG_1601_NFE();
    run.Bloco1().GravaREG_1601_NFSE();
    run.Bloco1().GravaREG_1601_OUTROS();
}

QList<QVariantMap> TstBloco1::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}

QStringList TstBloco1::Totais(TGeracaoSped &run)
{
    QStringList r;
    for (const QVariantMap &l : Linhas(run, "REG_1601"))
        r << QStringLiteral("%1:%2/%3/%4")
                 .arg(l.value("COD_PART_IP").toString())
                 .arg(l.value("TOT_VS").toDouble())
                 .arg(l.value("TOT_ISS").toDouble())
                 .arg(l.value("TOT_OUTROS").toDouble());
    return r;
}

// Before the 2022 layout the receipts are not declared here (card sales go
// to 1600): the routines only write their log lines.
void TstBloco1::antesDe2022Nada()
{
    VendaPaga(1, 100.0, 2);
    Nfe(1, "65", 1);
    m_erp->Executa("UPDATE NFE SET CSTAT = 100, DEMI = '2021-01-10 10:00:00'");
    m_erp->Executa("UPDATE PARCRECE SET DT_PAGTO = '2021-01-10 10:00:00'");
    Parcela(9, 1, QVariant(), 5.0, 2, QDateTime(QDate(2021, 1, 12), QTime(9, 0)));
    auto run = Run("01/01/2021", "31/01/2021");
    run->Saidas().GravaREG_C100_SAIDAS();
    m_retorno.log.clear();
    const qint64 antes = run->Contexto().ExecucoesErp();
    Todas(*run);
    QCOMPARE(m_retorno.log, (QStringList{"- entrou GravaREG_1601_NFE", "- entrou GravaREG_1601_NFSE",
                                         "- entrou GravaREG_1601_OUTROS"}));
    QCOMPARE(run->Contexto().ExecucoesErp(), antes);
    QVERIFY(Linhas(*run, "REG_1601").isEmpty());
    const auto l1600 = Linhas(*run, "REG_1600");
    QCOMPARE(l1600.size(), 1);
    QCOMPARE(l1600.first().value("TOT_CREDITO").toDouble(), 100.0);
    run->Bloco1().GravaREG_1010();
    QCOMPARE(Linhas(*run, "REG_1010").value(0).value("IND_CART").toString(), QStringLiteral("S"));
}

void TstBloco1::janelaDoPeriodo_data()
{
    QTest::addColumn<QVariant>("pagamento");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<bool>("conta");
    QTest::newRow("first instant") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))) << "PAGA" << true;
    QTest::newRow("last day 18:30") << QVariant(QDateTime(QDate(2024, 1, 31), QTime(18, 30))) << "PAGA" << true;
    QTest::newRow("last instant") << QVariant(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999))) << "PAGA" << true;
    QTest::newRow("next day") << QVariant(QDateTime(QDate(2024, 2, 1), QTime(0, 0))) << "PAGA" << false;
    QTest::newRow("day before") << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))) << "PAGA" << false;
    QTest::newRow("not paid") << QVariant(QDateTime(QDate(2024, 1, 15), QTime(9, 0))) << "ABERTA" << false;
    QTest::newRow("no payment date") << QVariant() << "PAGA" << false;
}

void TstBloco1::janelaDoPeriodo()
{
    QFETCH(QVariant, pagamento);
    QFETCH(QString, situacao);
    QFETCH(bool, conta);
    Venda(1, 10);
    Nfe(1, "55", 1);
    Parcela(10, 1, 1, 100.0, 2, pagamento, situacao);
    auto run = Run();
    Todas(*run);
    QCOMPARE(Totais(*run), conta ? QStringList{"F7:100/0/0"} : QStringList{});
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstBloco1::tiposDePagamento_data()
{
    QTest::addColumn<QVariant>("moeda");
    QTest::addColumn<QStringList>("totais");
    QTest::addColumn<QString>("dica"); // of the 1601.02 entry, "" for none
    QTest::newRow("card of institution 7") << QVariant(2) << QStringList{"F7:0/0/100"} << "";
    QTest::newRow("instant payment without institution") << QVariant(4) << QStringList{}
                                                         << "Entrar no cadastro de Moedas e adicionar o \"Participante\" na Moeda: \"4\"";
    QTest::newRow("wallet, institution 0, kind with its name") << QVariant(7) << QStringList{}
                                                              << "Entrar no cadastro de Moedas e adicionar o \"Participante\" na Moeda: \"7\"";
    QTest::newRow("cash without institution") << QVariant(1) << QStringList{} << "";
    QTest::newRow("store credit without institution") << QVariant(8) << QStringList{} << "";
    QTest::newRow("cash through institution 9") << QVariant(5) << QStringList{"F9:0/0/100"} << "";
    QTest::newRow("payment kind the ERP lacks") << QVariant(99) << QStringList{} << "";
    QTest::newRow("no payment kind") << QVariant() << QStringList{} << "";
}

void TstBloco1::tiposDePagamento()
{
    QFETCH(QVariant, moeda);
    QFETCH(QStringList, totais);
    QFETCH(QString, dica);
    Parcela(10, 1, QVariant(), 100.0, moeda);
    Parcela(10, 2, QVariant(), 100.0, moeda, QDateTime(QDate(2024, 2, 1), QTime(8, 0))); // outside the period
    auto run = Run();
    Todas(*run);
    QCOMPARE(Totais(*run), totais);
    QStringList registrados;
    for (const QVariantMap &l : Linhas(*run, "REG_0150"))
        registrados << l.value("COD_PART").toString();
    QCOMPARE(registrados.size(), totais.size());
    if (dica.isEmpty()) {
        QVERIFY(m_retorno.erros.isEmpty());
    } else {
        QCOMPARE(m_retorno.erros,
                 (QList<QPair<QString, QString>>{
                     {QString::fromUtf8("[ERRO 1601.02] Não foi encontrado o código do participante na operação"),
                      dica}}));
    }
}

// An institution used for an NF-e sale, an NFS-e sale and another receipt
// has one row with the three totals.
void TstBloco1::tresTotaisNumaLinha()
{
    VendaPaga(1, 100.0, 2);
    Parcela(1001, 2, 1, 20.5, 6);
    Nfe(1, "55", 1);
    VendaPaga(2, 40.0, 6);
    Nfse(2);
    Parcela(5, 1, QVariant(), 5.25, 2);
    auto run = Run();
    Todas(*run);
    QCOMPARE(Totais(*run), QStringList{"F7:120.5/40/5.25"});
    const QVariantMap l = Linhas(*run, "REG_1601").value(0);
    QCOMPARE(l.value("ID").toInt(), 1);
    QCOMPARE(l.value("REG").toString(), QStringLiteral("1601"));
    QCOMPARE(l.value("COD_PART_IT").toString(), QString());
    QVERIFY(!l.value("COD_PART_IT").isNull());
    QVERIFY(l.value("ID_PAI").isNull());
    const auto l0150 = Linhas(*run, "REG_0150");
    QCOMPARE(l0150.size(), 1);
    QCOMPARE(l0150.first().value("COD_PART").toString(), QStringLiteral("F7"));
}

// Institutions are registered and get their rows at their first receipt:
// NF-e sales first, in payment-kind order, then NFS-e sales, then the rest.
void TstBloco1::ordemDoPrimeiroUso()
{
    VendaPaga(1, 10.0, 6); // institution 7
    VendaPaga(2, 20.0, 3); // institution 8
    Nfe(1, "55", 1);
    Nfe(2, "65", 2);
    VendaPaga(3, 30.0, 5); // institution 9
    Nfse(3);
    VendaPaga(4, 40.0, 2); // institution 7, no document
    VendaPaga(5, 1.0, 4);  // no institution
    auto run = Run();
    run->Bloco1().GravaREG_1601_NFE();
    QCOMPARE(Totais(*run), (QStringList{"F8:20/0/0", "F7:10/0/0"}));
    run->Bloco1().GravaREG_1601_NFSE();
    run->Bloco1().GravaREG_1601_OUTROS();
    QCOMPARE(Totais(*run), (QStringList{"F8:20/0/0", "F7:10/0/40", "F9:0/30/0"}));
    QStringList registrados;
    for (const QVariantMap &l : Linhas(*run, "REG_0150"))
        registrados << l.value("COD_PART").toString();
    QCOMPARE(registrados, (QStringList{"F8", "F7", "F9"}));
    QCOMPARE(m_retorno.erros.size(), 1);
}

void TstBloco1::parcelaContaUmaVez_data()
{
    QTest::addColumn<QStringList>("nfes");  // operation type of each NF-e of the sale
    QTest::addColumn<QStringList>("nfses"); // and of each NFS-e
    QTest::addColumn<bool>("comVenda");     // the installment belongs to the sale
    QTest::addColumn<QString>("total");
    QTest::newRow("NF-e and NFC-e of one sale") << QStringList{"V", "V"} << QStringList{} << true << "F7:100/0/0";
    QTest::newRow("NF-e and NFS-e") << QStringList{"V"} << QStringList{"V"} << true << "F7:100/0/0";
    QTest::newRow("two NFS-e") << QStringList{} << QStringList{"V", "V"} << true << "F7:0/100/0";
    QTest::newRow("documents of another operation") << QStringList{"DC"} << QStringList{"DC"} << true << "F7:0/0/100";
    QTest::newRow("no document") << QStringList{} << QStringList{} << true << "F7:0/0/100";
    QTest::newRow("no sale code, other NF-e sales exist") << QStringList{} << QStringList{} << false << "F7:0/0/100";
}

// Each paid installment counts once: NF-e first, else NFS-e, else the rest.
// Another sale with an NF-e and an NFS-e is always there.
void TstBloco1::parcelaContaUmaVez()
{
    QFETCH(QStringList, nfes);
    QFETCH(QStringList, nfses);
    QFETCH(bool, comVenda);
    QFETCH(QString, total);
    VendaPaga(50, 1.0, 3);
    Nfe(50, "55", 50);
    Nfse(50);
    if (comVenda) {
        Venda(1, 10);
        Parcela(10, 1, 1, 100.0, 2);
    } else {
        Parcela(10, 1, QVariant(), 100.0, 2);
    }
    int nnf = 0;
    for (const QString &t : nfes) {
        ++nnf;
        Nfe(nnf, nnf % 2 ? "55" : "65", 1, t);
    }
    for (const QString &t : nfses)
        Nfse(1, t);
    auto run = Run();
    Todas(*run);
    QStringList totais = Totais(*run);
    totais.sort();
    QCOMPARE(totais, (QStringList{total, "F8:1/0/0"}));
}

void TstBloco1::indicadorSegueAsLinhas_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<int>("linhas"); // staged rows
    QTest::addColumn<QString>("indicador");
    QTest::newRow("2024, a receipt") << "01/01/2024" << QList<double>{10.0} << 1 << "S";
    QTest::newRow("2024, receipts summing to zero") << "01/01/2024" << QList<double>{10.0, -10.0} << 1 << "N";
    QTest::newRow("2024, a zero receipt") << "01/01/2024" << QList<double>{0.0} << 1 << "N";
    QTest::newRow("2024, none") << "01/01/2024" << QList<double>{} << 0 << "N";
    QTest::newRow("2021, card sale") << "01/01/2021" << QList<double>{10.0} << 1 << "S";
    QTest::newRow("2021, card sales summing to zero") << "01/01/2021" << QList<double>{10.0, -10.0} << 1 << "N";
}

// 1010 declares the card register only when the file will have one of its
// lines: a row whose totals are all zero gives none.
void TstBloco1::indicadorSegueAsLinhas()
{
    QFETCH(QString, inicio);
    QFETCH(QList<double>, valores);
    QFETCH(int, linhas);
    QFETCH(QString, indicador);
    const QDate dia = QDate::fromString(inicio, "dd/MM/yyyy").addDays(9);
    Venda(1, 10);
    Nfe(1, "65", 1);
    m_erp->Executa(QStringLiteral("UPDATE NFE SET CSTAT = 100, DEMI = '%1 10:00:00'").arg(dia.toString(Qt::ISODate)));
    int n = 0;
    for (double v : valores)
        Parcela(10, ++n, 1, v, 2, QDateTime(dia, QTime(11, 0)));
    auto run = Run(inicio, QDate::fromString(inicio, "dd/MM/yyyy").addMonths(1).addDays(-1).toString("dd/MM/yyyy"));
    run->Saidas().GravaREG_C100_SAIDAS();
    Todas(*run);
    run->Bloco1().GravaREG_1010();
    QCOMPARE(Linhas(*run, "REG_1601").size() + Linhas(*run, "REG_1600").size(), linhas);
    QCOMPARE(Linhas(*run, "REG_1010").value(0).value("IND_CART").toString(), indicador);
}

// The whole run writes the rows with a total and leaves out the others.
void TstBloco1::linhasNoArquivo()
{
    VendaPaga(1, 100.0, 2);
    Nfe(1, "55", 1);
    VendaPaga(2, 12.34, 3);
    Parcela(1002, 2, 2, -12.34, 3);
    Parcela(5, 1, QVariant(), 7.5, 5);
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    TGeracaoSped run(op, m_retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QStringList bloco;
    for (const QString &l : LinhasArquivo(r.arquivo))
        if (l.startsWith(QStringLiteral("|1")) || l.startsWith(QStringLiteral("|9900|1")))
            bloco << l;
    QCOMPARE(bloco, (QStringList{"|1001|0|", "|1010|N|N|N|N|N|N|S|N|N|N|N|N|N|", "|1601|F7||100,00|0,00|0,00|",
                                 "|1601|F9||0,00|0,00|7,50|", "|1990|5|", "|9900|1001|1|", "|9900|1010|1|",
                                 "|9900|1601|2|", "|9900|1990|1|"}));
    // The institution whose receipts came to nothing is not declared either.
    QStringList participantes;
    for (const QString &l : LinhasArquivo(r.arquivo))
        if (l.startsWith(QStringLiteral("|0150|")))
            participantes << l.section(u'|', 2, 2);
    QCOMPARE(participantes, (QStringList{"F7", "F9"}));
}

// A month's receipts cost the same statements whatever their number.
void TstBloco1::leituraNaoCresceComAsParcelas()
{
    QList<qint64> execucoes;
    for (int vendas : {3, 30}) {
        if (vendas != 3) {
            cleanup();
            init();
        }
        for (int v = 1; v <= vendas; ++v) {
            VendaPaga(v, 10.0, 2 + v % 5);
            if (v % 3 == 0)
                Nfe(v, "65", v);
            else if (v % 3 == 1)
                Nfse(v);
        }
        auto run = Run();
        const qint64 antes = run->Contexto().ExecucoesErp();
        Todas(*run);
        QVERIFY(!Linhas(*run, "REG_1601").isEmpty());
        execucoes << run->Contexto().ExecucoesErp() - antes;
    }
    QCOMPARE(execucoes.at(0), execucoes.at(1));
    QVERIFY(execucoes.at(0) <= 5); // with the count for the progress
}

QTEST_GUILESS_MAIN(TstBloco1)
#include "tst_bloco1.moc"
