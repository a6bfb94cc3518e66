#include "Arquivos.h"
#include "Bloco9.h"
#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "common/Dinheiro.h"
#include "generation/CalculoIcms.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

// The ICMS assessment: sums of the staged C190/C490 rows, balances, E116 and
// its due date, and whole runs with and without the option.
class TstApuracao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void apuracoes_data();
    void apuracoes();
    void e116QuandoHaIcmsARecolher();
    void configuracaoFaltandoAindaGravaE116();
    void vencimento_data();
    void vencimento();
    void leValor_data();
    void leValor();
    void execucaoCompletaComApuracao();
    void execucaoSemApuracaoComoAntes();

private:
    // One C100 and its C190 rows (CFOP, VL_ICMS).
    void Documento(TBancoTrabalho &dtm, const QString &codSit, const QList<QPair<QString, double>> &c190);
    // One printer, one reduction and its C490 rows (VL_ICMS).
    void Reducao(TBancoTrabalho &dtm, const QList<double> &c490);
    void Empresa();
    void Nota(int nnf, const QString &modelo, int cstat, int dest, const QList<QVariantMap> &itens);
    TOpcoesGeracao OpcoesExecucao() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstApuracao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TstApuracao::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstApuracao::Documento(TBancoTrabalho &dtm, const QString &codSit, const QList<QPair<QString, double>> &c190)
{
    const qint64 id = dtm.ProximoID("REG_C100");
    dtm.Insere("REG_C100", {{"ID", id}, {"REG", "C100"}, {"COD_SIT", codSit}});
    for (const auto &[cfop, icms] : c190)
        dtm.Insere("REG_C190", {{"ID", dtm.ProximoID("REG_C190")}, {"ID_PAI", id}, {"REG", "C190"},
                                {"CFOP", cfop}, {"VL_ICMS", icms}});
}

void TstApuracao::Reducao(TBancoTrabalho &dtm, const QList<double> &c490)
{
    const qint64 id400 = dtm.ProximoID("REG_C400");
    dtm.Insere("REG_C400", {{"ID", id400}, {"REG", "C400"}});
    const qint64 id405 = dtm.ProximoID("REG_C405");
    dtm.Insere("REG_C405", {{"ID", id405}, {"ID_PAI", id400}, {"REG", "C405"}});
    for (double icms : c490)
        dtm.Insere("REG_C490", {{"ID", dtm.ProximoID("REG_C490")}, {"ID_PAI", id405}, {"REG", "C490"},
                                {"CFOP", "5102"}, {"VL_ICMS", icms}});
}

using Docs = QList<QPair<QString, QList<QPair<QString, double>>>>; // COD_SIT, C190 rows
using Reducoes = QList<double>;                                   // C490 VL_ICMS

void TstApuracao::apuracoes_data()
{
    QTest::addColumn<Docs>("documentos");
    QTest::addColumn<Reducoes>("c490");
    QTest::addColumn<QString>("perfil");
    QTest::addColumn<qint64>("anterior");
    // debits, credits, previous balance, balance, carried on, to pay (cents)
    QTest::addColumn<QList<qint64>>("esperado");

    QTest::newRow("debit only") << Docs{{"00", {{"5102", 180.0}, {"6102", 12.5}}}, {"00", {{"7101", 1.0}}}}
                                << Reducoes{} << "A" << qint64(0)
                                << QList<qint64>{19350, 0, 0, 19350, 0, 19350};
    QTest::newRow("credit only") << Docs{{"00", {{"1102", 50.0}, {"2102", 25.25}, {"3102", 0.75}}}} << Reducoes{}
                                 << "A" << qint64(0) << QList<qint64>{0, 7600, 0, 0, 7600, 0};
    QTest::newRow("credit carried in and used up")
        << Docs{{"00", {{"5102", 1000.0}}}, {"00", {{"1102", 200.0}}}} << Reducoes{} << "A" << qint64(30000)
        << QList<qint64>{100000, 20000, 30000, 50000, 0, 50000};
    QTest::newRow("credit carried in exactly used")
        << Docs{{"00", {{"5102", 300.0}}}} << Reducoes{} << "A" << qint64(30000)
        << QList<qint64>{30000, 0, 30000, 0, 0, 0};
    QTest::newRow("credit left over") << Docs{{"00", {{"5102", 100.0}}}, {"00", {{"1102", 150.0}}}} << Reducoes{}
                                      << "A" << qint64(2550) << QList<qint64>{10000, 15000, 2550, 0, 7550, 0};
    QTest::newRow("cancelled, denied and voided count nothing")
        << Docs{{"02", {{"5102", 99.0}}}, {"03", {{"5102", 99.0}}}, {"04", {{"1102", 99.0}}},
                {"05", {{"5102", 99.0}}}, {"00", {{"5102", 10.0}}}, {"06", {{"5102", 1.0}}}}
        << Reducoes{} << "A" << qint64(0) << QList<qint64>{1100, 0, 0, 1100, 0, 1100};
    QTest::newRow("1605 is a debit, 5605 a credit")
        << Docs{{"00", {{"1605", 40.0}, {"5605", 15.0}, {"5102", 100.0}, {"1102", 5.0}}}} << Reducoes{} << "A"
        << qint64(0) << QList<qint64>{14000, 2000, 0, 12000, 0, 12000};
    QTest::newRow("profile A counts C490") << Docs{{"00", {{"5102", 10.0}}}} << Reducoes{7.5, 2.5} << "A"
                                           << qint64(0) << QList<qint64>{2000, 0, 0, 2000, 0, 2000};
    QTest::newRow("profile B without C490") << Docs{{"00", {{"5102", 10.0}}}} << Reducoes{7.5, 2.5} << "B"
                                            << qint64(0) << QList<qint64>{1000, 0, 0, 1000, 0, 1000};
    QTest::newRow("each row rounded as written") << Docs{{"00", {{"5102", 0.005}, {"5102", 0.005}, {"5102", 0.005}}}}
                                                 << Reducoes{} << "A" << qint64(0)
                                                 << QList<qint64>{3, 0, 0, 3, 0, 3};
    QTest::newRow("no documents") << Docs{} << Reducoes{} << "A" << qint64(1234)
                                  << QList<qint64>{0, 0, 1234, 0, 1234, 0};
}

void TstApuracao::apuracoes()
{
    QFETCH(Docs, documentos);
    QFETCH(Reducoes, c490);
    QFETCH(QString, perfil);
    QFETCH(qint64, anterior);
    QFETCH(QList<qint64>, esperado);

    TBancoTrabalho dtm(m_dir->path());
    for (const auto &[codSit, c190] : documentos)
        Documento(dtm, codSit, c190);
    if (!c490.isEmpty())
        Reducao(dtm, c490);
    // A C190 whose document is not staged is not in the file either.
    dtm.Insere("REG_C190", {{"ID", dtm.ProximoID("REG_C190")}, {"ID_PAI", 999}, {"REG", "C190"},
                            {"CFOP", "5102"}, {"VL_ICMS", 1000.0}});

    TOpcoesGeracao op;
    op.Perfil = perfil.at(0);
    op.ApurarIcms = true;
    op.SaldoCredorAnterior = anterior;
    op.DiaVencimentoIcms = 10;
    op.CodigoReceitaIcms = "1113";
    TCalculoIcms apuracao(dtm, op);
    QVERIFY(apuracao.Grava(QDate(2024, 1, 31)).isEmpty());
    const TCalculoIcms::Totais &t = apuracao.Resultado();
    QCOMPARE((QList<qint64>{t.Debitos, t.Creditos, t.SaldoCredorAnterior, t.SaldoApurado, t.SaldoCredorTransportar,
                            t.IcmsRecolher}),
             esperado);

    const QList<QVariantMap> e110 = LinhasStaging(dtm.banco(), "REG_E110");
    QCOMPARE(e110.size(), 1);
    const auto centavos = [&](const char *coluna) { return TCalculoIcms::Centavos(e110[0][coluna].toDouble()); };
    QCOMPARE((QList<qint64>{centavos("VL_TOT_DEBITOS"), centavos("VL_TOT_CREDITOS"), centavos("VL_SLD_CREDOR_ANT"),
                            centavos("VL_SLD_APURADO"), centavos("VL_SLD_CREDOR_TRANSPORTAR"),
                            centavos("VL_ICMS_RECOLHER")}),
             esperado);
    for (const char *zero : {"VL_AJ_DEBITOS", "VL_TOT_AJ_DEBITOS", "VL_ESTORNOS_CRED", "VL_AJ_CREDITOS",
                             "VL_TOT_AJ_CREDITOS", "VL_ESTORNOS_DEB", "VL_TOT_DED", "DEB_ESP"})
        QVERIFY2(e110[0][zero].toDouble() == 0.0, zero);
    QCOMPARE(LinhasStaging(dtm.banco(), "REG_E116").size(), esperado[5] > 0 ? 1 : 0);
}

void TstApuracao::e116QuandoHaIcmsARecolher()
{
    TBancoTrabalho dtm(m_dir->path());
    Documento(dtm, "00", {{"5102", 123.45}});
    TOpcoesGeracao op;
    op.ApurarIcms = true;
    op.DiaVencimentoIcms = 31;
    op.CodigoReceitaIcms = " 1113 ";
    TCalculoIcms apuracao(dtm, op);
    QVERIFY(apuracao.Grava(QDate(2024, 1, 31)).isEmpty());
    const QList<QVariantMap> e110 = LinhasStaging(dtm.banco(), "REG_E110");
    const QList<QVariantMap> e116 = LinhasStaging(dtm.banco(), "REG_E116");
    QCOMPARE(e116.size(), 1);
    QCOMPARE(e116[0]["ID_PAI"], e110[0]["ID"]);
    QCOMPARE(e116[0]["COD_OR"].toString(), QStringLiteral("000"));
    QCOMPARE(TCalculoIcms::Centavos(e116[0]["VL_OR"].toDouble()), qint64(12345));
    QCOMPARE(e116[0]["DT_VCTO"].toDate(), QDate(2024, 2, 29));
    QCOMPARE(e116[0]["COD_REC"].toString(), QStringLiteral("1113"));
    QCOMPARE(e116[0]["MES_REF"].toString(), QStringLiteral("012024"));
}

void TstApuracao::configuracaoFaltandoAindaGravaE116()
{
    TBancoTrabalho dtm(m_dir->path());
    Documento(dtm, "00", {{"5102", 10.0}});
    TOpcoesGeracao op;
    op.ApurarIcms = true;
    TCalculoIcms apuracao(dtm, op);
    const QList<TCalculoIcms::Erro> erros = apuracao.Grava(QDate(2024, 5, 31));
    QCOMPARE(erros.size(), 2);
    QCOMPARE(erros[0].mensagem, QString::fromUtf8("[ERRO E116.04] Dia de vencimento do ICMS não informado: "
                                                  "vencimento gravado como o último dia do período"));
    QCOMPARE(erros[0].dica, QString::fromUtf8("Preencha \"Dia de vencimento\" no quadro \"Apuração do ICMS\" "
                                              "da janela principal (linha de comando: --vencimento-icms DIA)"));
    QCOMPARE(erros[1].mensagem, QString::fromUtf8("[ERRO E116.05] Código de receita do ICMS não informado"));
    QCOMPARE(erros[1].dica, QString::fromUtf8("Preencha \"Código de receita\" no quadro \"Apuração do ICMS\" "
                                              "da janela principal (linha de comando: --receita-icms CODIGO)"));
    const QList<QVariantMap> e116 = LinhasStaging(dtm.banco(), "REG_E116");
    QCOMPARE(e116.size(), 1);
    QCOMPARE(e116[0]["DT_VCTO"].toDate(), QDate(2024, 5, 31));
    QCOMPARE(e116[0]["COD_REC"].toString(), QString());
}

void TstApuracao::vencimento_data()
{
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<int>("dia");
    QTest::addColumn<QDate>("esperado");
    QTest::newRow("day 10") << QDate(2024, 5, 31) << 10 << QDate(2024, 6, 10);
    QTest::newRow("31 in a 30-day month") << QDate(2024, 3, 31) << 31 << QDate(2024, 4, 30);
    QTest::newRow("30 in a leap February") << QDate(2024, 1, 31) << 30 << QDate(2024, 2, 29);
    QTest::newRow("29 in a common February") << QDate(2023, 1, 31) << 29 << QDate(2023, 2, 28);
    QTest::newRow("31 in a 31-day month") << QDate(2024, 11, 30) << 31 << QDate(2024, 12, 31);
    QTest::newRow("December to January") << QDate(2024, 12, 31) << 15 << QDate(2025, 1, 15);
    QTest::newRow("period ending mid-month") << QDate(2024, 2, 15) << 31 << QDate(2024, 3, 31);
}

void TstApuracao::vencimento()
{
    QFETCH(QDate, fim);
    QFETCH(int, dia);
    QFETCH(QDate, esperado);
    QCOMPARE(TCalculoIcms::Vencimento(fim, dia), esperado);
}

void TstApuracao::leValor_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("esperado"); // -1: refused
    QTest::newRow("comma") << "1234,56" << qint64(123456);
    QTest::newRow("point") << "1234.56" << qint64(123456);
    QTest::newRow("one decimal") << "1234,5" << qint64(123450);
    QTest::newRow("whole") << " 1234 " << qint64(123400);
    QTest::newRow("cents") << "0,01" << qint64(1);
    QTest::newRow("negative") << "-1,00" << qint64(-1);
    QTest::newRow("grouped") << "1.234,56" << qint64(123456);
    QTest::newRow("grouped twice") << "1.234.567,89" << qint64(123456789);
    QTest::newRow("grouped without cents") << "1.234" << qint64(123400);
    QTest::newRow("grouped with one decimal") << " 12.345,6 " << qint64(1234560);
    QTest::newRow("point before cents") << "1.23" << qint64(123);
    QTest::newRow("grouped by comma") << "1,234.56" << qint64(-1);
    QTest::newRow("grouped, point before cents") << "1.234.56" << qint64(-1);
    QTest::newRow("uneven groups") << "1.23.4" << qint64(-1);
    QTest::newRow("group of four") << "1.2345,00" << qint64(-1);
    QTest::newRow("first group of four") << "1234.567,89" << qint64(-1);
    QTest::newRow("comma and three digits") << "1,234" << qint64(-1);
    QTest::newRow("letter") << "12a" << qint64(-1);
    QTest::newRow("separator alone") << "," << qint64(-1);
    QTest::newRow("fourteen digits grouped") << "12.345.678.901.234" << qint64(-1);
    QTest::newRow("three decimals") << "12,345" << qint64(-1);
    QTest::newRow("text") << "abc" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("one decimal, comma") << "25,5" << qint64(2550);
    QTest::newRow("thousands by comma, cents by point") << "1,000.00" << qint64(-1);
    QTest::newRow("plus sign") << "+1,00" << qint64(-1);
    QTest::newRow("two commas") << "1,234,56" << qint64(-1);
    QTest::newRow("thirteen digits") << "1234567890123,45" << qint64(123456789012345);
    QTest::newRow("fourteen digits") << "12345678901234" << qint64(-1);
}

void TstApuracao::leValor()
{
    QFETCH(QString, texto);
    QFETCH(qint64, esperado);
    QCOMPARE(Dinheiro::LeCentavos(texto).value_or(-1), esperado);
}

void TstApuracao::Empresa()
{
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"CGC", "12345678000190"},
                                          {"UF", "MT"}, {"INSCRICAO", "131234567"}, {"FONE", "6533214567"},
                                          {"E_MAIL", "a@b.com.br"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"},
                                            {"FONE_CONTADOR", "6533334444"}, {"EMAIL_CONTADOR", "c@d.com.br"},
                                            {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", "CLIENTE"}, {"CPF", "12345678909"},
                                          {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
}

void TstApuracao::Nota(int nnf, const QString &modelo, int cstat, int dest, const QList<QVariantMap> &itens)
{
    m_erp->Insere("NFE", QVariantMap{{"NNF", nnf}, {"MODELO", modelo}, {"SERIE", "1"}, {"CSTAT", cstat},
                                     {"CHNFE", QStringLiteral("5124%1").arg(nnf, 40, 10, QChar(u'0'))},
                                     {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 0))}, {"DEST", dest},
                                     {"TPOPR", "V"}, {"CODOPR", nnf}, {"VNF", 100.0}, {"VPROD", 100.0}});
    for (QVariantMap item : itens) {
        item["NNF"] = nnf;
        item["MODELO"] = modelo;
        item["SERIE"] = "1";
        m_erp->Insere("NFE_ITEM", item);
    }
}

TOpcoesGeracao TstApuracao::OpcoesExecucao() const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    return op;
}

void TstApuracao::execucaoCompletaComApuracao()
{
    Empresa();
    Nota(1, "55", 100, 123,
         {{{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 100.0},
           {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 18.0}},
          {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 55.0},
           {"ICMS_VBC", 55.0}, {"ICMS_VICMS", 9.9}},
          {{"ICMS_CST", "000"}, {"PROD_CFOP", "6102"}, {"ICMS_PICMS", 12.0}, {"PROD_VPROD", 10.0},
           {"ICMS_VBC", 10.0}, {"ICMS_VICMS", 1.2}}});
    Nota(2, "55", 101, 123, {{{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_VICMS", 50.0}}});
    Nota(3, "65", 100, 0, {{{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 17.0},
                            {"PROD_VPROD", 7.24}, {"ICMS_VBC", 7.24}, {"ICMS_VICMS", 1.23}}});

    TOpcoesGeracao op = OpcoesExecucao();
    op.ApurarIcms = true;
    op.SaldoCredorAnterior = 1000;
    op.DiaVencimentoIcms = 10;
    op.CodigoReceitaIcms = "1113";
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QCOMPARE(retorno.erros.size(), 0);
    QVERIFY(r.apuracao.has_value());
    QCOMPARE(r.apuracao->Debitos, qint64(3033));
    QCOMPARE(r.apuracao->IcmsRecolher, qint64(2033));

    const QStringList l = LinhasArquivo(r.arquivo);
    QCOMPARE(ConfereBloco9(l), QString());
    // The debits are the ICMS of the C190 lines the file carries.
    qint64 c190 = 0;
    for (const QString &linha : l)
        if (linha.startsWith("|C190|"))
            c190 += Dinheiro::LeCentavos(linha.split(u'|').value(7)).value_or(-1000000);
    QCOMPARE(c190, qint64(3033));

    const qsizetype e001 = l.indexOf("|E001|0|");
    QVERIFY(e001 > 0);
    QCOMPARE(l.mid(e001, 5),
             (QStringList{"|E001|0|", "|E100|01012024|31012024|",
                          "|E110|30,33|0,00|0,00|0,00|0,00|0,00|0,00|0,00|10,00|20,33|0,00|20,33|0,00|0,00|",
                          "|E116|000|20,33|10022024|1113|||||012024|", "|E990|5|"}));
    for (const char *linha : {"|9900|E001|1|", "|9900|E100|1|", "|9900|E110|1|", "|9900|E116|1|", "|9900|E990|1|"})
        QVERIFY2(l.contains(QLatin1String(linha)), linha);
}

void TstApuracao::execucaoSemApuracaoComoAntes()
{
    Empresa();
    Nota(1, "55", 100, 123, {{{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0},
                              {"PROD_VPROD", 100.0}, {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 18.0}}});
    RetornoTeste retorno;
    TGeracaoSped run(OpcoesExecucao(), retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QVERIFY(!r.apuracao.has_value());
    const QStringList l = LinhasArquivo(r.arquivo);
    QCOMPARE(ConfereBloco9(l), QString());
    const qsizetype e001 = l.indexOf("|E001|0|");
    QCOMPARE(l.mid(e001, 4),
             (QStringList{"|E001|0|", "|E100|01012024|31012024|",
                          "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                          "|E990|4|"}));
    QVERIFY(!l.join(u'\n').contains("E116"));
    // The zero E116 is staged as before, and stays out of the file.
    QCOMPARE(ContaLinhasArquivo(r.bancoTrabalho, "REG_E116"), 1);
}

QTEST_GUILESS_MAIN(TstApuracao)
#include "tst_apuracao.moc"
