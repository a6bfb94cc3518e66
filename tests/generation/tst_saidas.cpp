#include "ErpTeste.h"
#include "RunFamilia.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Outgoing NF-e and NFC-e with their participants, payment indicator, C190
// rows and card totals, from a real test ERP.
class TstSaidas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void situacoes_data();
    void situacoes();
    void aprovadas150Igual100();
    void participantesPorOperacao();
    void nfceSemParticipante();
    void indicadorDePagamento_data();
    void indicadorDePagamento();
    void periodoComHora();
    void c190AgrupaESoma();
    void c190PorDocumento();
    void documentoSemItens();
    void passosPorDocumento();
    void cartoes1600();
    void cartoesNaoGerados_data();
    void cartoesNaoGerados();
    void cartaoSemAdministradora();
    void segundaExecucaoIgual();

private:
    void Nota(int nnf, const QString &modelo, int cstat, const QString &tpopr, int dest, int codopr,
              const QDateTime &demi = QDateTime(QDate(2021, 1, 10), QTime(10, 30)), const QString &serie = "1");
    void Item(int nnf, const QString &modelo, const QVariantMap &campos, const QString &serie = "1");
    void Venda(int codigo, int lancto, const QList<QVariantMap> &parcelas);
    std::unique_ptr<TGeracaoSped> Run(const QString &inicio = "01/01/2021", const QString &fim = "31/01/2021",
                                      bool cb1600 = true);
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

void TstSaidas::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", "CLIENTE"}, {"CPF", "12345678909"},
                                          {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    m_erp->Insere("ACADFORN", {QVariantMap{{"CODIGO", 45}, {"RAZAO_SOCIAL", "FORNECEDOR"}, {"CGC", "12345678000190"},
                                           {"ENDERECO", "RUA B"}, {"COD_CIDADE", 1}},
                               QVariantMap{{"CODIGO", 7}, {"RAZAO_SOCIAL", "ADMINISTRADORA SETE"},
                                           {"CGC", "12345678000190"}, {"ENDERECO", "RUA C"}, {"COD_CIDADE", 1}},
                               QVariantMap{{"CODIGO", 8}, {"RAZAO_SOCIAL", "ADMINISTRADORA OITO"},
                                           {"CGC", "12345678000190"}, {"ENDERECO", "RUA D"}, {"COD_CIDADE", 1}}});
    m_erp->Insere("ACADFILIAL", QVariantMap{{"CODIGO", 2}, {"RAZAO_SOCIAL", "LOJA DOIS"}, {"CGC", "12345678000270"},
                                            {"ENDERECO", "RUA E"}, {"COD_CIDADE", 1}});
    m_erp->Insere("TPMOEDAS", {QVariantMap{{"CODIGO", 1}, {"TPMOEDA_SPED", "DI"}},
                               QVariantMap{{"CODIGO", 2}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "CC"}},
                               QVariantMap{{"CODIGO", 3}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "cd"}},
                               QVariantMap{{"CODIGO", 4}, {"ADMIN_CARTAO", 8}, {"TPMOEDA_SPED", "cc"}},
                               QVariantMap{{"CODIGO", 5}, {"TPMOEDA_SPED", "CC"}}});
}

void TstSaidas::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstSaidas::Nota(int nnf, const QString &modelo, int cstat, const QString &tpopr, int dest, int codopr,
                     const QDateTime &demi, const QString &serie)
{
    m_erp->Insere("NFE", QVariantMap{{"NNF", nnf}, {"MODELO", modelo}, {"SERIE", serie}, {"CSTAT", cstat},
                                     {"CHNFE", QStringLiteral("5121%1").arg(nnf, 40, 10, QChar(u'0'))},
                                     {"DEMI", demi}, {"DEST", dest}, {"TPOPR", tpopr}, {"CODOPR", codopr},
                                     {"VNF", 110.5}, {"VPROD", 100.0}, {"VDESC", 1.0}, {"MODFRETE", QVariant()},
                                     {"VFRETE", 2.0}, {"VSEG", 3.0}, {"VOUTRO", 4.0}, {"VBC", 100.0},
                                     {"VICMS", 17.0}, {"VBCST", 5.0}, {"VST", 6.0}, {"VIPI", 7.0},
                                     {"VPIS", 8.0}, {"VCOFINS", 9.0}});
}

void TstSaidas::Item(int nnf, const QString &modelo, const QVariantMap &campos, const QString &serie)
{
    QVariantMap l = campos;
    l["NNF"] = nnf;
    l["MODELO"] = modelo;
    l["SERIE"] = serie;
    m_erp->Insere("NFE_ITEM", l);
}

void TstSaidas::Venda(int codigo, int lancto, const QList<QVariantMap> &parcelas)
{
    m_erp->Insere("VENDAS", QVariantMap{{"CODIGO", codigo}, {"LANCTO_CTARECEBER", lancto}});
    for (QVariantMap p : parcelas) {
        p["LANCTO"] = lancto;
        p["CODIGO_VENDA"] = codigo;
        m_erp->Insere("PARCRECE", p);
    }
}

std::unique_ptr<TGeracaoSped> TstSaidas::Run(const QString &inicio, const QString &fim, bool cb1600)
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.Cb1600 = cb1600;
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    return AbreRunFamilia(op, m_retorno);
}

QList<QVariantMap> TstSaidas::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}

void TstSaidas::situacoes_data()
{
    QTest::addColumn<int>("cstat");
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("situacao"); // "" for no row
    QTest::addColumn<QString>("aviso");
    for (int c : {101, 151, 218, 420})
        QTest::addRow("cancelled %d", c) << c << "55" << "02" << "";
    for (int c : {110, 205, 301, 302})
        QTest::addRow("denied %d", c) << c << "65" << "04" << "";
    for (int c : {102, 206, 256, 563})
        QTest::addRow("voided %d", c) << c << "55" << "05" << "";
    QTest::newRow("unknown NF-e") << 999 << "55" << ""
                                  << "[ADVE C100.000NFe] Situação NFe Invalida: NAO EXISTE (NF-e= 77)";
    QTest::newRow("unknown NFC-e") << 0 << "65" << ""
                                   << "[ADVE C100.000NFCe] Situação NFCe Invalida: NAO EXISTE (NFC-e= 77)";
}

void TstSaidas::situacoes()
{
    QFETCH(int, cstat);
    QFETCH(QString, modelo);
    QFETCH(QString, situacao);
    QFETCH(QString, aviso);
    Nota(77, modelo, cstat, "V", 123, 1);
    Item(77, modelo, {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"PROD_VPROD", 10.0}});
    auto run = Run();
    run->Saidas().GravaREG_C100_DIVERSOS();
    run->Saidas().GravaREG_C100_SAIDAS();
    const auto c100 = Linhas(*run, "REG_C100");
    if (situacao.isEmpty()) {
        QVERIFY(c100.isEmpty());
        QCOMPARE(m_retorno.erros, (QList<QPair<QString, QString>>{
                                      {aviso, "Abrir a Consuta NFe/NFCe e corrigir os status na Nota:\"77\""}}));
        return;
    }
    QVERIFY(m_retorno.erros.isEmpty());
    QCOMPARE(c100.size(), 1);
    const QVariantMap r = c100.first();
    QCOMPARE(r.value("ID").toInt(), 1);
    QCOMPARE(r.value("ID_PAI").toInt(), 0);
    QCOMPARE(r.value("IND_OPER").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("IND_EMIT").toString(), QStringLiteral("0"));
    QCOMPARE(r.value("COD_MOD").toString(), modelo);
    QCOMPARE(r.value("COD_SIT").toString(), situacao);
    QCOMPARE(r.value("SER").toString(), QStringLiteral("1"));
    QCOMPARE(r.value("NUM_DOC").toString(), QStringLiteral("77"));
    QCOMPARE(r.value("CHV_NFE").toString().isEmpty(), situacao == u"05");
    for (const char *vazia : {"COD_PART", "DT_DOC", "VL_DOC", "IND_PGTO"})
        QVERIFY2(r.value(vazia).isNull(), vazia);
    QVERIFY(Linhas(*run, "REG_C190").isEmpty());
    QVERIFY(Linhas(*run, "REG_0150").isEmpty());
}

void TstSaidas::aprovadas150Igual100()
{
    Nota(1, "55", 100, "V", 123, 1);
    Nota(2, "55", 150, "V", 123, 2);
    auto run = Run();
    run->Saidas().GravaREG_C100_DIVERSOS();
    run->Saidas().GravaREG_C100_SAIDAS();
    const auto c100 = Linhas(*run, "REG_C100");
    QCOMPARE(c100.size(), 2);
    for (const auto &r : c100) {
        QCOMPARE(r.value("COD_SIT").toString(), QStringLiteral("00"));
        QCOMPARE(r.value("COD_PART").toString(), QStringLiteral("123"));
        QCOMPARE(r.value("DT_DOC").toString(), QStringLiteral("2021-01-10"));
        QCOMPARE(r.value("DT_E_S").toString(), QStringLiteral("2021-01-10"));
        QCOMPARE(r.value("VL_DOC").toDouble(), 110.5);
        QCOMPARE(r.value("VL_DESC").toDouble(), 1.0);
        QCOMPARE(r.value("VL_ABAT_NT").toDouble(), 0.0);
        QCOMPARE(r.value("VL_MERC").toDouble(), 100.0);
        QCOMPARE(r.value("IND_FRT").toString(), QStringLiteral("9"));
        QCOMPARE(r.value("VL_FRT").toDouble(), 2.0);
        QCOMPARE(r.value("VL_SEG").toDouble(), 3.0);
        QCOMPARE(r.value("VL_OUT_DA").toDouble(), 4.0);
        QCOMPARE(r.value("VL_BC_ICMS").toDouble(), 100.0);
        QCOMPARE(r.value("VL_ICMS").toDouble(), 17.0);
        QCOMPARE(r.value("VL_BC_ICMS_ST").toDouble(), 5.0);
        QCOMPARE(r.value("VL_ICMS_ST").toDouble(), 6.0);
        QCOMPARE(r.value("VL_IPI").toDouble(), 7.0);
        QCOMPARE(r.value("VL_PIS").toDouble(), 8.0);
        QCOMPARE(r.value("VL_COFINS").toDouble(), 9.0);
        QCOMPARE(r.value("VL_PIS_ST").toDouble(), 0.0);
        QCOMPARE(r.value("VL_COFINS_ST").toDouble(), 0.0);
    }
    QCOMPARE(Linhas(*run, "REG_0150").size(), 1);
}

void TstSaidas::participantesPorOperacao()
{
    Nota(1, "55", 100, "V", 123, 1);
    Nota(2, "55", 100, "DC", 45, 0);
    Nota(3, "55", 100, "TS", 2, 0);
    Nota(4, "55", 100, "XX", 123, 0); // not an outgoing operation of this routine
    m_erp->Executa("UPDATE NFE SET MODFRETE = '1' WHERE NNF = 2");
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    QStringList partes;
    QStringList fretes;
    for (const auto &r : Linhas(*run, "REG_C100")) {
        partes << r.value("COD_PART").toString();
        fretes << r.value("IND_FRT").toString();
    }
    QCOMPARE(partes, (QStringList{"123", "F45", "E2"}));
    QCOMPARE(fretes, (QStringList{"9", "1", "9"}));
    QStringList registrados;
    for (const auto &r : Linhas(*run, "REG_0150"))
        registrados << r.value("COD_PART").toString();
    QCOMPARE(registrados, (QStringList{"123", "F45", "E2"}));
}

void TstSaidas::nfceSemParticipante()
{
    Nota(10, "65", 100, "V", 123, 5);
    Venda(5, 500, {QVariantMap{{"DT_VENCTO", QDate(2021, 2, 10)}, {"VALOR", 110.5}, {"MOEDA_APAGAR", 2}}});
    Item(10, "65", {{"ICMS_CST", "060"}, {"PROD_CFOP", "5405"}, {"ICMS_PICMS", 0.0}, {"PROD_VPROD", 110.5}});
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    const QVariantMap r = Linhas(*run, "REG_C100").value(0);
    QCOMPARE(r.value("COD_PART").toString(), QString());
    QCOMPARE(r.value("COD_MOD").toString(), QStringLiteral("65"));
    QCOMPARE(r.value("IND_PGTO").toString(), QStringLiteral("1"));
    QCOMPARE(Linhas(*run, "REG_C190").size(), 1);
    // the card administrator is the only participant
    QCOMPARE(Linhas(*run, "REG_0150").size(), 1);
    QCOMPARE(Linhas(*run, "REG_0150").first().value("COD_PART").toString(), QStringLiteral("F7"));
    QCOMPARE(Linhas(*run, "REG_1600").size(), 1);
}

void TstSaidas::indicadorDePagamento_data()
{
    QTest::addColumn<QString>("tpopr");
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QList<QDate>>("vencimentos");
    QTest::addColumn<QString>("indicador");
    const QTime manha(10, 30);
    QTest::newRow("no installments") << "V" << manha << QList<QDate>{} << "0";
    QTest::newRow("due on the issue day") << "V" << manha << QList<QDate>{QDate(2021, 1, 10)} << "0";
    QTest::newRow("due at the issue moment") << "V" << QTime(0, 0) << QList<QDate>{QDate(2021, 1, 10)} << "0";
    QTest::newRow("due before") << "V" << manha << QList<QDate>{QDate(2021, 1, 9)} << "0";
    QTest::newRow("one a day later") << "V" << manha << QList<QDate>{QDate(2021, 1, 10), QDate(2021, 1, 11)} << "1";
    QTest::newRow("a day later, issued at midnight") << "V" << QTime(0, 0) << QList<QDate>{QDate(2021, 1, 11)} << "1";
    QTest::newRow("installment with no date") << "V" << manha << QList<QDate>{QDate()} << "0";
    QTest::newRow("to a supplier") << "DC" << manha << QList<QDate>{QDate(2021, 3, 1)} << "2";
    QTest::newRow("to a branch") << "TS" << manha << QList<QDate>{QDate(2021, 3, 1)} << "2";
}

void TstSaidas::indicadorDePagamento()
{
    QFETCH(QString, tpopr);
    QFETCH(QTime, hora);
    QFETCH(QList<QDate>, vencimentos);
    QFETCH(QString, indicador);
    Nota(1, "55", 100, tpopr, tpopr == u"TS" ? 2 : tpopr == u"DC" ? 45 : 123, 9, QDateTime(QDate(2021, 1, 10), hora));
    QList<QVariantMap> parcelas;
    for (const QDate &d : vencimentos)
        parcelas << QVariantMap{{"DT_VENCTO", d.isValid() ? QVariant(d) : QVariant()}, {"VALOR", 10.0}, {"MOEDA_APAGAR", 1}};
    Venda(9, 900, parcelas);
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    QCOMPARE(Linhas(*run, "REG_C100").value(0).value("IND_PGTO").toString(), indicador);
}

void TstSaidas::periodoComHora()
{
    Nota(1, "55", 100, "V", 123, 1, QDateTime(QDate(2021, 1, 1), QTime(0, 0, 0)));
    Nota(2, "55", 100, "V", 123, 2, QDateTime(QDate(2021, 1, 31), QTime(23, 59, 59)));
    Nota(3, "55", 100, "V", 123, 3, QDateTime(QDate(2021, 2, 1), QTime(0, 0, 0)));
    Nota(4, "55", 100, "V", 123, 4, QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59)));
    Nota(5, "55", 101, "V", 123, 5, QDateTime(QDate(2021, 1, 31), QTime(18, 30, 0)));
    auto run = Run();
    run->Saidas().GravaREG_C100_DIVERSOS();
    run->Saidas().GravaREG_C100_SAIDAS();
    QStringList numeros;
    for (const auto &r : Linhas(*run, "REG_C100"))
        numeros << r.value("NUM_DOC").toString();
    QCOMPARE(numeros, (QStringList{"5", "1", "2"})); // cancelled documents first
}

void TstSaidas::c190AgrupaESoma()
{
    Nota(1, "55", 100, "V", 123, 1);
    Item(1, "55", {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 100.0},
                   {"PROD_VFRETE", QVariant()}, {"PROD_VSEG", 1.0}, {"PROD_VDESC", 2.0}, {"ICMS_VBC", 100.0},
                   {"ICMS_VICMS", 18.0}, {"ICMS_VBCST", 10.0}, {"ICMS_VICMSST", 3.0}, {"IPI_VIPI", 4.0}});
    Item(1, "55", {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 50.0},
                   {"PROD_VFRETE", 5.0}, {"ICMS_VBC", 55.0}, {"ICMS_VICMS", 9.9}});
    Item(1, "55", {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 12.0}, {"PROD_VPROD", 10.0}});
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    const auto c190 = Linhas(*run, "REG_C190");
    QCOMPARE(c190.size(), 2);
    for (const auto &r : c190) {
        QCOMPARE(r.value("ID_PAI").toInt(), 1);
        QCOMPARE(r.value("CST_ICMS").toString(), QStringLiteral("000"));
        QCOMPARE(r.value("CFOP").toString(), QStringLiteral("5102"));
        QCOMPARE(r.value("VL_RED_BC").toDouble(), 0.0);
        QCOMPARE(r.value("COD_OBS").toString(), QString());
        QVERIFY(!r.value("COD_OBS").isNull());
        if (r.value("ALIQ_ICMS").toDouble() == 18.0) {
            QCOMPARE(r.value("VL_OPR").toDouble(), 100.0 + 1 + 3 + 4 - 2 + 50 + 5);
            QCOMPARE(r.value("VL_BC_ICMS").toDouble(), 155.0);
            QCOMPARE(r.value("VL_ICMS").toDouble(), 27.9);
            QCOMPARE(r.value("VL_BC_ICMS_ST").toDouble(), 10.0);
            QCOMPARE(r.value("VL_ICMS_ST").toDouble(), 3.0);
            QCOMPARE(r.value("VL_IPI").toDouble(), 4.0);
        } else {
            QCOMPARE(r.value("ALIQ_ICMS").toDouble(), 12.0);
            QCOMPARE(r.value("VL_OPR").toDouble(), 10.0);
            QCOMPARE(r.value("VL_ICMS").toDouble(), 0.0);
        }
    }
}

// Each document gets the groups of its own items (number, series and model),
// one per CST as written, CFOP and rate, in ascending order of the three.
void TstSaidas::c190PorDocumento()
{
    auto item = [&](int nnf, const char *modelo, const QVariant &cst, const char *cfop, const QVariant &aliq,
                    double vprod, const QString &serie = "1") {
        Item(nnf, modelo, {{"ICMS_CST", cst}, {"PROD_CFOP", cfop}, {"ICMS_PICMS", aliq}, {"PROD_VPROD", vprod}},
             serie);
    };
    Nota(1, "55", 100, "V", 123, 1);
    item(1, "55", "0", "5102", 18.0, 10.0);
    item(1, "55", "60", "5405", QVariant(), 5.0);
    item(1, "55", "00", "6102", 12.0, 1.0);
    item(1, "55", "00", "5102", 18.0, 20.0);
    item(1, "55", "060", "5405", 0.0, 7.0);
    item(1, "55", "000", "5102", 18.0, 0.5);
    Nota(1, "65", 100, "V", 0, 2); // same number, another model
    item(1, "65", "00", "5102", 18.0, 100.0);
    Nota(1, "55", 100, "V", 123, 3, QDateTime(QDate(2021, 1, 10), QTime(10, 30)), "2"); // another series
    item(1, "55", "00", "5102", 18.0, 40.0, "2");
    Nota(2, "55", 100, "V", 123, 4);
    item(2, "55", "102", "5102", 0.0, 3.0);
    item(3, "55", "00", "5102", 18.0, 99.0); // an item of no document of the period
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();

    QHash<qint64, QString> documento;
    for (const auto &r : Linhas(*run, "REG_C100"))
        documento.insert(r.value("ID").toLongLong(),
                         r.value("NUM_DOC").toString() + u'/' + r.value("SER").toString() + u'/' + r.value("COD_MOD").toString());
    QMap<QString, QStringList> grupos;
    for (const auto &r : Linhas(*run, "REG_C190")) {
        const QString doc = documento.value(r.value("ID_PAI").toLongLong(), QStringLiteral("no parent"));
        grupos[doc] << QStringLiteral("%1|%2|%3|%4")
                           .arg(r.value("CST_ICMS").toString(), r.value("CFOP").toString())
                           .arg(r.value("ALIQ_ICMS").toDouble())
                           .arg(r.value("VL_OPR").toDouble());
    }
    QMap<QString, QStringList> esperado;
    esperado["1/1/55"] = QStringList{"000|5102|18|30.5", "000|6102|12|1", "060|5405|0|12"};
    esperado["1/1/65"] = QStringList{"000|5102|18|100"};
    esperado["1/2/55"] = QStringList{"000|5102|18|40"};
    esperado["2/1/55"] = QStringList{"102|5102|0|3"};
    QCOMPARE(grupos, esperado);
}

void TstSaidas::documentoSemItens()
{
    Nota(1, "55", 100, "V", 123, 1);
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    QCOMPARE(Linhas(*run, "REG_C100").size(), 1);
    QVERIFY(Linhas(*run, "REG_C190").isEmpty());
}

void TstSaidas::passosPorDocumento()
{
    Nota(1, "55", 100, "V", 123, 1);
    Nota(2, "65", 100, "V", 0, 2);
    Nota(3, "55", 100, "DC", 45, 0);
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    QCOMPARE(m_retorno.log, (QStringList{"- entrou GravaREG_C100_SAIDAS",
                                         "- entrou Grava0150", "- entrou GravaREG_1600", "- entrou GravaREG_C101",
                                         "- entrou GravaREG_C185", "- entrou GravaREG_C190",
                                         "- entrou GravaREG_1600", "- entrou GravaREG_C101", "- entrou GravaREG_C185",
                                         "- entrou GravaREG_C190",
                                         "- entrou Grava0150", "- entrou GravaREG_C101", "- entrou GravaREG_C185",
                                         "- entrou GravaREG_C190"}));
    QVERIFY(Linhas(*run, "REG_C185").isEmpty());
    QVERIFY(Linhas(*run, "REG_C101").isEmpty());
    QCOMPARE(run->Contexto().Reg().left(6), QStringLiteral("C100-2"));
}

void TstSaidas::cartoes1600()
{
    Nota(1, "55", 100, "V", 123, 1);
    Nota(2, "65", 100, "V", 0, 2);
    Venda(1, 100, {QVariantMap{{"VALOR", 100.0}, {"MOEDA_APAGAR", 2}},  // credit, administrator 7
                   QVariantMap{{"VALOR", 50.0}, {"MOEDA_APAGAR", 3}},   // debit (lower case), administrator 7
                   QVariantMap{{"VALOR", 30.0}, {"MOEDA_APAGAR", 1}},   // cash: not a card
                   QVariantMap{{"VALOR", 5.0}, {"MOEDA_APAGAR", 99}}}); // unknown payment kind
    Venda(2, 200, {QVariantMap{{"VALOR", 20.0}, {"MOEDA_APAGAR", 2}},
                   QVariantMap{{"VALOR", 40.0}, {"MOEDA_APAGAR", 4}}});  // credit (lower case), administrator 8
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    const auto l = Linhas(*run, "REG_1600");
    QCOMPARE(l.size(), 2);
    QCOMPARE(l.at(0).value("COD_PART").toString(), QStringLiteral("F7"));
    QCOMPARE(l.at(0).value("TOT_CREDITO").toDouble(), 120.0);
    QCOMPARE(l.at(0).value("TOT_DEBITO").toDouble(), 50.0);
    QVERIFY(l.at(0).value("ID_PAI").isNull());
    QCOMPARE(l.at(1).value("COD_PART").toString(), QStringLiteral("F8"));
    QCOMPARE(l.at(1).value("TOT_CREDITO").toDouble(), 40.0);
    QCOMPARE(l.at(1).value("TOT_DEBITO").toDouble(), 0.0);
    QStringList participantes;
    for (const auto &r : Linhas(*run, "REG_0150"))
        participantes << r.value("COD_PART").toString();
    QCOMPARE(participantes, (QStringList{"123", "F7", "F8"}));
    QVERIFY(m_retorno.erros.isEmpty());
}

void TstSaidas::cartoesNaoGerados_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<bool>("cb1600");
    QTest::newRow("box unticked") << "01/01/2021" << "31/01/2021" << false;
    QTest::newRow("version 016") << "01/01/2022" << "31/01/2022" << true;
}

void TstSaidas::cartoesNaoGerados()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(bool, cb1600);
    Nota(1, "65", 100, "V", 0, 1, QDateTime(QDate::fromString(inicio, "dd/MM/yyyy"), QTime(9, 0)));
    Venda(1, 100, {QVariantMap{{"VALOR", 100.0}, {"MOEDA_APAGAR", 2}}});
    auto run = Run(inicio, fim, cb1600);
    run->Saidas().GravaREG_C100_SAIDAS();
    QCOMPARE(Linhas(*run, "REG_C100").size(), 1);
    QVERIFY(Linhas(*run, "REG_1600").isEmpty());
    QVERIFY(Linhas(*run, "REG_0150").isEmpty());
    QVERIFY(m_retorno.log.contains("- entrou GravaREG_1600"));
}

void TstSaidas::cartaoSemAdministradora()
{
    Nota(1, "65", 100, "V", 0, 31);
    Venda(31, 100, {QVariantMap{{"VALOR", 100.0}, {"MOEDA_APAGAR", 5}}, QVariantMap{{"VALOR", 10.0}, {"MOEDA_APAGAR", 2}}});
    auto run = Run();
    run->Saidas().GravaREG_C100_SAIDAS();
    QCOMPARE(m_retorno.erros,
             (QList<QPair<QString, QString>>{
                 {QString::fromUtf8("[ERRO 1600.01] Parcela de cartão sem administradora (Venda= 31)"),
                  QString::fromUtf8("Entrar no cadastro de Moedas e informar a administradora do cartão na forma de "
                                    "pagamento da venda:\"31\"")}}));
    const auto l = Linhas(*run, "REG_1600");
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.first().value("COD_PART").toString(), QStringLiteral("F7"));
    for (const auto &r : Linhas(*run, "REG_0150"))
        QVERIFY(r.value("COD_PART").toString() != u"F");
}

void TstSaidas::segundaExecucaoIgual()
{
    Nota(1, "55", 100, "V", 123, 1);
    Nota(2, "55", 101, "V", 123, 2);
    Nota(3, "65", 100, "V", 0, 3);
    Item(1, "55", {{"ICMS_CST", "000"}, {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 10.0}});
    Item(3, "65", {{"ICMS_CST", "060"}, {"PROD_CFOP", "5405"}, {"PROD_VPROD", 5.0}});
    Venda(3, 300, {QVariantMap{{"VALOR", 5.0}, {"MOEDA_APAGAR", 2}}});
    QList<QList<QVariantMap>> execucoes;
    for (int i = 0; i < 2; ++i) {
        auto run = Run();
        run->Saidas().GravaREG_C100_DIVERSOS();
        run->Saidas().GravaREG_C100_SAIDAS();
        QList<QVariantMap> tudo;
        for (const char *t : {"REG_C100", "REG_C190", "REG_0150", "REG_1600"})
            tudo += Linhas(*run, QLatin1String(t));
        execucoes << tudo;
        run->Contexto().Staging().Fechar();
    }
    QCOMPARE(execucoes.at(0).size(), 8);
    QCOMPARE(execucoes.at(0), execucoes.at(1));
}

QTEST_GUILESS_MAIN(TstSaidas)
#include "tst_saidas.moc"
