#include "layout/Leiaute.h"
#include "Arquivos.h"
#include "RunFamilia.h"
#include "Bloco9.h"
#include "ErpTeste.h"
#include "common/ErroSped.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

using Erros = QList<QPair<QString, QString>>;

// Supplier invoices with their installments, items, lots and analytic rows,
// from a real test ERP.
class TstCompras : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selecao_data();
    void selecao();
    void c100Campos();
    void serieEFrete_data();
    void serieEFrete();
    void indicadorDePagamento_data();
    void indicadorDePagamento();
    void titulos_data();
    void titulos();
    void cst_data();
    void cst();
    void cfop_data();
    void cfop();
    void c170Impostos();
    void total_data();
    void total();
    void lotes_data();
    void lotes();
    void c190Grupos();
    void semFilhos_data();
    void semFilhos();
    void ordemDosErros();
    void origem();
    void origemFalhaTerminaRun();
    void leiturasConstantes();
    void arquivoPorLeiaute_data();
    void arquivoPorLeiaute();
    void fornecedorCnpjAlfanumerico();

private:
    // An invoice of supplier 45, issued and delivered on 10/01/2021, total 100.
    void Nota(int codigo, const QVariantMap &campos = {});
    void Item(int compra, int seq, const QVariantMap &campos = {});
    void Parcelas(int lancto, const QList<QDate> &vencimentos, double valor = 100.0);
    std::unique_ptr<TGeracaoSped> Run(bool medicamentos = false, const QString &inicio = "01/01/2021",
                                      const QString &fim = "31/01/2021");
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

void TstCompras::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"},
                                          {"CGC", "12345678000190"}, {"FONE", "6533214567"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADFORN", {QVariantMap{{"CODIGO", 45}, {"RAZAO_SOCIAL", "FORNECEDOR"}, {"CGC", "12345678000190"},
                                           {"ENDERECO", "RUA B"}, {"COD_CIDADE", 1}},
                               QVariantMap{{"CODIGO", 46}, {"RAZAO_SOCIAL", "OUTRO"}, {"CGC", "12345678000190"},
                                           {"ENDERECO", "RUA C"}, {"COD_CIDADE", 1}}});
    m_erp->Insere("ACADPROD", {QVariantMap{{"CODIGO", 10}, {"NOME", "DIPIRONA"}, {"UNIDADE", "CX"},
                                           {"TIPO_PRODUTO", "P"}, {"ORIGEM_MERCADORIA", "0"}, {"CEST", "1234567"},
                                           {"NRLOTE", " L123 "}, {"DATA_FABRICACAO", QDate(2020, 5, 1)},
                                           {"DATA_VALIDADE", QDate(2022, 5, 1)}, {"TIPO_REF", "0"},
                                           {"TIPO_PROD", "1"}, {"VLR_PREC_TAB", 12.5}},
                               QVariantMap{{"CODIGO", 11}, {"NOME", "SERVICO"}, {"UNIDADE", "UN"},
                                           {"TIPO_PRODUTO", "S"}, {"ORIGEM_MERCADORIA", "0"}, {"NRLOTE", "  "}}});
}

void TstCompras::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstCompras::Nota(int codigo, const QVariantMap &campos)
{
    QVariantMap l{{"CODIGO", codigo}, {"NR_NOTA", codigo}, {"SER_NOTA", "1"}, {"COD_MOD_SPED", "55"},
                  {"COD_SIT_SPED", "00"}, {"COD_FORNECEDOR", 45}, {"CHAVE_NFE", "51210112345678000190550010000000011000000010"},
                  {"STATUS", "N"}, {"DT_EMISSAO", QDate(2021, 1, 10)}, {"DT_ENTREGA", QDate(2021, 1, 10)},
                  {"VLRTOT_NOTA", 100.0}, {"LANCTO_CTAPAGAR", codigo}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        l[it.key()] = it.value();
    m_erp->Insere("COMPRAS", l);
}

void TstCompras::Item(int compra, int seq, const QVariantMap &campos)
{
    QVariantMap l{{"CODIGO_COMPRA", compra}, {"SEQ_PRODUTO", seq}, {"COD_PRODUTO", 10}, {"QUANTIDADE", 1.0},
                  {"VLR_UNITARIO", 100.0}, {"VLR_TOTAL", 100.0}, {"VLR_TOTPRODUTO", 100.0}, {"COD_STRIB", "00"},
                  {"CFOP", "1102"}, {"PERC_ICMS", 17.0}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        l[it.key()] = it.value();
    m_erp->Insere("COMPITEM", l);
}

void TstCompras::Parcelas(int lancto, const QList<QDate> &vencimentos, double valor)
{
    int n = 0;
    for (const QDate &d : vencimentos)
        m_erp->Insere("PARCPAGA", QVariantMap{{"LANCTO", lancto}, {"PARCELA", ++n},
                                              {"DT_VENCTO", d.isValid() ? QVariant(d) : QVariant()},
                                              {"VALOR", valor}});
}

std::unique_ptr<TGeracaoSped> TstCompras::Run(bool medicamentos, const QString &inicio, const QString &fim)
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.Medicamentos = medicamentos;
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    return AbreRunFamilia(op, m_retorno);
}

QList<QVariantMap> TstCompras::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}

void TstCompras::selecao_data()
{
    QTest::addColumn<QVariantMap>("campos");
    QTest::addColumn<bool>("selecionada");
    const QDate dez(2020, 12, 20), jan(2021, 1, 10), fev(2021, 2, 1);
    QTest::newRow("issued and delivered in the period") << QVariantMap{} << true;
    QTest::newRow("issued on the first day") << QVariantMap{{"DT_EMISSAO", QDate(2021, 1, 1)}, {"DT_ENTREGA", QDate(2021, 1, 1)}} << true;
    QTest::newRow("delivered on the last day") << QVariantMap{{"DT_ENTREGA", QDate(2021, 1, 31)}} << true;
    QTest::newRow("issued before, delivered in") << QVariantMap{{"DT_EMISSAO", dez}, {"DT_ENTREGA", jan}} << true;
    QTest::newRow("issued in, delivered after") << QVariantMap{{"DT_EMISSAO", jan}, {"DT_ENTREGA", fev}} << false;
    QTest::newRow("issued in, delivered before") << QVariantMap{{"DT_EMISSAO", jan}, {"DT_ENTREGA", dez}} << true;
    QTest::newRow("issued and delivered before") << QVariantMap{{"DT_EMISSAO", dez}, {"DT_ENTREGA", dez}} << false;
    QTest::newRow("no delivery date") << QVariantMap{{"DT_ENTREGA", QVariant()}} << false;
    QTest::newRow("status other than N") << QVariantMap{{"STATUS", "C"}} << false;
    QTest::newRow("number 0") << QVariantMap{{"NR_NOTA", 0}} << false;
    for (const char *m : {"01", "1B", "05", "55"})
        QTest::addRow("model %s", m) << QVariantMap{{"COD_MOD_SPED", m}} << true;
    for (const char *m : {"04", "65", ""})
        QTest::addRow("model '%s'", m) << QVariantMap{{"COD_MOD_SPED", m}} << false;
}

void TstCompras::selecao()
{
    QFETCH(QVariantMap, campos);
    QFETCH(bool, selecionada);
    Nota(1, campos);
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    QCOMPARE(Linhas(*run, "REG_C100").size(), selecionada ? 1 : 0);
    QCOMPARE(Linhas(*run, "REG_0150").size(), selecionada ? 1 : 0);
}

void TstCompras::c100Campos()
{
    Nota(7, {{"NR_NOTA", 300}, {"VLRTOT_NOTA", 1234.56}, {"VLRTOT_PROD", 1000.0}, {"VLR_FRETE", 10.0},
             {"VLR_SEGURO", 3.0}, {"VLRENC_FIN", 4.0}, {"BASE_ICMS", 900.0}, {"VLR_ICM", 153.0},
             {"VLRBASE_SUBSTTRIB", 50.0}, {"VLRICM_SUBSTTRIB", 6.0}, {"VLR_IPI", 7.0}, {"VALOR_PIS", 8.0},
             {"VALOR_COFINS", 9.0}, {"DT_EMISSAO", QDate(2021, 1, 5)}, {"DT_ENTREGA", QDate(2021, 1, 8)}});
    Item(7, 1, {{"DESCTO_NOTA", 1.5}, {"VLR_DESC", 2.0}});
    Item(7, 2, {{"VLR_DESC", 0.25}});
    Nota(8, {{"NR_NOTA", 100}, {"COD_FORNECEDOR", 45}}); // earlier number, same supplier
    Nota(9, {{"NR_NOTA", 200}, {"COD_FORNECEDOR", 46}, {"DT_ENTREGA", QDate(2021, 1, 10)}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const auto c100 = Linhas(*run, "REG_C100");
    QCOMPARE(c100.size(), 3);
    QStringList numeros;
    for (const auto &r : c100)
        numeros << r.value("NUM_DOC").toString();
    QCOMPARE(numeros, (QStringList{"100", "200", "300"}));
    const QVariantMap r = c100.at(2);
    const QVariantMap esperado{{"ID", 3}, {"ID_PAI", 0}, {"REG", "C100"}, {"IND_OPER", "0"}, {"IND_EMIT", "1"},
                               {"COD_PART", "F45"}, {"COD_MOD", "55"}, {"COD_SIT", "00"}, {"SER", "1"},
                               {"NUM_DOC", "300"}, {"CHV_NFE", "51210112345678000190550010000000011000000010"},
                               {"DT_DOC", "2021-01-05"}, {"DT_E_S", "2021-01-08"}, {"VL_DOC", 1234.56},
                               {"IND_PGTO", "0"}, {"VL_DESC", 3.75}, {"VL_ABAT_NT", 0.0}, {"VL_MERC", 1000.0},
                               {"IND_FRT", "9"}, {"VL_FRT", 10.0}, {"VL_SEG", 3.0}, {"VL_OUT_DA", 4.0},
                               {"VL_BC_ICMS", 900.0}, {"VL_ICMS", 153.0}, {"VL_BC_ICMS_ST", 50.0},
                               {"VL_ICMS_ST", 6.0}, {"VL_IPI", 7.0}, {"VL_PIS", 8.0}, {"VL_COFINS", 9.0},
                               {"VL_PIS_ST", 0.0}, {"VL_COFINS_ST", 0.0}};
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        if (it.value().typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(r.value(it.key()).toDouble(), it.value().toDouble()), qPrintable(it.key()));
        else
            QVERIFY2(r.value(it.key()).toString() == it.value().toString(), qPrintable(it.key()));
    }
    QVERIFY(r.value("LINHA").isNull());
    QStringList participantes;
    for (const auto &p : Linhas(*run, "REG_0150"))
        participantes << p.value("COD_PART").toString();
    QCOMPARE(participantes, (QStringList{"F45", "F46"}));
}

void TstCompras::serieEFrete_data()
{
    QTest::addColumn<QVariant>("serNota");
    QTest::addColumn<QVariant>("tipoFrete");
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("indFrt");
    QTest::addColumn<double>("vlDoc");
    QTest::newRow("series 1, paid by the issuer") << QVariant("1") << QVariant("0") << "1" << "0" << 1100.0;
    QTest::newRow("digits of A1, paid by the buyer") << QVariant("A1") << QVariant(" 1 ") << "1" << "1" << 1000.0;
    QTest::newRow("letters only, no freight type") << QVariant("AB") << QVariant("") << "1" << "9" << 1100.0;
    QTest::newRow("empty series, null freight type") << QVariant() << QVariant() << "1" << "9" << 1100.0;
    QTest::newRow("series 003") << QVariant("003") << QVariant("2") << "003" << "2" << 1100.0;
}

void TstCompras::serieEFrete()
{
    QFETCH(QVariant, serNota);
    QFETCH(QVariant, tipoFrete);
    QFETCH(QString, serie);
    QFETCH(QString, indFrt);
    QFETCH(double, vlDoc);
    Nota(1, {{"SER_NOTA", serNota}, {"TIPO_FRETE", tipoFrete}, {"VLRTOT_NOTA", 1100.0}, {"VLR_FRETE", 100.0}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const QVariantMap r = Linhas(*run, "REG_C100").value(0);
    QCOMPARE(r.value("SER").toString(), serie);
    QCOMPARE(r.value("IND_FRT").toString(), indFrt);
    QCOMPARE(r.value("VL_DOC").toDouble(), vlDoc);
    QCOMPARE(r.value("VL_FRT").toDouble(), 100.0);
}

void TstCompras::indicadorDePagamento_data()
{
    QTest::addColumn<QList<QDate>>("vencimentos");
    QTest::addColumn<QString>("indicador");
    const QDate emissao(2021, 1, 10);
    QTest::newRow("no installments") << QList<QDate>{} << "0";
    QTest::newRow("due on the issue date") << QList<QDate>{emissao} << "0";
    QTest::newRow("due before") << QList<QDate>{emissao.addDays(-1)} << "0";
    QTest::newRow("due without date") << QList<QDate>{QDate()} << "0";
    QTest::newRow("10, 40 and 70 days") << QList<QDate>{emissao.addDays(10), emissao.addDays(40), emissao.addDays(70)}
                                        << "1";
    QTest::newRow("one of two later") << QList<QDate>{emissao, emissao.addDays(1)} << "1";
}

void TstCompras::indicadorDePagamento()
{
    QFETCH(QList<QDate>, vencimentos);
    QFETCH(QString, indicador);
    Nota(1, {{"LANCTO_CTAPAGAR", 500}});
    Parcelas(500, vencimentos);
    Nota(2, {{"LANCTO_CTAPAGAR", 600}}); // another account's installments are not this invoice's
    Parcelas(600, {QDate(2021, 3, 1)});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    QCOMPARE(Linhas(*run, "REG_C100").value(0).value("IND_PGTO").toString(), indicador);
    QCOMPARE(Linhas(*run, "REG_C100").value(1).value("IND_PGTO").toString(), QStringLiteral("1"));
}

void TstCompras::titulos_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QList<QDate>>("vencimentos");
    QTest::addColumn<int>("parcelas"); // -1: no C140
    const QDate emissao(2021, 1, 10);
    const QList<QDate> tres{emissao.addDays(10), emissao.addDays(40), emissao.addDays(70)};
    QTest::newRow("model 01 on credit") << "01" << tres << 3;
    QTest::newRow("model 01 with one installment due later") << "01" << QList<QDate>{emissao.addDays(30)} << 1;
    QTest::newRow("model 55 on credit") << "55" << tres << -1;
    QTest::newRow("model 1B on credit") << "1B" << tres << -1;
    QTest::newRow("model 01 in cash") << "01" << QList<QDate>{emissao} << -1;
    QTest::newRow("model 01 without installments") << "01" << QList<QDate>{} << -1;
}

void TstCompras::titulos()
{
    QFETCH(QString, modelo);
    QFETCH(QList<QDate>, vencimentos);
    QFETCH(int, parcelas);
    Nota(1, {{"COD_MOD_SPED", modelo}, {"NR_NOTA", 4321}, {"LANCTO_CTAPAGAR", 70}});
    Parcelas(70, vencimentos);
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const auto c140 = Linhas(*run, "REG_C140");
    const auto c141 = Linhas(*run, "REG_C141");
    if (parcelas < 0) {
        QVERIFY(c140.isEmpty());
        QVERIFY(c141.isEmpty());
        return;
    }
    QCOMPARE(c140.size(), 1);
    const QVariantMap t = c140.first();
    QCOMPARE(t.value("ID_PAI").toInt(), 1);
    QCOMPARE(t.value("IND_EMIT").toString(), QStringLiteral("1"));
    QCOMPARE(t.value("IND_TIT").toString(), QStringLiteral("00"));
    QCOMPARE(t.value("DESC_TIT").toString(), QString());
    QCOMPARE(t.value("NUM_TIT").toString(), QStringLiteral("4321"));
    QCOMPARE(t.value("QTD_PARC").toString(), QString::number(parcelas));
    QCOMPARE(t.value("VL_TIT").toDouble(), 100.0 * parcelas);
    QCOMPARE(c141.size(), parcelas);
    for (int i = 0; i < parcelas; ++i) {
        QCOMPARE(c141.at(i).value("ID_PAI").toLongLong(), t.value("ID").toLongLong());
        QCOMPARE(c141.at(i).value("NUM_PARC").toString(), QString::number(i + 1));
        QCOMPARE(c141.at(i).value("DT_VCTO").toDate(), vencimentos.at(i));
        QCOMPARE(c141.at(i).value("VL_PARC").toDouble(), 100.0);
    }
}

void TstCompras::cst_data()
{
    QTest::addColumn<QVariant>("codStrib");
    QTest::addColumn<QString>("cst");
    QTest::addColumn<bool>("erro");
    QTest::newRow("00") << QVariant("00") << "000" << false;
    QTest::newRow("60") << QVariant("60") << "060" << false;
    QTest::newRow("160") << QVariant("160") << "160" << false;
    QTest::newRow("0.60 (digits)") << QVariant("0.60") << "060" << false;
    QTest::newRow("0") << QVariant("0") << "00" << true;
    QTest::newRow("empty") << QVariant("") << "0" << true;
    QTest::newRow("null") << QVariant() << "0" << true;
    QTest::newRow("1000") << QVariant("1000") << "1000" << true;
}

void TstCompras::cst()
{
    QFETCH(QVariant, codStrib);
    QFETCH(QString, cst);
    QFETCH(bool, erro);
    Nota(123);
    Item(123, 4, {{"COD_STRIB", codStrib}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    QCOMPARE(Linhas(*run, "REG_C170").value(0).value("CST_ICMS").toString(), cst);
    const Erros esperado = erro ? Erros{{QStringLiteral("[ERRO C170.10] CST_ICMS:\"%1\" Inválido Compra/Item Nº:00123/04").arg(cst),
                                         QStringLiteral("Cancelar a COMPRA:\"123\" e refazer com ATENÇÃO ao CST")}}
                                : Erros{};
    QCOMPARE(m_retorno.erros, esperado);
}

void TstCompras::cfop_data()
{
    QTest::addColumn<QStringList>("cfops");
    QTest::addColumn<int>("erros");
    QTest::newRow("same first digit") << QStringList{"1102", "1403", "1102"} << 0;
    QTest::newRow("third differs") << QStringList{"1102", "1403", "2102"} << 1;
    QTest::newRow("second differs from the first") << QStringList{"2102", "1102"} << 1;
    QTest::newRow("two differ") << QStringList{"1102", "2102", "2403"} << 2;
    QTest::newRow("empty first, then the second decides") << QStringList{"", "2102", "2403", "1102"} << 1;
    QTest::newRow("empty later") << QStringList{"1102", ""} << 1;
}

void TstCompras::cfop()
{
    QFETCH(QStringList, cfops);
    QFETCH(int, erros);
    Nota(5);
    for (int i = 0; i < cfops.size(); ++i)
        Item(5, i + 1, {{"CFOP", cfops.at(i)}});
    Nota(6); // a new invoice forgets the previous first digit
    Item(6, 1, {{"CFOP", "2102"}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const QPair<QString, QString> entrada{
        QStringLiteral("[ERRO C170.11] O primeiro caracter do CFOP deve ser o mesmo para todos os itens do documento"),
        QStringLiteral("Cancelar a COMPRA:\"5\" e refazer com ATENÇÃO ao CFOP dos intens")};
    Erros esperado;
    for (int i = 0; i < erros; ++i)
        esperado << entrada;
    // the items' own totals differ from the invoice's 100.00 when there are several
    for (const auto &e : std::as_const(m_retorno.erros))
        if (!e.first.startsWith(u"[ERRO C100.12]"))
            QVERIFY(esperado.contains(e));
    QCOMPARE(m_retorno.erros.count(entrada), erros);
    QCOMPARE(Linhas(*run, "REG_C170").value(0).value("CFOP").toString(), TStr::SoNumero(cfops.value(0), 10));
}

void TstCompras::c170Impostos()
{
    Nota(1, {{"BASE_COFINS", 321.0}, {"QUANT_BASE_PIS", 2.5}, {"PERC_PIS_EM_REAIS", 0.1234},
             {"QUANT_BASE_COFINS", 3.5}, {"PERC_COFINS_EM_REAIS", 0.5678}, {"VLRTOT_NOTA", 200.0}});
    Item(1, 1, {{"COD_PRODUTO", 10}, {"QUANTIDADE", 2.5}, {"VLR_TOTAL", 100.0}, {"DESCTO_NOTA", 1.0},
                {"VLR_DESC", 2.0}, {"COD_STRIB", "10"}, {"CFOP", "1.403"}, {"PERC_ICMS", 17.0}, {"BASE_ICMS", 90.0},
                {"VLR_ICMS", 15.3}, {"BASE_SUBSTITUTO", 120.0}, {"PERC_SUBSTITUTO", 18.0},
                {"VLR_SUBSTITUTO", 5.0}, {"CLASS_IPI_COMPRA", "0 "}, {"VLR_IPI", 4.0}, {"PERC_IPI", 4.0},
                {"CLASSIF_PIS", "50"}, {"VALOR_PIS", 1.65}, {"PERC_PIS", 1.65}, {"CLASSIF_COFINS", "50"},
                {"PERC_COFINS", 7.6}, {"VALOR_COFINS", 7.6}});
    Item(1, 2, {{"COD_PRODUTO", 11}, {"VLR_TOTAL", 100.0}, {"VLR_IPI", 0.0}, {"PERC_IPI", 10.0},
                {"VALOR_PIS", 0.0}, {"PERC_PIS", 1.65}, {"CLASSIF_COFINS", " 7"}});
    Item(1, 3, {{"COD_PRODUTO", 10}, {"VLR_IPI", -1.0}, {"PERC_IPI", 10.0}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const auto c170 = Linhas(*run, "REG_C170");
    QCOMPARE(c170.size(), 3);
    const QVariantMap a = c170.at(0), b = c170.at(1), c = c170.at(2);
    QCOMPARE(a.value("ID_PAI").toInt(), 1);
    QCOMPARE(a.value("NUM_ITEM").toString(), QStringLiteral("1"));
    QCOMPARE(a.value("COD_ITEM").toString(), QStringLiteral("10"));
    QCOMPARE(a.value("DESCR_COMPL").toString(), QString());
    QCOMPARE(a.value("QTD").toDouble(), 2.5);
    QCOMPARE(a.value("UNID").toString(), QStringLiteral("1"));
    QCOMPARE(a.value("VL_ITEM").toDouble(), 100.0);
    QCOMPARE(a.value("VL_DESC").toDouble(), 3.0);
    QCOMPARE(a.value("IND_MOV").toString(), QStringLiteral("0"));
    QCOMPARE(a.value("CST_ICMS").toString(), QStringLiteral("010"));
    QCOMPARE(a.value("CFOP").toString(), QStringLiteral("1403"));
    QCOMPARE(a.value("VL_BC_ICMS").toDouble(), 90.0);
    QCOMPARE(a.value("ALIQ_ICMS").toDouble(), 17.0);
    QCOMPARE(a.value("VL_ICMS").toDouble(), 15.3);
    QCOMPARE(a.value("VL_BC_ICMS_ST").toDouble(), 120.0);
    QCOMPARE(a.value("ALIQ_ST").toDouble(), 18.0);
    QCOMPARE(a.value("VL_ICMS_ST").toDouble(), 5.0);
    QCOMPARE(a.value("IND_APUR").toString(), QStringLiteral("0"));
    QCOMPARE(a.value("CST_IPI").toString(), QStringLiteral("0 "));
    QCOMPARE(a.value("VL_BC_IPI").toDouble(), 100.0);
    QCOMPARE(a.value("ALIQ_IPI").toDouble(), 4.0);
    QCOMPARE(a.value("VL_IPI").toDouble(), 4.0);
    QCOMPARE(a.value("CST_PIS").toString(), QStringLiteral("50"));
    QCOMPARE(a.value("VL_BC_PIS").toDouble(), 100.0);
    QCOMPARE(a.value("ALIQ_PIS_PERC").toDouble(), 1.65);
    QCOMPARE(a.value("QUANT_BC_PIS").toDouble(), 2.5);
    QCOMPARE(a.value("ALIQ_PIS_REAIS").toDouble(), 0.1234);
    QCOMPARE(a.value("VL_PIS").toDouble(), 1.65);
    QCOMPARE(a.value("CST_COFINS").toString(), QStringLiteral("50"));
    QCOMPARE(a.value("VL_BC_COFINS").toDouble(), 321.0);
    QCOMPARE(a.value("ALIQ_COFINS_PERC").toDouble(), 7.6);
    QCOMPARE(a.value("QUANT_BC_COFINS").toDouble(), 3.5);
    QCOMPARE(a.value("ALIQ_COFINS_REAIS").toDouble(), 0.5678);
    QCOMPARE(a.value("VL_COFINS").toDouble(), 7.6);
    QCOMPARE(a.value("COD_CTA").toString(), QString());
    // a service; no IPI; no PIS but its rate kept; the invoice's COFINS base on every item
    QCOMPARE(b.value("COD_ITEM").toString(), QStringLiteral("11"));
    QCOMPARE(b.value("UNID").toString(), QStringLiteral("2"));
    QCOMPARE(b.value("IND_MOV").toString(), QStringLiteral("1"));
    QCOMPARE(b.value("VL_BC_IPI").toDouble(), 0.0);
    QCOMPARE(b.value("ALIQ_IPI").toDouble(), 0.0);
    QCOMPARE(b.value("VL_BC_PIS").toDouble(), 0.0);
    QCOMPARE(b.value("ALIQ_PIS_PERC").toDouble(), 1.65);
    QCOMPARE(b.value("CST_COFINS").toString(), QStringLiteral("7"));
    QCOMPARE(b.value("VL_BC_COFINS").toDouble(), 321.0);
    QCOMPARE(c.value("VL_BC_IPI").toDouble(), 0.0);
    QCOMPARE(c.value("ALIQ_IPI").toDouble(), 0.0);
    QCOMPARE(c.value("VL_IPI").toDouble(), 0.0);
    QCOMPARE(c.value("UNID").toString(), QStringLiteral("1"));
    QStringList produtos;
    for (const auto &p : Linhas(*run, "REG_0200"))
        produtos << p.value("COD_ITEM").toString() + u'/' + p.value("UNID_INV").toString();
    QCOMPARE(produtos, (QStringList{"10/1", "11/2"}));
}

void TstCompras::total_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("itens"); // operation values
    QTest::addColumn<QString>("erro");        // "" for none
    QTest::newRow("equal") << 100.0 << QList<double>{60.0, 40.0} << "";
    QTest::newRow("one cent more") << 100.0 << QList<double>{100.01} << "";
    QTest::newRow("one cent less") << 100.01 << QList<double>{50.0, 50.0} << "";
    QTest::newRow("1,000.00 against 1,000.01") << 1000.0 << QList<double>{1000.01} << "";
    QTest::newRow("1,000.00 against 1,000.02") << 1000.0 << QList<double>{1000.02}
                                               << "\"1.000,00\" diferente da SOMA DOS ITENS:\"1.000,02\"";
    QTest::newRow("millions") << 1234567.5 << QList<double>{1.0}
                              << "\"1.234.567,50\" diferente da SOMA DOS ITENS:\"1,00\"";
    QTest::newRow("no items, total zero") << 0.0 << QList<double>{} << "";
    QTest::newRow("no items") << 5.0 << QList<double>{} << "\"5,00\" diferente da SOMA DOS ITENS:\"0,00\"";
}

void TstCompras::total()
{
    QFETCH(double, total);
    QFETCH(QList<double>, itens);
    QFETCH(QString, erro);
    Nota(9, {{"VLRTOT_NOTA", total}});
    for (int i = 0; i < itens.size(); ++i)
        Item(9, i + 1, {{"VLR_TOTPRODUTO", itens.at(i)}, {"COD_STRIB", i % 2 ? "60" : "00"}});
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    const Erros esperado = erro.isEmpty()
                               ? Erros{}
                               : Erros{{QStringLiteral("[ERRO C100.12] VALOR TOTAL DA NOTA:") + erro,
                                        QStringLiteral("Cancelar a COMPRA:\"9\" e refazer com ATENÇÃO ao VALOR TOTAL "
                                                       "DA NOTA e a SOMA DOS ITENS")}};
    QCOMPARE(m_retorno.erros, esperado);
}

void TstCompras::lotes_data()
{
    QTest::addColumn<bool>("medicamentos");
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<int>("c173"); // rows for two items: one with a lot, one with a blank lot
    QTest::newRow("option, model 55") << true << "55" << 1;
    QTest::newRow("option, model 01") << true << "01" << 1;
    QTest::newRow("option, model 1B") << true << "1B" << 0;
    QTest::newRow("option, model 05") << true << "05" << 0;
    QTest::newRow("no option, model 55") << false << "55" << 0;
}

void TstCompras::lotes()
{
    QFETCH(bool, medicamentos);
    QFETCH(QString, modelo);
    QFETCH(int, c173);
    Nota(1, {{"COD_MOD_SPED", modelo}, {"VLRTOT_NOTA", 200.0}});
    Item(1, 1, {{"COD_PRODUTO", 11}, {"QUANTIDADE", 3.0}}); // blank lot
    Item(1, 2, {{"COD_PRODUTO", 10}, {"QUANTIDADE", 2.0}});
    auto run = Run(medicamentos);
    run->Compras().GravaREG_C100_COMPRA();
    const auto l = Linhas(*run, "REG_C173");
    QCOMPARE(l.size(), c173);
    if (!c173)
        return;
    const QVariantMap r = l.first();
    QCOMPARE(r.value("ID_PAI").toLongLong(), Linhas(*run, "REG_C170").at(1).value("ID").toLongLong());
    QCOMPARE(r.value("REG").toString(), QStringLiteral("C173"));
    QCOMPARE(r.value("LOTE_MED").toString(), QStringLiteral("L123"));
    QCOMPARE(r.value("QTD_ITEM").toDouble(), 2.0);
    QCOMPARE(r.value("DT_FAB").toDate(), QDate(2020, 5, 1));
    QCOMPARE(r.value("DT_VAL").toDate(), QDate(2022, 5, 1));
    QCOMPARE(r.value("IND_MED").toString(), QStringLiteral("0"));
    QCOMPARE(r.value("TP_PROD").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("VL_TAB_MAX").toDouble(), 12.5);
}

// Groups per CST as written, CFOP and rate (null is 0), ascending; the base
// reduction only for tax codes 20 and 70.
void TstCompras::c190Grupos()
{
    Nota(1, {{"VLRTOT_NOTA", 0.0}});
    auto item = [&](int seq, const QVariant &cst, const char *cfop, const QVariant &aliq, double vprod,
                    double predbc = 0, const QVariantMap &extra = {}) {
        QVariantMap c{{"COD_STRIB", cst}, {"CFOP", cfop}, {"PERC_ICMS", aliq}, {"VLR_TOTPRODUTO", vprod},
                      {"QUANTIDADE", 2.0}, {"VLR_UNITARIO", vprod / 2}, {"PREDBC", predbc}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            c[it.key()] = it.value();
        Item(1, seq, c);
    };
    item(1, "20", "1102", 12.0, 100.0, 10.0, {{"BASE_ICMS", 90.0}, {"VLR_ICMS", 10.8}, {"FRETE_NOTA", 10.0}});
    item(2, "020", "1102", 12.0, 50.0, 10.0, {{"DESCTO_NOTA", 5.0}, {"VLR_DESC", 5.0}});
    item(3, "00", "1102", 17.0, 30.0, 50.0, {{"VLR_IPI", 3.0}, {"VLR_SUBSTITUTO", 2.0}, {"BASE_SUBSTITUTO", 20.0},
                                             {"SEGURO_NOTA", 1.0}, {"ENCARGOS_NOTA", 1.0}});
    item(4, "0", "1102", 17.0, 1.0);
    item(5, "170", "1403", QVariant(), 40.0, 25.0);
    item(6, "60", "1403", 0.0, 8.0);
    item(7, "60", "1403", QVariant(), 2.0);
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    QStringList grupos;
    for (const auto &r : Linhas(*run, "REG_C190")) {
        QCOMPARE(r.value("ID_PAI").toInt(), 1);
        QCOMPARE(r.value("COD_OBS").toString(), QString());
        grupos << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(r.value("CST_ICMS").toString(), r.value("CFOP").toString())
                      .arg(r.value("ALIQ_ICMS").toDouble())
                      .arg(r.value("VL_OPR").toDouble())
                      .arg(r.value("VL_BC_ICMS").toDouble())
                      .arg(r.value("VL_ICMS").toDouble())
                      .arg(r.value("VL_ICMS_ST").toDouble())
                      .arg(r.value("VL_RED_BC").toDouble())
                      .arg(r.value("VL_IPI").toDouble());
    }
    // 20+020: (100+10) + (50-10) = 150; reduction (110 + 40) * 10% = 15
    // 00+0: 30+1+1+2+3 + 1 = 38, no reduction although PREDBC is set
    // 170: 40, reduction 10; 60: 8 + 2 at rate 0
    QCOMPARE(grupos, (QStringList{"000|1102|17|38|0|0|2|0|3", "020|1102|12|150|90|10.8|0|15|0",
                                  "060|1403|0|10|0|0|0|0|0", "170|1403|0|40|0|0|0|10|0"}));
    QCOMPARE(m_retorno.erros.size(), 2); // C170.10 for "0", C100.12 (total 0)
}

void TstCompras::semFilhos_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("chave");
    QTest::newRow("cancelled") << "02" << "51210112345678000190550010000000011000000010";
    QTest::newRow("denied") << "04" << "51210112345678000190550010000000011000000010";
    QTest::newRow("voided") << "05" << "";
}

void TstCompras::semFilhos()
{
    QFETCH(QString, situacao);
    QFETCH(QString, chave);
    Nota(1, {{"COD_SIT_SPED", situacao}, {"COD_MOD_SPED", "01"}, {"VLRTOT_NOTA", 999.0}, {"COD_FORNECEDOR", 99}});
    Item(1, 1, {{"COD_STRIB", "0"}, {"COD_PRODUTO", 77}});
    Item(1, 2, {{"CFOP", "2102"}});
    Parcelas(1, {QDate(2021, 3, 1)});
    Nota(2); // the next invoice is whole
    Item(2, 1);
    auto run = Run(true);
    run->Compras().GravaREG_C100_COMPRA();
    const auto c100 = Linhas(*run, "REG_C100");
    QCOMPARE(c100.size(), 2);
    const QVariantMap r = c100.first();
    QCOMPARE(r.value("COD_SIT").toString(), situacao);
    QCOMPARE(r.value("COD_MOD").toString(), QStringLiteral("01"));
    QCOMPARE(r.value("NUM_DOC").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("SER").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("IND_OPER").toString(), QStringLiteral("0"));
    QCOMPARE(r.value("IND_EMIT").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("CHV_NFE").toString(), chave);
    for (const char *vazia : {"COD_PART", "DT_DOC", "VL_DOC", "IND_PGTO"})
        QVERIFY2(r.value(vazia).isNull(), vazia);
    for (const char *t : {"REG_C140", "REG_C170", "REG_C190"})
        for (const auto &filho : Linhas(*run, QLatin1String(t)))
            QVERIFY2(filho.value("ID_PAI").toInt() == 2, t);
    QVERIFY(Linhas(*run, "REG_C141").isEmpty());
    QCOMPARE(Linhas(*run, "REG_C170").size(), 1);
    QCOMPARE(Linhas(*run, "REG_C173").size(), 1);
    QCOMPARE(Linhas(*run, "REG_C190").size(), 1);
    QCOMPARE(Linhas(*run, "REG_0150").size(), 1);
    QCOMPARE(Linhas(*run, "REG_0200").size(), 1);
    QCOMPARE(m_retorno.erros, Erros{});
}

// Registration entries and the purchase checks come in the order the run
// meets them.
void TstCompras::ordemDosErros()
{
    Nota(1, {{"COD_FORNECEDOR", 99}, {"VLRTOT_NOTA", 50.0}});
    Item(1, 1, {{"COD_STRIB", "1"}, {"COD_PRODUTO", 77}});
    Item(1, 2, {{"CFOP", "5102"}});
    Nota(2, {{"NR_NOTA", 2}});
    Item(2, 1);
    auto run = Run();
    run->Compras().GravaREG_C100_COMPRA();
    QStringList codigos;
    for (const auto &e : std::as_const(m_retorno.erros))
        codigos << e.first.section(u']', 0, 0);
    QCOMPARE(codigos, (QStringList{"[ERRO 0150.000F", "[ERRO C170.10", "[ERRO 0200.000", "[ERRO C170.11",
                                   "[ERRO C100.12"}));
    QCOMPARE(m_retorno.erros.at(1).first, QStringLiteral("[ERRO C170.10] CST_ICMS:\"01\" Inválido Compra/Item Nº:00001/01"));
    QCOMPARE(m_retorno.erros.at(4).first,
             QStringLiteral("[ERRO C100.12] VALOR TOTAL DA NOTA:\"50,00\" diferente da SOMA DOS ITENS:\"200,00\""));
    QCOMPARE(m_retorno.log.first(), QStringLiteral("- entrou GravaREG_C100_COMPRA"));
    QCOMPARE(run->Contexto().Reg(), QStringLiteral("C190"));
}

void TstCompras::origem()
{
    m_erp->Insere("ACADPROD", {QVariantMap{{"CODIGO", 20}, {"NOME", "SEM ORIGEM"}},
                               QVariantMap{{"CODIGO", 21}, {"NOME", "ORIGEM BRANCA"}, {"ORIGEM_MERCADORIA", " "}},
                               QVariantMap{{"CODIGO", 22}, {"NOME", "IMPORTADO"}, {"ORIGEM_MERCADORIA", "1"}}});
    auto run = Run(); // a period without purchases
    run->Compras().GravaREG_C100_COMPRA();
    // committed at once: another connection sees it while the run goes on
    auto origem = [&](int codigo) {
        return m_erp->Valor(QStringLiteral("SELECT ORIGEM_MERCADORIA FROM ACADPROD WHERE CODIGO=%1").arg(codigo)).toString();
    };
    QCOMPARE(origem(20), QStringLiteral("0"));
    QCOMPARE(origem(21), QStringLiteral("0"));
    QCOMPARE(origem(22), QStringLiteral("1"));
    QCOMPARE(origem(10), QStringLiteral("0"));
    QVERIFY(Linhas(*run, "REG_C100").isEmpty());
}

void TstCompras::origemFalhaTerminaRun()
{
    m_erp->Executa("CREATE EXCEPTION E_ORIGEM 'origem bloqueada'");
    m_erp->Executa("CREATE TRIGGER T_ORIGEM FOR ACADPROD BEFORE UPDATE AS BEGIN EXCEPTION E_ORIGEM; END");
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", 20}, {"NOME", "SEM ORIGEM"}});
    Nota(1);
    // The run fills the origins before it reads anything, so that its reads
    // see them: a failed fill ends it there.
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2021";
    op.DataFinal = "31/01/2021";
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    TGeracaoSped run(op, m_retorno);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY2(r.mensagem.contains("origem bloqueada"), qPrintable(r.mensagem));
    QVERIFY(!m_retorno.log.contains("- entrou GravaREG_C100_COMPRA"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
}

// The statements a run executes do not grow with the invoices.
void TstCompras::leiturasConstantes()
{
    auto execucoes = [&](int notas) {
        m_erp->Executa("DELETE FROM COMPRAS");
        m_erp->Executa("DELETE FROM COMPITEM");
        m_erp->Executa("DELETE FROM PARCPAGA");
        for (int n = 1; n <= notas; ++n) {
            Nota(n, {{"COD_MOD_SPED", "01"}, {"COD_FORNECEDOR", n % 2 ? 45 : 46}, {"VLRTOT_NOTA", 200.0}});
            Item(n, 1, {{"COD_PRODUTO", 10}});
            Item(n, 2, {{"COD_PRODUTO", n % 2 ? 11 : 12 + n}});
            Parcelas(n, {QDate(2021, 2, 1), QDate(2021, 3, 1)});
        }
        auto run = Run(true);
        const qint64 antes = run->Contexto().ExecucoesErp();
        run->Compras().GravaREG_C100_COMPRA();
        [&] { QCOMPARE(Linhas(*run, "REG_C170").size(), 2 * notas); }();
        return run->Contexto().ExecucoesErp() - antes;
    };
    const qint64 uma = execucoes(1);
    QCOMPARE(execucoes(12), uma);
}

void TstCompras::arquivoPorLeiaute_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("camposC170");
    QTest::addColumn<int>("campos0200");
    QTest::newRow("010 (2016)") << 2016 << 37 << 12;
    QTest::newRow("012 (2018)") << 2018 << 37 << 13;
    QTest::newRow("013 (2019)") << 2019 << 38 << 13;
    QTest::newRow("018 (2024)") << 2024 << 38 << 13;
    QTest::newRow("020 (2026)") << 2026 << 38 << 13;
    QTest::newRow("021 (2027)") << 2027 << 38 << 13;
}

// A whole month with one purchase: its lines as the file gets them, per
// layout generation.
void TstCompras::arquivoPorLeiaute()
{
    QFETCH(int, ano);
    QFETCH(int, camposC170);
    QFETCH(int, campos0200);
    const QDate dia(ano, 1, 10);
    Nota(1, {{"COD_MOD_SPED", "01"}, {"DT_EMISSAO", dia}, {"DT_ENTREGA", dia}, {"VLRTOT_NOTA", 117.0},
             {"VLRTOT_PROD", 100.0}, {"BASE_ICMS", 100.0}, {"VLR_ICM", 17.0}, {"CHAVE_NFE", QVariant()}});
    Item(1, 1, {{"BASE_ICMS", 100.0}, {"VLR_ICMS", 17.0}, {"VLR_IPI", 17.0}, {"PERC_IPI", 17.0},
                {"CLASS_IPI_COMPRA", "49"}, {"CLASSIF_PIS", "70"}, {"CLASSIF_COFINS", "70"}});
    Parcelas(1, {dia.addDays(30)}, 117.0);
    TOpcoesGeracao op;
    op.DataInicial = QStringLiteral("01/01/%1").arg(ano);
    op.DataFinal = QStringLiteral("31/01/%1").arg(ano);
    op.Medicamentos = true;
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    TGeracaoSped run(op, m_retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    const QStringList l = LinhasArquivo(r.arquivo);
    QCOMPARE(ConfereBloco9(l), QString());
    const QString data = dia.toString("ddMMyyyy");
    const QString venc = dia.addDays(30).toString("ddMMyyyy");
    QStringList compra;
    for (const QString &x : l)
        if (x.startsWith("|C1"))
            compra << x;
    QString c170 = QStringLiteral("|C170|1|10||1,00000|1|100,00|0,00|0|000|1102||100,00|17,00|17,00|0,00|0,00|0,00|0|49||"
                                  "100,00|17,00|17,00|70|0,00|0,00|0,000|0,0000|0,00|70|0,00|0,00|0,000|0,0000|0,00||");
    if (camposC170 == 38)
        c170 += QStringLiteral("0,00|");
    QCOMPARE(compra, (QStringList{
                         QStringLiteral("|C100|0|1|F45|01|00|1|1||%1|%1|117,00|1|0,00|0,00|100,00|9|0,00|0,00|0,00|"
                                        "100,00|17,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|").arg(data),
                         QStringLiteral("|C140|1|00||1|1|117,00|"),
                         QStringLiteral("|C141|1|%1|117,00|").arg(venc),
                         c170,
                         QStringLiteral("|C173|L123|1,000|01052020|01052022|0|1|12,50|"),
                         QStringLiteral("|C190|000|1102|17,00|117,00|100,00|17,00|0,00|0,00|0,00|17,00||")}));
    QCOMPARE(c170.count(u'|') - 1, camposC170);
    for (const QString &x : l)
        if (x.startsWith("|0200|"))
            QCOMPARE(x.count(u'|') - 1, campos0200);
    QVERIFY(l.contains("|0190|1|CX|"));
    QVERIFY(l.contains(QStringLiteral("|9900|C170|1|")));
    const QString versao = Leiaute::CodigoVersao(dia, dia);
    QVERIFY2(l.value(0).startsWith("|0000|" + versao + "|0|"), qPrintable(l.value(0)));
}

// A supplier with an alphanumeric CNPJ (issued since July 2026): its letters
// reach the 0150 line in upper case, without punctuation, and its NF-e key as
// it is; nothing is reported.
void TstCompras::fornecedorCnpjAlfanumerico()
{
    m_erp->Executa("UPDATE ACADFORN SET CGC = '12.abc.345/01DE-35' WHERE CODIGO = 45");
    const QString chave = QStringLiteral("51260112ABC34501DE35550010000000011000000012");
    const QDate dia(2026, 8, 10);
    Nota(1, {{"DT_EMISSAO", dia}, {"DT_ENTREGA", dia}, {"CHAVE_NFE", chave}});
    Item(1, 1);
    Parcelas(1, {dia.addDays(30)});
    TOpcoesGeracao op;
    op.DataInicial = QStringLiteral("01/08/2026");
    op.DataFinal = QStringLiteral("31/08/2026");
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    TGeracaoSped run(op, m_retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    for (const auto &e : m_retorno.erros)
        QVERIFY2(!e.first.contains("CNPJ"), qPrintable(e.first));
    const QStringList l = LinhasArquivo(r.arquivo);
    bool participante = false;
    bool documento = false;
    for (const QString &x : l) {
        participante = participante || x.startsWith("|0150|F45|FORNECEDOR|01058|12ABC34501DE35||");
        documento = documento || (x.startsWith("|C100|0|1|F45|55|00|") && x.contains("|" + chave + "|"));
    }
    QVERIFY2(participante && documento, qPrintable(l.join(u'\n')));
}

QTEST_GUILESS_MAIN(TstCompras)
#include "tst_compras.moc"
