#include "Arquivos.h"
#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "TGeracaoSped.h"
#include "TdtmSPED.h"

#include <QTemporaryDir>
#include <QtTest>

// Fiscal printers: terminals (C400), Z reductions (C405), partial totalisers
// (C420) with their item summaries (C425) and, in profile A, the coupons
// (C460), their items (C470) and the day's analytic summary (C490), from a
// real test ERP.
class TstEcf : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void terminais_data();
    void terminais();
    void reducoesOrdemEPeriodo();
    void totalizadores_data();
    void totalizadores();
    void resumoDosItens();
    void cupons();
    void comprador_data();
    void comprador();
    void itensDoCupom();
    void resumoDoDia();
    void perfilB();
    void execucoesNaoCrescem();
    void arquivoInteiro_data();
    void arquivoInteiro();

private:
    void Terminal(int codigo, const QVariant &modelo, const QVariant &serie, const QVariant &caixa,
                  const QVariant &modeloEcf = "MP-4000");
    void Reducao(int codigo, const QString &serie, const QDate &movimento, int crz, const QVariantMap &totais = {},
                 const QDate &data = QDate());
    void Cupom(int venda, const QString &serie, const QDate &data, int coo, const QVariant &situacao = "00",
               double total = 10.0);
    void Item(int venda, int produto, double qtd, double valor, const QVariant &tpTrib = "N1",
              const QVariant &unidade = "UN");
    void VendItem(int venda, int produto, const QVariant &cst, const QVariant &cfop, const QVariant &aliquota);
    void Produto(int codigo, const QVariant &tipo, const QVariant &origem, const QString &unidade = "UN");
    std::unique_ptr<TGeracaoSped> Run(QChar perfil = u'A');
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);
    TOpcoesGeracao Opcoes(QChar perfil) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

namespace {
const QDate kDia(2021, 1, 10);
int g_codigo = 1000;

QStringList Campos(const QList<QVariantMap> &linhas, const QStringList &colunas)
{
    QStringList r;
    for (const QVariantMap &l : linhas) {
        QStringList c;
        for (const QString &col : colunas) {
            const QVariant v = l.value(col);
            c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        r << c.join(u'|');
    }
    return r;
}
} // namespace

void TstEcf::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", QString::fromUtf8("José da Conceição")},
                                          {"CPF", "529.982.247-25"}, {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    m_erp->Insere("ACADFORN", QVariantMap{{"CODIGO", 7}, {"RAZAO_SOCIAL", "ADMINISTRADORA SETE"},
                                          {"CGC", "12345678000190"}, {"ENDERECO", "RUA C"}, {"COD_CIDADE", 1}});
    m_erp->Insere("TPMOEDAS", {QVariantMap{{"CODIGO", 1}, {"TPMOEDA_SPED", "DI"}},
                               QVariantMap{{"CODIGO", 2}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "CC"}}});
    Produto(1, "P", "0");
    Produto(2, "S", "0", "HR");
    Produto(3, QVariant(), "2");
}

void TstEcf::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstEcf::Terminal(int codigo, const QVariant &modelo, const QVariant &serie, const QVariant &caixa,
                      const QVariant &modeloEcf)
{
    m_erp->Insere("CAIXA_PDV", QVariantMap{{"CODIGO", codigo}, {"MODELO_IMPRESSORA", modelo},
                                           {"MODELO_ECF", modeloEcf}, {"ECF_NUM_SERIE", serie},
                                           {"ECF_NUM_CXA", caixa}});
}

void TstEcf::Reducao(int codigo, const QString &serie, const QDate &movimento, int crz, const QVariantMap &totais,
                     const QDate &data)
{
    QVariantMap l = totais;
    l["CODIGO"] = codigo;
    l["NUM_SERIE_ECF"] = serie;
    l["DATA_MOVIMENTO"] = movimento;
    l["DATA"] = data.isValid() ? data : movimento;
    l["CRO_ECF"] = 1;
    l["CRZ_ECF"] = crz;
    l["COO_FIN_ECF"] = 100 + crz;
    l["VLR_GTOT"] = 1000.0 + crz;
    l["VLR_VBRUT"] = 60.5;
    m_erp->Insere("REDUCAO_Z", l);
}

void TstEcf::Cupom(int venda, const QString &serie, const QDate &data, int coo, const QVariant &situacao, double total)
{
    m_erp->Insere("CUPOM", QVariantMap{{"CODIGO", ++g_codigo}, {"CODIGO_VENDA", venda}, {"DATA", data},
                                       {"NUMSERIE_ECF", serie}, {"NUMCOO_ECF", coo}, {"COD_SIT_SPED", situacao},
                                       {"VLR_TOTAL", total}});
}

void TstEcf::Item(int venda, int produto, double qtd, double valor, const QVariant &tpTrib, const QVariant &unidade)
{
    m_erp->Insere("CUPOMITEM", QVariantMap{{"CODIGO_VENDA", venda}, {"COD_PRODUTO", produto}, {"QUANTIDADE", qtd},
                                           {"VLR_UNIT", valor}, {"UNIDADE", unidade}, {"TP_TRIB", tpTrib}});
}

void TstEcf::VendItem(int venda, int produto, const QVariant &cst, const QVariant &cfop, const QVariant &aliquota)
{
    m_erp->Insere("VENDITEM", QVariantMap{{"CODIGO_VENDA", venda}, {"COD_PRODUTO", produto}, {"CFOP", cfop},
                                          {"PERC_ICMS_ECF", aliquota}, {"COD_STRIB", cst}});
}

void TstEcf::Produto(int codigo, const QVariant &tipo, const QVariant &origem, const QString &unidade)
{
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", codigo}, {"NOME", QStringLiteral("PRODUTO %1").arg(codigo)},
                                          {"UNIDADE", unidade}, {"TIPO_PRODUTO", tipo},
                                          {"ORIGEM_MERCADORIA", origem}});
}

TOpcoesGeracao TstEcf::Opcoes(QChar perfil) const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2021";
    op.DataFinal = "31/01/2021";
    op.Perfil = perfil;
    op.Cb1600 = true;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    return op;
}

std::unique_ptr<TGeracaoSped> TstEcf::Run(QChar perfil)
{
    auto run = std::make_unique<TGeracaoSped>(Opcoes(perfil), m_retorno);
    run->setIntervaloProgresso(0);
    if (!run->Abertura().GravaREG_0000())
        qFatal("period refused");
    m_retorno.erros.clear();
    m_retorno.log.clear();
    return run;
}

QList<QVariantMap> TstEcf::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasStaging(run.Contexto().Staging().banco(), tabela);
}

void TstEcf::terminais_data()
{
    QTest::addColumn<QList<QVariantList>>("terminais"); // model, serial, number, printer model
    QTest::addColumn<QStringList>("c400");
    QTest::addColumn<QStringList>("erros");
    const QString e04 = QString::fromUtf8("[ERRO C400.04] Numero de Serie da ECF Não Informado");
    const QString e05 = QString::fromUtf8("[ERRO C400.05] Numero do Caixa da ECF Não Informado");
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
        << QStringList{"2D|TM-T88||002", "2D|FS700|S3|", "2D||S4|004", "2D|Z||"}
        << QStringList{e04, e05, e04, e05};
}

void TstEcf::terminais()
{
    QFETCH(QList<QVariantList>, terminais);
    QFETCH(QStringList, c400);
    QFETCH(QStringList, erros);
    int codigo = 0;
    for (const QVariantList &t : terminais)
        Terminal(++codigo, t.at(0), t.at(1), t.at(2), t.at(3));
    Reducao(1, "S3", kDia, 1);
    auto run = Run();
    run->Ecf().GravaREG_C400();
    const auto linhas = Linhas(*run, "REG_C400");
    QCOMPARE(Campos(linhas, {"COD_MOD", "ECF_MOD", "ECF_FAB", "ECF_CX"}), c400);
    for (const QVariantMap &l : linhas)
        QCOMPARE(l.value("ID_PAI").toInt(), 0);
    QStringList mensagens;
    for (const auto &e : m_retorno.erros) {
        mensagens << e.first;
        QCOMPARE(e.second, QString());
    }
    QCOMPARE(mensagens, erros);
    QCOMPARE(m_retorno.log.value(0), QStringLiteral("- entrou GravaREG_C400"));
    // only the printer S3 has a reduction
    QCOMPARE(Linhas(*run, "REG_C405").size(), c400.contains("2D|FS700|S3|") ? 1 : 0);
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
             (QList<QPair<QString, QString>>{{QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 99)"), {}}}));
}

void TstEcf::cupons()
{
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7);
    m_erp->Insere("VENDAS", {QVariantMap{{"CODIGO", 11}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 11},
                                         {"DATA", QDate(2020, 5, 5)}, {"VLR_TOTAL", 999.0}},
                             QVariantMap{{"CODIGO", 12}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 12}},
                             QVariantMap{{"CODIGO", 13}, {"COD_CLIENTE", 999}}});
    m_erp->Insere("PARCRECE", {QVariantMap{{"LANCTO", 11}, {"PARCELA", 1}, {"VALOR", 50.5}, {"MOEDA_APAGAR", 2}},
                               QVariantMap{{"LANCTO", 11}, {"PARCELA", 2}, {"VALOR", 9.5}, {"MOEDA_APAGAR", 1}},
                               QVariantMap{{"LANCTO", 12}, {"PARCELA", 1}, {"VALOR", 30.0}, {"MOEDA_APAGAR", 2}}});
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

void TstEcf::comprador_data()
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

void TstEcf::comprador()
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
void TstEcf::itensDoCupom()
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
void TstEcf::resumoDoDia()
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

void TstEcf::perfilB()
{
    Terminal(1, "BEMATECH", "S1", "001");
    Reducao(1, "S1", kDia, 7, {{"ICMS_NT", 10.0}});
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 11}, {"COD_CLIENTE", 123}, {"LANCTO_CTARECEBER", 11}});
    m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", 11}, {"PARCELA", 1}, {"VALOR", 10.0}, {"MOEDA_APAGAR", 2}});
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
            m_erp->Insere("PARCRECE", QVariantMap{{"LANCTO", k}, {"PARCELA", 1}, {"VALOR", 1.0}, {"MOEDA_APAGAR", 2 + k % 2}});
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
                                              "|C990|15|"};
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
                                              "|C990|10|"};
}

// Whole runs: the printer tree as written in each profile.
void TstEcf::arquivoInteiro()
{
    QFETCH(QChar, perfil);
    QFETCH(QStringList, blocoC);
    Produto(4, "P", "0");
    Terminal(1, "BEMATECH", "BE0001", "001");
    Reducao(1, "BE0001", kDia, 7, {{"ICMS_NT", 60.5}, {"ICMS_ST", 3.0}});
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", 2}, {"COD_CLIENTE", 123}});
    Cupom(1, "BE0001", kDia, 1, "02", 12.0);
    Item(1, 1, 5.0, 12.0);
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
    QStringList c;
    for (const QString &l : LinhasArquivo(r.arquivo))
        if (l.startsWith(QStringLiteral("|C")))
            c << l;
    QCOMPARE(c, blocoC);
}

QTEST_GUILESS_MAIN(TstEcf)
#include "tst_ecf.moc"
