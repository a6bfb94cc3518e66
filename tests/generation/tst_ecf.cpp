#include "Arquivos.h"
#include "EcfTeste.h"

// Fiscal printers: terminals (C400), Z reductions (C405), partial totalisers
// (C420) with their item summaries (C425), the profiles, the ERP statements
// of a run and whole files, from a real test ERP.
class TstEcf : public EcfTeste
{
    Q_OBJECT

private slots:
    void init() { EcfTeste::init(); }
    void cleanup() { EcfTeste::cleanup(); }

    void terminais_data();
    void terminais();
    void reducoesOrdemEPeriodo();
    void totalizadores_data();
    void totalizadores();
    void resumoDosItens();
    void perfilB();
    void execucoesNaoCrescem();
    void arquivoInteiro_data();
    void arquivoInteiro();
    void impressoraSemReducoes_data();
    void impressoraSemReducoes();
};

void TstEcf::terminais_data()
{
    QTest::addColumn<QList<QVariantList>>("terminais"); // model, serial, number, printer model
    QTest::addColumn<QStringList>("c400");
    QTest::addColumn<QStringList>("erros"); // message, then its hint
    // Each entry and its hint, which names the terminal by what it has.
    const auto e04 = [](const char *terminal) {
        return QStringList{QString::fromUtf8("[ERRO C400.04] Numero de Serie da ECF Não Informado"),
                           QString::fromUtf8("Informar o número de série da ECF no Cadastro de Caixas (PDV) ")
                               + QString::fromUtf8(terminal)};
    };
    const auto e05 = [](const char *terminal) {
        return QStringList{QString::fromUtf8("[ERRO C400.05] Numero do Caixa da ECF Não Informado"),
                           QString::fromUtf8("Informar o número do caixa da ECF no Cadastro de Caixas (PDV) ")
                               + QString::fromUtf8(terminal)};
    };
    QTest::newRow("no terminals") << QList<QVariantList>{} << QStringList{} << QStringList{};
    QTest::newRow("none with a printer")
        << QList<QVariantList>{{"00-SEM ECF", "S1", "001", "X"}, {"00", "S2", "002", "Y"}} << QStringList{}
        << QStringList{};
    QTest::newRow("one printer, trimmed")
        << QList<QVariantList>{{"BEMATECH", " BE0001  ", " 01", " MP-4000 "}} << QStringList{"2D|MP-4000|BE0001|01"}
        << QStringList{};
    QTest::newRow("mixed, missing serial and number")
        << QList<QVariantList>{{"00", "S0", "000", "A"},
                               {"EPSON", QVariant(), "002", "TM-T88"},
                               {"DARUMA", "S3", "  ", "FS700"},
                               {QVariant(), "S4", "004", QVariant()},
                               {"0X", "", QVariant(), "Z"}}
        << QStringList{"2D|FS700|S3|", "2D||S4|004"}
        << e04("do caixa:\"002\"") + e05("da ECF de série:\"S3\"") + e04("da ECF modelo:\"Z\"")
               + e05("da ECF modelo:\"Z\"");
    QTest::newRow("printers without reductions")
        << QList<QVariantList>{{"EPSON", "S9", "009", "TM-T88"}, {"DARUMA", "S8", "  ", "FS700"}} << QStringList{}
        << e05("da ECF de série:\"S8\"");
}

void TstEcf::terminais()
{
    QFETCH(QList<QVariantList>, terminais);
    QFETCH(QStringList, c400);
    QFETCH(QStringList, erros);
    int codigo = 0;
    for (const QVariantList &t : terminais)
        Terminal(++codigo, t.at(0), t.at(1), t.at(2), t.at(3));
    // Printers without a reduction in the period get no C400; their entries stay.
    Reducao(1, "S3", kDia, 1);
    Reducao(2, "BE0001", kDia, 1);
    Reducao(3, "S4", kDia, 1);
    Reducao(4, "S9", kDia.addMonths(1), 1);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const auto linhas = Linhas(*run, "REG_C400");
    QCOMPARE(Campos(linhas, {"COD_MOD", "ECF_MOD", "ECF_FAB", "ECF_CX"}), c400);
    for (const QVariantMap &l : linhas)
        QCOMPARE(l.value("ID_PAI").toInt(), 0);
    QStringList mensagens;
    for (const auto &e : m_retorno.erros)
        mensagens << e.first << e.second;
    QCOMPARE(mensagens, erros);
    QCOMPARE(m_retorno.log.value(0), QStringLiteral("- entrou GravaREG_C400"));
    QCOMPARE(Linhas(*run, "REG_C405").size(), c400.size());
}

void TstEcf::reducoesOrdemEPeriodo()
{
    Terminal(1, "BEMATECH", "S1", "001");
    Terminal(2, "EPSON", "S2", "002");
    Reducao(1, "S1", QDate(2021, 1, 5), 12);
    Reducao(2, "S1", QDate(2021, 1, 1), 10);
    Reducao(3, "S1", QDate(2021, 1, 31), 11);
    Reducao(4, "S1", QDate(2020, 12, 31), 9);  // before the period
    Reducao(5, "S1", QDate(2021, 2, 1), 13);   // after it
    Reducao(6, "S2", QDate(2021, 1, 5), 5);    // the other printer
    Reducao(7, "S1 ", QDate(2021, 1, 6), 14);  // trailing blank: the same printer
    Reducao(8, " S1", QDate(2021, 1, 7), 15);  // leading blank: another one
    Reducao(9, "s1", QDate(2021, 1, 8), 16);   // another one
    auto run = Run(u'B');
    run->Ecf().GravaREG_C400();
    const auto c400 = Linhas(*run, "REG_C400");
    QCOMPARE(c400.size(), 2);
    const auto c405 = Linhas(*run, "REG_C405");
    QCOMPARE(Campos(c405, {"ID_PAI", "CRZ", "DT_DOC", "CRO", "NUM_COO_FIN", "GT_FIN", "VL_BRT"}),
             (QStringList{"1|10|2021-01-01|1|110|1010|60.5", "1|11|2021-01-31|1|111|1011|60.5",
                          "1|12|2021-01-05|1|112|1012|60.5", "1|14|2021-01-06|1|114|1014|60.5",
                          "2|5|2021-01-05|1|105|1005|60.5"}));
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstEcf::totalizadores_data()
{
    QTest::addColumn<QVariantMap>("totais");
    QTest::addColumn<QStringList>("c420");
    QTest::newRow("all zero") << QVariantMap{{"ICMS_NT", 0.0}, {"CANCELAMENTOS", 0.0}} << QStringList{};
    QTest::newRow("all null") << QVariantMap{} << QStringList{};
    QTest::newRow("negative") << QVariantMap{{"DESCONTOS", -3.0}} << QStringList{};
    QTest::newRow("taxed and cancelled")
        << QVariantMap{{"ICMS_NT", 150.0}, {"CANCELAMENTOS", 12.5}} << QStringList{"N1|150|7", "Can-T|12.5|7"};
    const char *colunas[] = {"ICMS_NT",  "ICMS_ST",  "ICMS_ISENTO",  "DESCONTOS",      "CANCELAMENTOS",
                             "ISSQN_NT", "ISSQN_ST", "ISSQN_ISENTO", "DESCONTOSISSQN", "CANCELAMENTOSISSQN"};
    QVariantMap todos;
    for (int i = 0; i < 10; ++i)
        todos[colunas[9 - i]] = double(i + 1);
    QTest::newRow("all ten")
        << todos
        << QStringList{"N1|10|7", "F1|9|7", "I1|8|7", "DT|7|7", "Can-T|6|7", "NS1|5|7", "FS1|4|7", "IS1|3|7", "DS|2|7",
                       "Can-S|1|7"};
}

void TstEcf::totalizadores()
{
    QFETCH(QVariantMap, totais);
    QFETCH(QStringList, c420);
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7, totais);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    QCOMPARE(Linhas(*run, "REG_C405").size(), 1);
    const auto linhas = Linhas(*run, "REG_C420");
    QCOMPARE(Campos(linhas, {"COD_TOT_PAR", "VLR_ACUM_TOT", "LINHA"}), c420);
    for (const QVariantMap &l : linhas) {
        QCOMPARE(l.value("ID_PAI").toInt(), 1);
        QCOMPARE(l.value("NR_TOT").toString(), QString());
        QVERIFY(!l.value("NR_TOT").isNull());
        QVERIFY(!l.value("DESCR_NR_TOT").isNull());
    }
    QCOMPARE(m_retorno.log.count("- entrou GravaREG_C420"), 10);
}

// C425: the items of the reduction's day (its DATA column) on the same
// printer, per product and unit, cancelled coupons left out.
void TstEcf::resumoDosItens()
{
    const QDate data(2021, 1, 11);
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 1, {{"ICMS_NT", 100.0}, {"ICMS_ST", 50.0}, {"CANCELAMENTOS", 5.0}}, data);
    Cupom(1, "S1", data, 10);
    Item(1, 1, 1.5, 10.0);
    Item(1, 1, 2.0, 20.0);
    Item(1, 1, 1.0, 5.0, "N1", "KG");
    Item(1, 3, 1.0, 7.0, "F1");
    Item(1, 99, 1.0, 1.0);          // not in the product table
    Item(1, 2, 1.0, 3.0);           // a service
    Item(1, 1, 1.0, 5.0, "Can-T");  // cancellation totaliser: no summary
    Cupom(2, "S1", data, 11, "02"); // cancelled
    Item(2, 1, 100.0, 100.0);
    Cupom(3, "S2", data, 12); // another printer
    Item(3, 1, 100.0, 100.0);
    Cupom(4, "S1", kDia, 13); // the movement day, not the reduction's date
    Item(4, 1, 100.0, 100.0);
    Cupom(5, "S1", data, 14, QVariant()); // no situation: regular
    Item(5, 1, 0.5, 1.0);
    auto run = Run(u'B');
    run->Ecf().GravaREG_C400();

    QHash<qint64, QString> totalizador;
    for (const auto &l : Linhas(*run, "REG_C420"))
        totalizador.insert(l.value("ID").toLongLong(), l.value("COD_TOT_PAR").toString());
    QStringList c425;
    for (const auto &l : Linhas(*run, "REG_C425"))
        c425 << totalizador.value(l.value("ID_PAI").toLongLong()) + u'|'
                    + Campos({l}, {"COD_ITEM", "QTD", "UNID", "VL_ITEM", "VL_PIS", "VL_COFINS"}).first();
    // units: UN (product 1's) 1, KG 2, HR (product 2's) 3
    QCOMPARE(c425, (QStringList{"N1|1|1|2|5|0|0", "N1|1|4|1|31|0|0", "N1|2|1|1|3|0|0", "N1|99|1|1|1|0|0",
                                "F1|3|1|1|7|0|0"}));
    QCOMPARE(Campos(Linhas(*run, "REG_0190"), {"UNID", "DESCR"}), (QStringList{"1|UN", "2|KG", "3|HR"}));
    QCOMPARE(Campos(Linhas(*run, "REG_0200"), {"COD_ITEM"}), (QStringList{"1", "2", "3"}));
    QCOMPARE(m_retorno.erros,
             (QList<QPair<QString, QString>>{{QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 99)"),
                                              QString::fromUtf8("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:\"99\"")}}));
}

void TstEcf::perfilB()
{
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7, {{"ICMS_NT", 10.0}});
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 11}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 11}});
    m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", 11}, {"VALOR", 10.0}, {"MOEDA_APAGAR", 2}});
    Cupom(11, "S1", kDia, 1);
    Item(11, 1, 1.0, 10.0);
    VendItem(11, 1, "00", "5102", 18.0);
    auto run = Run(u'B');
    run->Ecf().GravaREG_C400();
    QCOMPARE(Linhas(*run, "REG_C425").size(), 1);
    for (const char *t : {"REG_C460", "REG_C470", "REG_C490", "REG_1600"})
        QVERIFY2(Linhas(*run, t).isEmpty(), t);
    QCOMPARE(m_retorno.log.count("- entrou GravaREG_1600"), 0);
}

void TstEcf::execucoesNaoCrescem()
{
    auto monta = [&](int cupons) {
        Terminal(1, "BEMATECH", "S1", "001");
        Terminal(2, "EPSON", "S2", "002");
        m_erp->Insere("TPMOEDAS", QVariantMap{{"CODIGO", 3}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "CD"}});
        int reducao = 0;
        for (const char *serie : {"S1", "S2"})
            for (int d = 0; d < 3; ++d) {
                ++reducao;
                Reducao(reducao, serie, kDia.addDays(d), reducao, {{"ICMS_NT", 10.0}, {"ICMS_ST", 5.0}});
            }
        for (int k = 1; k <= cupons; ++k) {
            const QString serie = k % 2 ? "S1" : "S2";
            Cupom(k, serie, kDia.addDays(k % 3), k, k % 5 ? "00" : "02");
            m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", k}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", k}});
            m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", k}, {"VALOR", 1.0}, {"MOEDA_APAGAR", 2 + k % 2}});
            for (int p = 1; p <= 3; ++p) {
                Item(k, p + 10 * (k % 4), 1.0, 2.0, p == 2 ? "F1" : "N1");
                VendItem(k, p + 10 * (k % 4), "00", "5102", 18.0);
            }
        }
    };
    QList<qint64> execucoes;
    for (int cupons : {1, 24}) {
        cleanup();
        init();
        monta(cupons);
        auto run = Run();
        const qint64 antes = run->Contexto().ExecucoesErp();
        run->Ecf().GravaREG_C400();
        execucoes << run->Contexto().ExecucoesErp() - antes;
        QCOMPARE(Linhas(*run, "REG_C460").size(), cupons);
    }
    QCOMPARE(execucoes.at(1), execucoes.at(0));
    QVERIFY(execucoes.at(0) <= 10);
}

void TstEcf::arquivoInteiro_data()
{
    QTest::addColumn<QChar>("perfil");
    QTest::addColumn<QStringList>("blocoC");
    QTest::addColumn<QStringList>("itens");    // COD_ITEM of the 0200 lines
    QTest::addColumn<QStringList>("unidades"); // DESCR of the 0190 lines
    QTest::newRow("profile A") << QChar(u'A')
                               << QStringList{"|C001|0|",
                                              "|C400|2D|MP-4000|BE0001|001|",
                                              "|C405|10012021|1|7|107|1007,00|60,50|",
                                              "|C420|N1|60,50|||",
                                              "|C420|F1|3,00|||",
                                              "|C460|2D|02|1|||||||",
                                              "|C460|2D|00|2|10012021|60,50|0,00|0,00|52998224725|Jose da Conceicao|",
                                              "|C470|1|1,235|0,000|1|10,00|060|5405|0,00|0,00|0,00|",
                                              "|C470|3|2,000|0,000|1|7,00|260|5405|0,00|0,00|0,00|",
                                              "|C470|4|1,000|0,000|1|40,00|000|5102|18,00|0,00|0,00|",
                                              "|C490|060|5102|0,00|4,00|0,00|0,00||",
                                              "|C490|000|5102|18,00|40,00|0,00|0,00||",
                                              "|C490|060|5405|0,00|10,00|0,00|0,00||",
                                              "|C490|260|5405|0,00|7,00|0,00|0,00||",
                                              "|C990|15|"}
                               << QStringList{"1", "4", "3"} << QStringList{"UN"};
    QTest::newRow("profile B") << QChar(u'B')
                               << QStringList{"|C001|0|",
                                              "|C400|2D|MP-4000|BE0001|001|",
                                              "|C405|10012021|1|7|107|1007,00|60,50|",
                                              "|C420|N1|60,50|||",
                                              "|C425|1|1,235|1|10,00|0,00|0,00|",
                                              "|C425|2|1,000|1|4,00|0,00|0,00|",
                                              "|C425|4|1,000|1|40,00|0,00|0,00|",
                                              "|C420|F1|3,00|||",
                                              "|C425|3|2,000|1|7,00|0,00|0,00|",
                                              "|C990|10|"}
                               << QStringList{"1", "2", "4", "3"} << QStringList{"UN", "HR"};
}

// Whole runs: the printer tree as written in each profile, and block 0
// declaring only the items and units its lines name: the service only where
// the item summaries are written (profile B), the item of a cancelled coupon
// nowhere; a printer without a reduction in the period is left out.
void TstEcf::arquivoInteiro()
{
    QFETCH(QChar, perfil);
    QFETCH(QStringList, blocoC);
    QFETCH(QStringList, itens);
    QFETCH(QStringList, unidades);
    Produto(4, "P", "0");
    Produto(5, "P", "0", "CX");
    Terminal(1, "BEMATECH", "BE0001", "001");
    Terminal(2, "EPSON", "EP0002", "002");
    Reducao(1, "BE0001", kDia, 7, {{"ICMS_NT", 60.5}, {"ICMS_ST", 3.0}});
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 2}, {"COD_CLIENTE", 123}});
    Cupom(1, "BE0001", kDia, 1, "02", 12.0);
    Item(1, 1, 5.0, 12.0);
    Item(1, 5, 1.0, 3.0);
    Cupom(2, "BE0001", kDia, 2, "00", 60.5);
    Item(2, 1, 1.2345, 10.0);
    Item(2, 2, 1.0, 4.0); // service: summarised, not itemised
    Item(2, 3, 2.0, 7.0, "F1");
    Item(2, 4, 1.0, 40.0);
    VendItem(2, 1, "60", "5405", QVariant());
    VendItem(2, 2, "060", "5102", 0.0);
    VendItem(2, 3, "60", "5405", 0.0);
    VendItem(2, 4, "00", "5102", 18.0);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(perfil), retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QStringList c, i0200, u0190;
    for (const QString &l : LinhasArquivo(r.arquivo)) {
        if (l.startsWith(QStringLiteral("|C")))
            c << l;
        else if (l.startsWith(QStringLiteral("|0200|")))
            i0200 << l.section(u'|', 2, 2);
        else if (l.startsWith(QStringLiteral("|0190|")))
            u0190 << l.section(u'|', 3, 3);
    }
    QCOMPARE(c, blocoC);
    QCOMPARE(i0200, itens);
    QCOMPARE(u0190, unidades);
}

void TstEcf::impressoraSemReducoes_data()
{
    QTest::addColumn<QChar>("perfil");
    QTest::newRow("profile A") << QChar(u'A');
    QTest::newRow("profile B") << QChar(u'B');
}

// The only printer has coupons but no reduction in the period: no printer
// line, block C without data, and nothing of its coupons in block 0.
void TstEcf::impressoraSemReducoes()
{
    QFETCH(QChar, perfil);
    Terminal(1, "BEMATECH", "BE0001", "001");
    Reducao(1, "BE0001", kDia.addMonths(1), 8, {{"ICMS_NT", 60.5}});
    Cupom(2, "BE0001", kDia, 2, "00", 10.0);
    Item(2, 1, 1.0, 10.0);
    VendItem(2, 1, "00", "5102", 17.0);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(perfil), retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QStringList c;
    for (const QString &l : LinhasArquivo(r.arquivo))
        if (l.startsWith(QStringLiteral("|C")) || l.startsWith(QStringLiteral("|0190|"))
            || l.startsWith(QStringLiteral("|0200|")) || l.startsWith(QStringLiteral("|9900|C")))
            c << l;
    QCOMPARE(c, (QStringList{"|C001|1|", "|C990|2|", "|9900|C001|1|", "|9900|C990|1|"}));
}

QTEST_GUILESS_MAIN(TstEcf)
#include "tst_ecf.moc"
