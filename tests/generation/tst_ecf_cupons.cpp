#include "EcfTeste.h"

// Fiscal printers in profile A: the coupons (C460) with their card totals,
// their items (C470) and the day's analytic summary (C490), from a real test
// ERP.
class TstEcfCupons : public EcfTeste
{
    Q_OBJECT

private slots:
    void init() { EcfTeste::init(); }
    void cleanup() { EcfTeste::cleanup(); }

    void cupons();
    void comprador_data();
    void comprador();
    void itensDoCupom();
    void resumoDoDia();
};

void TstEcfCupons::cupons()
{
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7);
    m_erp->Insere("VENDAS", {QVariantMap{{"CODIGO", 11}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 11},
                                         {"DATA", QDate(2020, 5, 5)}, {"VLR_TOTAL", 999.0}},
                             QVariantMap{{"CODIGO", 12}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 12}},
                             QVariantMap{{"CODIGO", 13}, {"COD_CLIENTE", 999}}});
    m_erp->Insere("PARCRECE", {QVariantMap{{"LANCTO", 11}, {"VALOR", 50.5}, {"MOEDA_APAGAR", 2}},
                               QVariantMap{{"LANCTO", 11}, {"VALOR", 9.5}, {"MOEDA_APAGAR", 1}},
                               QVariantMap{{"LANCTO", 12}, {"VALOR", 30.0}, {"MOEDA_APAGAR", 2}}});
    Cupom(11, "S1", kDia, 3, "00", 60.0);
    Cupom(12, "S1", kDia, 1, "02", 30.0);  // cancelled
    Cupom(13, "S1", kDia, 2, "00", 5.0);   // the sale's customer is not registered
    Cupom(14, "S1", kDia, 4, QVariant(), 1.0); // no sale at all
    Cupom(15, "S2", kDia, 5);                  // another printer
    Cupom(16, "S1", kDia.addDays(1), 6);       // another day
    Item(11, 1, 1.0, 60.0);
    Item(12, 1, 1.0, 30.0);
    VendItem(11, 1, "00", "5102", 18.0);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const auto c460 = Linhas(*run, "REG_C460");
    QCOMPARE(Campos(c460, {"ID_PAI", "LINHA", "COD_MOD", "COD_SIT", "NUM_DOC", "DT_DOC", "VL_DOC", "VL_PIS",
                           "VL_COFINS", "CPF_CNPJ", "NOME_ADQ"}),
             (QStringList{"1|7|2D|02|1||||||", "1|7|2D|00|2|2021-01-10|5|0|0||",
                          "1|7|2D|00|3|2021-01-10|60|0|0|52998224725|Jose da Conceicao", "1|7|2D||4|2021-01-10|1|0|0||"}));
    for (const char *nula : {"DT_DOC", "VL_DOC", "CPF_CNPJ", "NOME_ADQ"})
        QVERIFY2(c460.first().value(nula).isNull(), nula);
    // items only under the regular coupon
    const auto c470 = Linhas(*run, "REG_C470");
    QCOMPARE(c470.size(), 1);
    QCOMPARE(c470.first().value("ID_PAI").toLongLong(), c460.at(2).value("ID").toLongLong());
    // card totals of the regular coupons only
    QCOMPARE(Campos(Linhas(*run, "REG_1600"), {"COD_PART", "TOT_CREDITO", "TOT_DEBITO"}), QStringList{"F7|50.5|0"});
    QCOMPARE(m_retorno.log.count("- entrou GravaREG_1600"), 3);
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstEcfCupons::comprador_data()
{
    QTest::addColumn<QVariant>("cpf");
    QTest::addColumn<QVariant>("cgc");
    QTest::addColumn<QString>("cpfCnpj");
    QTest::newRow("all ones") << QVariant("111.111.111-11") << QVariant("12.345.678/0001-90") << "";
    QTest::newRow("all nines") << QVariant("99999999999") << QVariant() << "";
    QTest::newRow("empty CPF") << QVariant("") << QVariant("12.345.678/0001-90") << "12345678000190";
    QTest::newRow("null CPF") << QVariant() << QVariant(" 12345678000190 ") << "12345678000190";
    QTest::newRow("short CPF") << QVariant("123") << QVariant("12345678000190") << "12345678000190";
    QTest::newRow("valid CPF") << QVariant("529.982.247-25") << QVariant("12.345.678/0001-90") << "52998224725";
    QTest::newRow("neither") << QVariant() << QVariant() << "";
}

void TstEcfCupons::comprador()
{
    QFETCH(QVariant, cpf);
    QFETCH(QVariant, cgc);
    QFETCH(QString, cpfCnpj);
    const QString nome = QString::fromUtf8("  Ação Pão & Companhia Comércio de Alimentos Ltda - Filial Três Lagoas  ");
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 50}, {"NOME", nome}, {"CPF", cpf}, {"CGC", cgc}});
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 20}, {"COD_CLIENTE", 50}});
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7);
    Cupom(20, "S1", kDia, 1);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const QVariantMap c460 = Linhas(*run, "REG_C460").value(0);
    QCOMPARE(c460.value("CPF_CNPJ").toString(), cpfCnpj);
    QCOMPARE(c460.value("NOME_ADQ").toString(),
             QStringLiteral("Acao Pao & Companhia Comercio de Alimentos Ltda - Filial Tre"));
}

// C470: the items of a regular coupon that are registered products (a null
// type is a product), with the composed CST and the CFOP's digits.
void TstEcfCupons::itensDoCupom()
{
    Produto(4, "P", QVariant());
    Produto(5, "M", "1", "KG");
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7);
    Cupom(11, "S1", kDia, 1);
    Item(11, 1, 1.2345, 10.0);
    Item(11, 2, 1.0, 4.0);  // service
    Item(11, 3, 2.0, 7.0);  // no type
    Item(11, 99, 1.0, 1.0); // not registered
    Item(11, 4, 1.0, 20.0);
    Item(11, 5, 3.0, 3.0);
    VendItem(11, 1, "60", "5.405", QVariant());
    VendItem(11, 2, "60", "5102", 0.0);
    VendItem(11, 3, "60", "5405", 0.0);
    VendItem(11, 99, "60", "5405", 0.0);
    VendItem(11, 4, "00", "5102", 18.0);
    VendItem(11, 5, "500", "5102", 0.0);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const auto c470 = Linhas(*run, "REG_C470");
    QCOMPARE(Campos(c470, {"COD_ITEM", "QTD", "QTD_CANC", "UNID", "VL_ITEM", "CST_ICMS", "CFOP", "ALIQ_ICMS",
                           "VL_PIS", "VL_COFINS"}),
             (QStringList{"1|1.2345|0|1|10|060|5405|0|0|0", "3|2|0|1|7|260|5405|0|0|0", "4|1|0|1|20|000|5102|18|0|0",
                          "5|3|0|2|3|500|5102|0|0|0"}));
    for (const QVariantMap &l : c470) {
        QCOMPARE(l.value("ID_PAI").toInt(), 1);
        QVERIFY(l.value("LINHA").isNull());
    }
}

// C490: the regular coupons' items, services and unregistered products
// included, grouped on the CST, CFOP and rate as written, in ascending order
// of CFOP, rate and CST.
void TstEcfCupons::resumoDoDia()
{
    Produto(4, "P", QVariant());
    Produto(5, "M", "1", "KG");
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7);
    Cupom(11, "S1", kDia, 1);
    Item(11, 1, 1.0, 10.0);
    Item(11, 2, 1.0, 4.0);  // service
    Item(11, 3, 1.0, 7.0);  // origin 2
    Item(11, 99, 1.0, 1.0); // not registered: origin 0
    Item(11, 5, 1.0, 3.0);
    Item(11, 4, 1.0, 20.0); // no origin: 0
    VendItem(11, 1, "60", "5405", QVariant());
    VendItem(11, 2, "60", "5102", 0.0);
    VendItem(11, 3, "60", "5405", 0.0);
    VendItem(11, 99, "60", "5405", QVariant());
    VendItem(11, 5, "500", "5102", 0.0);
    VendItem(11, 4, "00", "5.102", 18.0);
    Cupom(12, "S1", kDia, 2);
    Item(12, 1, 1.0, 5.0);
    VendItem(12, 1, "060", "5405", 0.0);
    Cupom(13, "S1", kDia, 3, "02"); // cancelled
    Item(13, 1, 1.0, 100.0);
    VendItem(13, 1, "60", "5405", 0.0);
    Cupom(14, "S1", kDia, 4, "01"); // not a regular coupon
    Item(14, 1, 1.0, 1000.0);
    VendItem(14, 1, "60", "5405", 0.0);
    Cupom(15, "S2", kDia, 5); // another printer
    Item(15, 1, 1.0, 10000.0);
    VendItem(15, 1, "60", "5405", 0.0);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const auto c490 = Linhas(*run, "REG_C490");
    QCOMPARE(Campos(c490, {"CST_ICMS", "CFOP", "ALIQ_ICMS", "VL_OPR", "VL_BC_ICMS", "VL_ICMS", "COD_OBS"}),
             (QStringList{"060|5102|0|4|0|0|", "500|5102|0|3|0|0|", "000|5102|18|20|0|0|", "060|5405|0|16|0|0|",
                          "260|5405|0|7|0|0|"}));
    for (const QVariantMap &l : c490) {
        QCOMPARE(l.value("ID_PAI").toInt(), 1);
        QVERIFY(!l.value("COD_OBS").isNull());
    }
    // the items declared one by one carry the same CST and CFOP
    QStringList chaves;
    for (const QVariantMap &l : Linhas(*run, "REG_C470"))
        chaves << l.value("CST_ICMS").toString() + u'/' + l.value("CFOP").toString();
    QCOMPARE(chaves, (QStringList{"060/5405", "260/5405", "500/5102", "000/5102", "060/5405", "060/5405"}));
}

QTEST_GUILESS_MAIN(TstEcfCupons)
#include "tst_ecf_cupons.moc"
