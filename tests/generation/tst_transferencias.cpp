#include "Arquivos.h"
#include "RunFamilia.h"
#include "Bloco9.h"
#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "validation/TValidadorSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

// Incoming transfers from the company's other stores: C100, C170, C173 and
// C190 rows, from a real test ERP.
class TstTransferencias : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selecao_data();
    void selecao();
    void ordemDasLojas();
    void documentoDeEntrada();
    void serieEFrete_data();
    void serieEFrete();
    void itens();
    void cstComposto_data();
    void cstComposto();
    void c190PorCstComposto();
    void lotes_data();
    void lotes();
    void transferenciaSemItens();
    void execucoesNaoCrescem();
    void arquivoCompleto_data();
    void arquivoCompleto();

private:
    void Transferencia(int codigo, int loja, const QVariantMap &campos = {});
    void Item(int transf, int seq, int produto, const QVariantMap &campos = {});
    void Produto(int codigo, const QVariantMap &campos = {});
    std::unique_ptr<TGeracaoSped> Run(bool medicamentos = false);
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);
    QStringList Coluna(TGeracaoSped &run, const QString &tabela, const char *coluna);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

void TstTransferencias::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA UM"}, {"CGC", "12345678000190"},
                                          {"UF", "MT"}, {"INSCRICAO", "131234567"}, {"FONE", "6533214567"},
                                          {"ENDERECO", "RUA A"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "JOSE CONTADOR"},
                                            {"CPF_CONTADOR", "12345678909"}, {"CRC_CONTADOR", "MT001234"},
                                            {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    for (int loja : {1, 2, 3})
        m_erp->Insere("ACADFILIAL", QVariantMap{{"CODIGO", loja}, {"RAZAO_SOCIAL", QStringLiteral("LOJA %1").arg(loja)},
                                                {"CGC", "12345678000270"}, {"ENDERECO", "RUA E"}, {"COD_CIDADE", 1}});
}

void TstTransferencias::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstTransferencias::Transferencia(int codigo, int loja, const QVariantMap &campos)
{
    QVariantMap l{{"CODIGO", codigo}, {"LOJA", loja}, {"NRO_NOTA", 1000 + codigo}, {"SERIE_NOTA", "1"},
                  {"CHAVE_NFE", QStringLiteral("5124%1").arg(codigo, 40, 10, QChar(u'0'))},
                  {"DT_DOC", QDate(2024, 1, 2)}, {"DT_EMISSAO", QDate(2024, 1, 15)}, {"TIPO_FRETE", QVariant()},
                  {"VLRTOT_NOTA", 35.0}, {"VLRTOT_PROD", 34.0}, {"STATUS_CANCELADA", QVariant()}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        l[it.key()] = it.value();
    m_erp->Insere("TRFENTRA", l);
}

void TstTransferencias::Item(int transf, int seq, int produto, const QVariantMap &campos)
{
    QVariantMap l{{"CODIGO_TRANSF", transf}, {"SEQ_PRODUTO", seq}, {"COD_PRODUTO", produto}, {"QUANTIDADE", 2.0},
                  {"VLR_UNITARIO", 10.0}, {"VLR_TOTAL", 20.0}, {"COD_STRIB", "00"}, {"CFOP", "1152"}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        l[it.key()] = it.value();
    m_erp->Insere("TRFENTRAITEM", l);
}

void TstTransferencias::Produto(int codigo, const QVariantMap &campos)
{
    QVariantMap l{{"CODIGO", codigo}, {"NOME", QStringLiteral("PRODUTO %1").arg(codigo)}, {"UNIDADE", "UN"},
                  {"TIPO_PRODUTO", "P"}, {"ORIGEM_MERCADORIA", "0"}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        l[it.key()] = it.value();
    m_erp->Insere("ACADPROD", l);
}

std::unique_ptr<TGeracaoSped> TstTransferencias::Run(bool medicamentos)
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.Medicamentos = medicamentos;
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    return AbreRunFamilia(op, m_retorno);
}

QList<QVariantMap> TstTransferencias::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}

QStringList TstTransferencias::Coluna(TGeracaoSped &run, const QString &tabela, const char *coluna)
{
    return ColunaDoRun(run, tabela, coluna);
}

void TstTransferencias::selecao_data()
{
    QTest::addColumn<QVariantMap>("campos");
    QTest::addColumn<bool>("tomada");
    QTest::newRow("null status") << QVariantMap{} << true;
    QTest::newRow("status N") << QVariantMap{{"STATUS_CANCELADA", "N"}} << true;
    QTest::newRow("cancelled") << QVariantMap{{"STATUS_CANCELADA", "C"}} << false;
    QTest::newRow("number 0") << QVariantMap{{"NRO_NOTA", 0}} << false;
    QTest::newRow("no number") << QVariantMap{{"NRO_NOTA", QVariant()}} << false;
    QTest::newRow("first day") << QVariantMap{{"DT_EMISSAO", QDate(2024, 1, 1)}} << true;
    QTest::newRow("last day") << QVariantMap{{"DT_EMISSAO", QDate(2024, 1, 31)}} << true;
    QTest::newRow("day before, received in the period")
        << QVariantMap{{"DT_EMISSAO", QDate(2023, 12, 31)}, {"DT_DOC", QDate(2024, 1, 5)}} << false;
    QTest::newRow("day after") << QVariantMap{{"DT_EMISSAO", QDate(2024, 2, 1)}} << false;
    QTest::newRow("no issue date") << QVariantMap{{"DT_EMISSAO", QVariant()}} << false;
}

void TstTransferencias::selecao()
{
    QFETCH(QVariantMap, campos);
    QFETCH(bool, tomada);
    Produto(10);
    Transferencia(7, 2, campos);
    Item(7, 1, 10);
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QCOMPARE(Linhas(*run, "REG_C100").size(), tomada ? 1 : 0);
    QCOMPARE(Linhas(*run, "REG_C170").size(), tomada ? 1 : 0);
    QCOMPARE(Linhas(*run, "REG_0150").size(), tomada ? 1 : 0);
    QCOMPARE(Linhas(*run, "REG_0200").size(), tomada ? 1 : 0);
    QVERIFY(m_retorno.erros.isEmpty());
}

// Stores in ascending order, then transfers by code; each store registered
// once, a store the ERP lacks reported at each of its transfers.
void TstTransferencias::ordemDasLojas()
{
    Produto(10);
    Transferencia(5, 3, {{"DT_EMISSAO", QDate(2024, 1, 2)}});
    Transferencia(9, 1, {{"DT_EMISSAO", QDate(2024, 1, 20)}});
    Transferencia(4, 3, {{"DT_EMISSAO", QDate(2024, 1, 25)}});
    Transferencia(6, 1, {{"DT_EMISSAO", QDate(2024, 1, 28)}});
    Transferencia(8, 9);
    for (int t : {4, 5, 6, 8, 9})
        Item(t, 1, 10, {{"QUANTIDADE", double(t)}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QCOMPARE(Coluna(*run, "REG_C100", "NUM_DOC"), (QStringList{"1006", "1009", "1004", "1005", "1008"}));
    QCOMPARE(Coluna(*run, "REG_C100", "COD_PART"), (QStringList{"E1", "E1", "E3", "E3", "E9"}));
    QCOMPARE(Coluna(*run, "REG_0150", "COD_PART"), (QStringList{"E1", "E3"}));
    // each item under its own transfer
    QStringList qtds;
    const auto c100 = Linhas(*run, "REG_C100");
    for (const auto &i : Linhas(*run, "REG_C170"))
        qtds << c100.value(i.value("ID_PAI").toInt() - 1).value("NUM_DOC").toString() + u'='
                    + QString::number(i.value("QTD").toDouble());
    QCOMPARE(qtds, (QStringList{"1006=6", "1009=9", "1004=4", "1005=5", "1008=8"}));
    QCOMPARE(m_retorno.erros, (QList<QPair<QString, QString>>{
                                  {QString::fromUtf8("[ERRO 0150.000E] Filial Não Encontrada (Cód= E9)"),
                                   QString::fromUtf8("Incluir no Cadastro de Filiais (ou corrigir no documento do "
                                                     "período que a usa) o CODIGO:\"E9\"")}}));
}

void TstTransferencias::documentoDeEntrada()
{
    Transferencia(7, 2, {{"VLRTOT_NOTA", 110.5}, {"VLRTOT_PROD", 100.25}, {"DT_DOC", QDate(2024, 1, 3)},
                         {"CHAVE_NFE", "51240112345678000270550010000010071000000070"}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    const auto c100 = Linhas(*run, "REG_C100");
    QCOMPARE(c100.size(), 1);
    const QVariantMap r = c100.first();
    QCOMPARE(r.value("ID").toInt(), 1);
    QCOMPARE(r.value("ID_PAI").toInt(), 0);
    QCOMPARE(r.value("REG").toString(), QStringLiteral("C100"));
    const QMap<QString, QString> textos{{"IND_OPER", "0"},     {"IND_EMIT", "1"}, {"COD_PART", "E2"},
                                        {"COD_MOD", "55"},     {"COD_SIT", "00"}, {"SER", "1"},
                                        {"NUM_DOC", "1007"},   {"IND_PGTO", "2"}, {"IND_FRT", "9"},
                                        {"DT_DOC", "2024-01-15"}, {"DT_E_S", "2024-01-15"},
                                        {"CHV_NFE", "51240112345678000270550010000010071000000070"}};
    for (auto it = textos.cbegin(); it != textos.cend(); ++it)
        QCOMPARE(r.value(it.key()).toString(), it.value());
    QCOMPARE(r.value("VL_DOC").toDouble(), 110.5);
    QCOMPARE(r.value("VL_MERC").toDouble(), 100.25);
    for (const char *zero : {"VL_DESC", "VL_ABAT_NT", "VL_FRT", "VL_SEG", "VL_OUT_DA", "VL_BC_ICMS", "VL_ICMS",
                             "VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_IPI", "VL_PIS", "VL_COFINS", "VL_PIS_ST",
                             "VL_COFINS_ST"}) {
        QVERIFY2(!r.value(zero).isNull(), zero);
        QVERIFY2(r.value(zero).toDouble() == 0.0, zero);
    }
}

void TstTransferencias::serieEFrete_data()
{
    QTest::addColumn<QVariant>("serie");
    QTest::addColumn<QVariant>("frete");
    QTest::addColumn<QString>("ser");
    QTest::addColumn<QString>("indFrt");
    QTest::newRow("digits") << QVariant("2") << QVariant("1") << "2" << "1";
    QTest::newRow("letter after digit") << QVariant("1A") << QVariant("0") << "1" << "0";
    QTest::newRow("letters only") << QVariant("ABC") << QVariant("CIF") << "1" << "9";
    QTest::newRow("null") << QVariant() << QVariant() << "1" << "9";
    QTest::newRow("blank") << QVariant("  ") << QVariant(" ") << "1" << "9";
}

void TstTransferencias::serieEFrete()
{
    QFETCH(QVariant, serie);
    QFETCH(QVariant, frete);
    QFETCH(QString, ser);
    QFETCH(QString, indFrt);
    Transferencia(7, 2, {{"SERIE_NOTA", serie}, {"TIPO_FRETE", frete}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QCOMPARE(Coluna(*run, "REG_C100", "SER"), QStringList{ser});
    QCOMPARE(Coluna(*run, "REG_C100", "IND_FRT"), QStringList{indFrt});
}

void TstTransferencias::itens()
{
    Produto(10, {{"UNIDADE", "cx"}, {"TIPO_PRODUTO", "S"}});
    Produto(11, {{"UNIDADE", "UN"}, {"TIPO_PRODUTO", "s"}});
    Transferencia(7, 2);
    Item(7, 2, 11, {{"QUANTIDADE", 1.5}, {"VLR_TOTAL", 7.5}, {"CFOP", "1.409"}});
    Item(7, 1, 10, {{"QUANTIDADE", 3.0}, {"VLR_TOTAL", 12.34}, {"COD_STRIB", "060"}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    const auto c170 = Linhas(*run, "REG_C170");
    QCOMPARE(c170.size(), 2);
    const QVariantMap a = c170.at(0);
    const QVariantMap b = c170.at(1);
    QCOMPARE(a.value("ID_PAI").toInt(), 1);
    QCOMPARE(a.value("NUM_ITEM").toString(), QStringLiteral("1"));
    QCOMPARE(a.value("COD_ITEM").toString(), QStringLiteral("10"));
    QCOMPARE(a.value("QTD").toDouble(), 3.0);
    QCOMPARE(a.value("UNID").toString(), QStringLiteral("1"));
    QCOMPARE(a.value("VL_ITEM").toDouble(), 12.34);
    QCOMPARE(a.value("IND_MOV").toString(), QStringLiteral("1"));
    QCOMPARE(a.value("CST_ICMS").toString(), QStringLiteral("060"));
    QCOMPARE(a.value("CFOP").toString(), QStringLiteral("1152"));
    QCOMPARE(b.value("NUM_ITEM").toString(), QStringLiteral("2"));
    QCOMPARE(b.value("UNID").toString(), QStringLiteral("2"));
    QCOMPARE(b.value("IND_MOV").toString(), QStringLiteral("0")); // only an exact "S"
    QCOMPARE(b.value("CST_ICMS").toString(), QStringLiteral("000"));
    QCOMPARE(b.value("CFOP").toString(), QStringLiteral("1409"));
    const QMap<QString, QString> textos{{"DESCR_COMPL", ""}, {"COD_NAT", ""}, {"IND_APUR", "0"}, {"CST_IPI", "03"},
                                        {"COD_ENQ", ""},     {"CST_PIS", ""}, {"CST_COFINS", ""}, {"COD_CTA", ""}};
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) {
        QVERIFY2(!b.value(it.key()).isNull(), qPrintable(it.key()));
        QCOMPARE(b.value(it.key()).toString(), it.value());
    }
    for (const char *zero : {"VL_DESC", "VL_BC_ICMS", "ALIQ_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "ALIQ_ST",
                             "VL_ICMS_ST", "VL_BC_IPI", "ALIQ_IPI", "VL_IPI", "VL_BC_PIS", "ALIQ_PIS_PERC",
                             "QUANT_BC_PIS", "ALIQ_PIS_REAIS", "VL_PIS", "VL_BC_COFINS", "ALIQ_COFINS_PERC",
                             "QUANT_BC_COFINS", "ALIQ_COFINS_REAIS", "VL_COFINS"}) {
        QVERIFY2(!b.value(zero).isNull(), zero);
        QVERIFY2(b.value(zero).toDouble() == 0.0, zero);
    }
    QCOMPARE(Coluna(*run, "REG_0190", "DESCR"), (QStringList{"CX", "UN"}));
    QCOMPARE(Coluna(*run, "REG_0200", "COD_ITEM"), (QStringList{"10", "11"}));
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstTransferencias::cstComposto_data()
{
    QTest::addColumn<QVariant>("codStrib");
    QTest::addColumn<QVariant>("origem");
    QTest::addColumn<bool>("temProduto");
    QTest::addColumn<QString>("cst");
    QTest::addColumn<bool>("origemMantida"); // an ERP trigger keeps an empty origin from the run's fill
    QTest::newRow("origin in front") << QVariant("00") << QVariant("2") << true << "200" << false;
    QTest::newRow("three digits kept") << QVariant("060") << QVariant("2") << true << "060" << false;
    QTest::newRow("three digits with another origin") << QVariant("102") << QVariant("5") << true << "102" << false;
    QTest::newRow("digits of the code") << QVariant(" 2.0") << QVariant("1") << true << "120" << false;
    QTest::newRow("one digit") << QVariant("0") << QVariant("0") << true << "00" << false;
    QTest::newRow("null origin") << QVariant("00") << QVariant() << true << "00" << true;
    QTest::newRow("blank origin") << QVariant("00") << QVariant(" ") << true << "00" << true;
    // The run fills an empty origin with '0' before it reads.
    QTest::newRow("null origin filled by the run") << QVariant("00") << QVariant() << true << "000" << false;
    QTest::newRow("blank origin filled by the run") << QVariant("00") << QVariant(" ") << true << "000" << false;
    QTest::newRow("too long") << QVariant("1000") << QVariant("0") << true << "1000" << false;
    QTest::newRow("null code") << QVariant() << QVariant("0") << true << "0" << false;
    QTest::newRow("product missing") << QVariant("00") << QVariant() << false << "00" << false;
}

// The item carries the composed code; a code that is not three characters is
// reported and still staged.
void TstTransferencias::cstComposto()
{
    QFETCH(QVariant, codStrib);
    QFETCH(QVariant, origem);
    QFETCH(bool, temProduto);
    QFETCH(QString, cst);
    QFETCH(bool, origemMantida);
    if (temProduto)
        Produto(10, {{"ORIGEM_MERCADORIA", origem}});
    if (origemMantida)
        m_erp->Executa("CREATE TRIGGER T_ORIGEM FOR ACADPROD BEFORE UPDATE AS BEGIN "
                       "NEW.ORIGEM_MERCADORIA = OLD.ORIGEM_MERCADORIA; END");
    Transferencia(42, 2);
    Item(42, 3, 10, {{"COD_STRIB", codStrib}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QCOMPARE(Coluna(*run, "REG_C170", "CST_ICMS"), QStringList{cst});
    // C170.10 comes before the registrations of the item it names
    QList<QPair<QString, QString>> erros;
    if (cst.size() != 3)
        erros.append({QString::fromUtf8("[ERRO C170.10] CST_ICMS Inválido Transf/Item Nº:00042/03"),
                      QString::fromUtf8("Cancelar a Transferencia:\"42 refazer com ATENÇÃO ao CST")});
    if (!temProduto) {
        erros.append({QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 10)"), QString::fromUtf8("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:\"10\"")});
        QCOMPARE(Coluna(*run, "REG_0190", "DESCR"), QStringList{"UNID"});
    }
    QCOMPARE(m_retorno.erros, erros);
    QCOMPARE(Coluna(*run, "REG_C190", "CST_ICMS"), QStringList{cst.rightJustified(3, u'0')});
}

// Groups per CST the items carry and CFOP: quantity times unit price,
// whatever the item's total; two origins of one code are two groups.
void TstTransferencias::c190PorCstComposto()
{
    Produto(10, {{"ORIGEM_MERCADORIA", "0"}});
    Produto(11, {{"ORIGEM_MERCADORIA", "2"}});
    Transferencia(7, 2);
    Item(7, 1, 10, {{"QUANTIDADE", 2.0}, {"VLR_UNITARIO", 10.0}, {"VLR_TOTAL", 99.0}});
    Item(7, 2, 10, {{"QUANTIDADE", 3.0}, {"VLR_UNITARIO", 5.0}, {"VLR_TOTAL", 1.0}});
    Item(7, 3, 11, {{"QUANTIDADE", 1.0}, {"VLR_UNITARIO", 4.5}});
    Item(7, 4, 10, {{"QUANTIDADE", 3.0}, {"VLR_UNITARIO", 0.335}, {"CFOP", "1409"}});
    Item(7, 5, 10, {{"QUANTIDADE", QVariant()}, {"VLR_UNITARIO", 7.0}, {"COD_STRIB", "060"}, {"CFOP", "1409"}});
    Item(7, 6, 10, {{"QUANTIDADE", 1.0}, {"VLR_UNITARIO", QVariant()}, {"COD_STRIB", "60"}, {"CFOP", "1409"}});
    Transferencia(8, 2);
    Item(8, 1, 10, {{"QUANTIDADE", 1.0}, {"VLR_UNITARIO", 1.0}});
    auto run = Run();
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QStringList grupos;
    for (const auto &r : Linhas(*run, "REG_C190")) {
        grupos << QStringLiteral("%1:%2|%3|%4|%5")
                      .arg(r.value("ID_PAI").toString(), r.value("CST_ICMS").toString(), r.value("CFOP").toString())
                      .arg(r.value("ALIQ_ICMS").toDouble())
                      .arg(r.value("VL_OPR").toDouble());
        for (const char *zero : {"VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_RED_BC", "VL_IPI"})
            QVERIFY2(r.value(zero).toDouble() == 0.0, zero);
        QCOMPARE(r.value("COD_OBS").toString(), QString());
    }
    QCOMPARE(grupos, (QStringList{"1:000|1152|0|35", "1:000|1409|0|1.005", "1:060|1409|0|0", "1:200|1152|0|4.5",
                                  "2:000|1152|0|1"}));
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstTransferencias::lotes_data()
{
    QTest::addColumn<bool>("medicamentos");
    QTest::addColumn<QStringList>("lotes"); // C173 rows: lot/quantity/manufactured/valid/ind/type/price
    QTest::newRow("option off") << false << QStringList{};
    QTest::newRow("option on") << true
                               << QStringList{"L-1/2/2023-05-01/2025-04-30/0/A/12.5", "L2/3///1/1/0"};
}

// With the option, each item with a lot number gets one C173; items without
// one get none (an empty lot is not declarable).
void TstTransferencias::lotes()
{
    QFETCH(bool, medicamentos);
    QFETCH(QStringList, lotes);
    Produto(10, {{"NRLOTE", " L-1 "}, {"DATA_FABRICACAO", QDate(2023, 5, 1)}, {"DATA_VALIDADE", QDate(2025, 4, 30)},
                 {"TIPO_REF", "0"}, {"TIPO_PROD", "A"}, {"VLR_PREC_TAB", 12.5}});
    Produto(11, {{"NRLOTE", "L2"}, {"TIPO_REF", "1"}, {"TIPO_PROD", "1"}});
    Produto(12, {{"NRLOTE", "   "}});
    Produto(13);
    Transferencia(7, 2);
    Item(7, 1, 10, {{"QUANTIDADE", 2.0}});
    Item(7, 2, 12);
    Item(7, 3, 13);
    Transferencia(8, 3);
    Item(8, 1, 11, {{"QUANTIDADE", 3.0}});
    Item(8, 2, 99); // no product: no lot
    auto run = Run(medicamentos);
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QStringList r;
    QStringList pais;
    for (const auto &l : Linhas(*run, "REG_C173")) {
        r << QStringList{l.value("LOTE_MED").toString(), QString::number(l.value("QTD_ITEM").toDouble()),
                         l.value("DT_FAB").toString(), l.value("DT_VAL").toString(), l.value("IND_MED").toString(),
                         l.value("TP_PROD").toString(), QString::number(l.value("VL_TAB_MAX").toDouble())}
                 .join(u'/');
        pais << l.value("ID_PAI").toString();
        QVERIFY(l.value("DT_FAB").isNull() == l.value("DT_VAL").isNull());
    }
    QCOMPARE(r, lotes);
    if (medicamentos)
        QCOMPARE(pais, (QStringList{"1", "4"})); // under the item with the lot
    QCOMPARE(Linhas(*run, "REG_C170").size(), 5);
}

void TstTransferencias::transferenciaSemItens()
{
    Transferencia(7, 2);
    auto run = Run(true);
    run->Transferencias().GravaREG_C100_TRANSFENTRA();
    QCOMPARE(Linhas(*run, "REG_C100").size(), 1);
    QVERIFY(Linhas(*run, "REG_C170").isEmpty());
    QVERIFY(Linhas(*run, "REG_C173").isEmpty());
    QVERIFY(Linhas(*run, "REG_C190").isEmpty());
    QVERIFY(m_retorno.erros.isEmpty());
    QCOMPARE(m_retorno.log, (QStringList{"- entrou GravaREG_C100_TRANSFENTRA", "- entrou Grava0150"}));
}

// The ERP is read in the same number of statements for one transfer as for
// many, from many stores, with many products.
void TstTransferencias::execucoesNaoCrescem()
{
    auto execucoes = [this](int transferencias) {
        m_erp->Executa("DELETE FROM TRFENTRAITEM");
        m_erp->Executa("DELETE FROM TRFENTRA");
        m_erp->Executa("DELETE FROM ACADPROD");
        for (int t = 1; t <= transferencias; ++t) {
            Transferencia(t, 1 + t % 3);
            for (int i = 1; i <= 3; ++i) {
                Produto(t * 10 + i, {{"NRLOTE", "L"}});
                Item(t, i, t * 10 + i);
            }
        }
        auto run = Run(true);
        const qint64 antes = run->Contexto().ExecucoesErp();
        run->Transferencias().GravaREG_C100_TRANSFENTRA();
        [&] { QCOMPARE(Linhas(*run, "REG_C173").size(), transferencias * 3); }();
        return run->Contexto().ExecucoesErp() - antes;
    };
    const qint64 uma = execucoes(1);
    QVERIFY(uma > 0);
    QCOMPARE(execucoes(12), uma);
}

void TstTransferencias::arquivoCompleto_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<QString>("fimC170"); // what follows COD_CTA
    QTest::newRow("2018 (012)") << 2018 << "";
    QTest::newRow("2024 (018)") << 2024 << "0,00|";
}

// The whole run in two layout generations: the transfer follows the other
// documents with its children beneath it.
void TstTransferencias::arquivoCompleto()
{
    QFETCH(int, ano);
    QFETCH(QString, fimC170);
    const QDate emissao(ano, 1, 15);
    Produto(10, {{"NRLOTE", "L123"}, {"DATA_FABRICACAO", QDate(2023, 1, 1)}, {"TIPO_REF", "0"}, {"TIPO_PROD", "1"},
                 {"VLR_PREC_TAB", 50.0}});
    Produto(11, {{"ORIGEM_MERCADORIA", "1"}, {"UNIDADE", "KG"}});
    Transferencia(42, 2, {{"DT_EMISSAO", emissao}, {"NRO_NOTA", 1234}, {"SERIE_NOTA", "2"},
                          {"CHAVE_NFE", "51180112345678000270550020000012341000000420"}, {"VLRTOT_NOTA", 35.75},
                          {"VLRTOT_PROD", 35.75}});
    Item(42, 1, 10, {{"QUANTIDADE", 2.0}, {"VLR_UNITARIO", 10.0}, {"VLR_TOTAL", 20.0}});
    Item(42, 2, 11, {{"QUANTIDADE", 1.5}, {"VLR_UNITARIO", 10.5}, {"VLR_TOTAL", 15.75}, {"COD_STRIB", "60"},
                     {"CFOP", "1409"}});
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
    for (const auto &e : m_retorno.erros) // the company's own data may be reported, the transfer not
        QVERIFY2(!e.first.contains(u"C170") && !e.first.contains(u"0150.") && !e.first.contains(u"0200"),
                 qPrintable(e.first));
    const QStringList l = LinhasArquivo(r.arquivo);
    QStringList blocoC;
    for (const QString &linha : l)
        if (linha.startsWith(u"|C"))
            blocoC << linha;
    const QString zerosC170 =
        QStringLiteral("|0,00|0,00|0,00|0,00|0,00|0,00|0|03||0,00|0,00|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|0,00|"
                       "0,000|0,0000|0,00||");
    QCOMPARE(blocoC,
             (QStringList{
                 "|C001|0|",
                 QStringLiteral("|C100|0|1|E2|55|00|002|1234|51180112345678000270550020000012341000000420|%1|%1|35,75|2|"
                                "0,00|0,00|35,75|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
                     .arg(emissao.toString("ddMMyyyy")),
                 "|C170|1|10||2,00000|1|20,00|0,00|0|000|1152|" + zerosC170 + fimC170,
                 "|C173|L123|2,000|01012023||0|1|50,00|",
                 "|C170|2|11||1,50000|2|15,75|0,00|0|160|1409|" + zerosC170 + fimC170,
                 "|C190|000|1152|0,00|20,00|0,00|0,00|0,00|0,00|0,00|0,00||",
                 "|C190|160|1409|0,00|15,75|0,00|0,00|0,00|0,00|0,00|0,00||",
                 "|C990|8|",
             }));
    QVERIFY(l.contains("|0150|E2|LOJA 2|01058|12345678000270|||5103403||RUA E||||"));
    QCOMPARE(ConfereBloco9(l), QString());
    // every analytic row matches the items beneath the same document
    for (const TOcorrencia &o : TValidadorSped::ValidaArquivo(r.arquivo).ocorrencias)
        QVERIFY2(!o.regra.startsWith(u"SUM-0"), qPrintable(o.Texto()));
}

QTEST_GUILESS_MAIN(TstTransferencias)
#include "tst_transferencias.moc"
