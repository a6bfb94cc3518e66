#include "ErpTeste.h"
#include "RetornoTeste.h"
#include "RunFamilia.h"

#include <QTemporaryDir>
#include <QtTest>

// Every error-list entry the run gives for the ERP's data comes with a hint
// naming the ERP record to correct: each case drives the family that reports
// it, from a real test ERP, and compares the entries with their hints.
class TstDicas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entradas_data();
    void entradas();

private:
    TOpcoesGeracao Opcoes() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

using Entradas = QList<QPair<QString, QString>>; // message, hint

void TstDicas::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"},
                                          {"CGC", "12345678000190"}, {"FONE", "6533214567"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}, {"FONE_CONTADOR", "6533334444"},
                                            {"EMAIL_CONTADOR", "c@d.com.br"}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
}

void TstDicas::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TOpcoesGeracao TstDicas::Opcoes() const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/02/2024";
    op.DataFinal = "29/02/2024";
    op.Inventario = true;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    op.TelefoneSuporte = "(65) 3000-0000";
    return op;
}

void TstDicas::entradas_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<Entradas>("esperadas");
    const auto u = [](const char *t) { return QString::fromUtf8(t); };
    const QString produto10 = u("Corrigir o Cadastro de Produtos com o CODIGO:\"10\"");
    const QString cliente5 = u("Corrigir o Cadastro de Cliente com o CODIGO:\"C5\"");
    const QString contador = u("Corrigir os Dados do Contador na tela de emissão do SPED fiscal");
    QTest::newRow("0150.000C customer not found")
        << "cliente ausente"
        << Entradas{{u("[ERRO 0150.000C] Cliente Não Encontrado (Cód= C999)"),
                     u("Incluir no Cadastro de Cliente (ou corrigir no documento do período que o usa) o CODIGO:\"C999\"")}};
    QTest::newRow("0150.000E branch not found")
        << "filial ausente"
        << Entradas{{u("[ERRO 0150.000E] Filial Não Encontrada (Cód= E7)"),
                     u("Incluir no Cadastro de Filiais (ou corrigir no documento do período que a usa) o CODIGO:\"E7\"")}};
    QTest::newRow("0150.000F supplier not found, code beyond 32 bits")
        << "fornecedor ausente"
        << Entradas{{u("[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= F99999999999)"),
                     u("Incluir no Cadastro de Fornecedor (ou corrigir no documento do período que o usa) o CODIGO:"
                       "\"F99999999999\"")}};
    QTest::newRow("0150.03 to 0150.10 customer's fields")
        << "cliente invalido"
        << Entradas{{u("[ERRO 0150.03] NOME do Cliente Inválido (Cód= C5)"), cliente5},
                    {u("[ERRO 0150.05/06] CPF/CNPJ do Cliente Inválido (Cód= C5)"), cliente5},
                    {u("[ERRO 0150.08] CÓD. CIDADE do Cliente Inválido (Cód= C5)"), cliente5},
                    {u("[ERRO 0150.10] ENDEREÇO do Cliente Inválido (Cód= C5)"), cliente5}};
    QTest::newRow("0200.000 product not found")
        << "produto ausente"
        << Entradas{{u("[ERRO 0200.000] Produto Não Encontrado (Cód= 4242)"),
                     u("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:"
                       "\"4242\"")}};
    QTest::newRow("0190.001 and 0200.010 product without unit")
        << "produto sem unidade"
        << Entradas{{u("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= 10)"), produto10},
                    {u("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 10)"), produto10}};
    QTest::newRow("H010.06 inventory item without cost")
        << "inventario sem custo"
        << Entradas{{u("[ERRO H010.06] Custo Total do Item: ZERADO (Cod Produto = 10 )"),
                     u("Corrigir o Inventário do Produto com o CODIGO:\"10\"")}};
    QTest::newRow("H010.07 inventory owner unknown")
        << "inventario proprietario"
        << Entradas{{u("[ERRO H010.07] Indicador de Propriedade Inválido: \"5\" (Cod Produto = 10 )"),
                     u("Corrigir o Inventário do Produto com o CODIGO:\"10\"")}};
    QTest::newRow("C400.04 printer without serial, by its till")
        << "ecf sem serie"
        << Entradas{{u("[ERRO C400.04] Numero de Serie da ECF Não Informado"),
                     u("Informar o número de série da ECF no Cadastro de Caixas (PDV) do caixa:\"003\"")}};
    QTest::newRow("C400.05 printer without till, by its serial")
        << "ecf sem caixa"
        << Entradas{{u("[ERRO C400.05] Numero do Caixa da ECF Não Informado"),
                     u("Informar o número do caixa da ECF no Cadastro de Caixas (PDV) da ECF de série:\"BE0001\"")}};
    QTest::newRow("C400.04 and C400.05 printer without either, by its model")
        << "ecf sem nada"
        << Entradas{{u("[ERRO C400.04] Numero de Serie da ECF Não Informado"),
                     u("Informar o número de série da ECF no Cadastro de Caixas (PDV) da ECF modelo:\"MP-4000\"")},
                    {u("[ERRO C400.05] Numero do Caixa da ECF Não Informado"),
                     u("Informar o número do caixa da ECF no Cadastro de Caixas (PDV) da ECF modelo:\"MP-4000\"")}};
    QTest::newRow("000.11 company's municipality")
        << "municipio"
        << Entradas{{u("[ERRO 000.11] Não foi encontrado o código do municipio do emitente"),
                     u("Entrar em contato com a Luma Informatica (65) 3000-0000")}};
    QTest::newRow("0001.08 and 0001.09 company's phone and fax")
        << "fone empresa"
        << Entradas{{u("[ERRO 0001.08] Fone do Emitente Invalido"), u("Entre em contato com o suporte")},
                    {u("[ERRO 0001.09] Fax do Emitente Invalido"), u("Entre em contato com o suporte")}};
    QTest::newRow("0100.11 to 0100.13 accountant's phone, fax and e-mail")
        << "contador"
        << Entradas{{u("[ERRO 0100.11] Fone do Contador Invalido"), contador},
                    {u("[ERRO 0100.12] Fax do Contador Invalido"), contador},
                    {u("[ERRO 0100.13] Email do Contador Invalido"), contador}};
}

void TstDicas::entradas()
{
    QFETCH(QString, caso);
    QFETCH(Entradas, esperadas);
    const auto produto = [this](const QVariant &unidade) {
        m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", 10}, {"NOME", "PRODUTO"}, {"UNIDADE", unidade},
                                              {"TIPO_PRODUTO", "P"}});
    };
    const auto inventario = [this](double custoTotal, const QString &indProp) {
        m_erp->Insere("INVENTARIO", QVariantMap{{"DATA", QDate(2023, 12, 31)}, {"COD_PRODUTO", 10},
                                                {"SALDO_INVENTARIO", 1.0}, {"CUSTO_UNIT", 1.0},
                                                {"CUSTO_TOTAL", custoTotal}, {"IND_PROP", indProp}});
    };
    const auto terminal = [this](const QVariant &serie, const QVariant &caixa) {
        m_erp->Insere("CAIXA_PDV", QVariantMap{{"MODELO_IMPRESSORA", "BEMATECH"}, {"MODELO_ECF", "MP-4000"},
                                               {"ECF_NUM_SERIE", serie}, {"ECF_NUM_CXA", caixa}});
    };
    if (caso == u"municipio")
        m_erp->Executa("UPDATE PARAMETRO2 SET COD_MUNICIPIO = NULL WHERE CODIGO = 1");
    if (caso == u"fone empresa")
        m_erp->Executa("UPDATE PARAMETR SET FONE = '3321', FAX = '123' WHERE CODIGO = 1");
    if (caso == u"contador")
        m_erp->Executa("UPDATE PARAMETRO2 SET FONE_CONTADOR = '33', FAX_CONTADOR = '12', EMAIL_CONTADOR = 'a@b' "
                       "WHERE CODIGO = 1");

    // The ERP's rows first: a run reads the ERP as it was when it began.
    if (caso == u"cliente invalido")
        m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 5}, {"NOME", "AB"}, {"CPF", "123"}});
    else if (caso == u"produto sem unidade")
        produto(" ");
    else if (caso == u"inventario sem custo" || caso == u"inventario proprietario") {
        produto("UN");
        inventario(caso == u"inventario sem custo" ? 0.0 : 1.0, caso == u"inventario sem custo" ? "0" : "5");
    } else if (caso == u"ecf sem serie")
        terminal(QVariant(), "003");
    else if (caso == u"ecf sem caixa")
        terminal("BE0001", " ");
    else if (caso == u"ecf sem nada")
        terminal(" ", QVariant());

    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.setIntervaloProgresso(0);
    QVERIFY(run.Abertura().GravaREG_0000());
    if (caso == u"fone empresa")
        run.Abertura().GravaREG_0005();
    else if (caso == u"contador")
        run.Abertura().GravaREG_0100();
    else if (caso == u"cliente ausente")
        run.Cadastros().Grava0150("C999");
    else if (caso == u"filial ausente")
        run.Cadastros().Grava0150("e7");
    else if (caso == u"fornecedor ausente")
        run.Cadastros().Grava0150("F99999999999");
    else if (caso == u"cliente invalido")
        run.Cadastros().Grava0150("C5");
    else if (caso == u"produto ausente")
        run.Cadastros().Grava0200(4242);
    else if (caso == u"produto sem unidade")
        run.Cadastros().Grava0200(10);
    else if (caso.startsWith(u"inventario"))
        run.Inventario().GravaREG_H005();
    else if (caso.startsWith(u"ecf"))
        run.Ecf().GravaREG_C400();
    QCOMPARE(retorno.erros, esperadas);
    for (const auto &[mensagem, dica] : std::as_const(retorno.erros))
        QVERIFY2(!dica.trimmed().isEmpty(), qPrintable(mensagem));
}

QTEST_GUILESS_MAIN(TstDicas)
#include "tst_dicas.moc"
