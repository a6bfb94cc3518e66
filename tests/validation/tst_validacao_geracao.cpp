#include "ErpTeste.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "validation/TValidadorSped.h"

#include <QTemporaryDir>
#include <QtTest>

// A whole file written by the run, validated: a month of one NF-e and one
// NFC-e sale of a company whose registration data are right.
class TstValidacaoGeracao : public QObject
{
    Q_OBJECT

private slots:
    void arquivoDaGeracao_data();
    void arquivoDaGeracao();
};

void TstValidacaoGeracao::arquivoDaGeracao_data()
{
    QTest::addColumn<double>("aliquota");
    QTest::addColumn<QStringList>("regras"); // the findings expected, by rule
    QTest::newRow("sales without ICMS: clean") << 0.0 << QStringList{};
    // The assessment is written with zeros, so ICMS on the sales shows in E110.
    QTest::newRow("sales with ICMS: the assessment") << 17.0 << QStringList{"E-03"};
}

void TstValidacaoGeracao::arquivoDaGeracao()
{
    QFETCH(double, aliquota);
    QFETCH(QStringList, regras);

    QTemporaryDir dir;
    ErpTeste erp(dir.filePath("ERP.FDB"));
    erp.Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE LTDA"}, {"CGC", "11222333000181"},
                                       {"UF", "MT"}, {"INSCRICAO", "132458713"}, {"FONE", "6533214567"},
                                       {"FANTASIA", "LOJA"}, {"CEP", "78005000"}, {"ENDERECO", "RUA A"},
                                       {"NUMERO", "10"}, {"BAIRRO", "CENTRO"}, {"E_MAIL", "loja@teste.com.br"}});
    erp.Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"}, {"CPF_CONTADOR", "52998224725"},
                                         {"CRC_CONTADOR", "MT001234"}, {"FONE_CONTADOR", "6533334444"},
                                         {"EMAIL_CONTADOR", "contador@teste.com.br"}, {"COD_MUNICIPIO", 5103403}});
    erp.Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    erp.Insere("ACADCLIE", QVariantMap{{"CODIGO", 7}, {"NOME", "CLIENTE"}, {"CPF", "52998224725"},
                                       {"ENDERECO", "RUA B"}, {"NUMERO", "2"}, {"BAIRRO", "CENTRO"}, {"CIDADE_ASMAT", 1}});
    const double icms = 100.0 * aliquota / 100.0;
    const double base = aliquota > 0 ? 100.0 : 0.0;
    const QString cst = aliquota > 0 ? "000" : "040";
    struct Nota
    {
        int nnf;
        const char *modelo;
        const char *chave;
        int dest;
    };
    const Nota notas[] = {{10, "55", "51240111222333000181550010000000101123456780", 7},
                          {20, "65", "51240111222333000181650010000000201876543213", 0}};
    for (const Nota &n : notas) {
        erp.Insere("NFE", QVariantMap{{"NNF", n.nnf}, {"MODELO", n.modelo}, {"SERIE", "001"}, {"CSTAT", 100},
                                      {"CHNFE", n.chave}, {"DEMI", QDateTime(QDate(2024, 1, 15), QTime(10, 0))},
                                      {"DEST", n.dest}, {"TPOPR", "V"}, {"CODOPR", 0}, {"VNF", 100.0},
                                      {"VPROD", 100.0}, {"VDESC", 0.0}, {"MODFRETE", "9"}, {"VFRETE", 0.0},
                                      {"VSEG", 0.0}, {"VOUTRO", 0.0}, {"VBC", base}, {"VICMS", icms}, {"VBCST", 0.0},
                                      {"VST", 0.0}, {"VIPI", 0.0}, {"VPIS", 0.0}, {"VCOFINS", 0.0}});
        erp.Insere("NFE_ITEM", QVariantMap{{"NNF", n.nnf}, {"MODELO", n.modelo}, {"SERIE", "001"}, {"ICMS_CST", cst},
                                           {"PROD_CFOP", "5102"}, {"ICMS_PICMS", aliquota}, {"PROD_VPROD", 100.0},
                                           {"PROD_VFRETE", 0.0}, {"PROD_VSEG", 0.0}, {"PROD_VDESC", 0.0},
                                           {"ICMS_VBC", base}, {"ICMS_VICMS", icms}, {"ICMS_VBCST", 0.0},
                                           {"ICMS_VICMSST", 0.0}, {"IPI_VIPI", 0.0}});
    }

    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaSaida = dir.filePath("saida");
    op.PastaBase = dir.filePath("base");
    op.Erp = erp.Parametros();
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));

    const TResultadoValidacao v = TValidadorSped::ValidaArquivo(r.arquivo);
    QVERIFY(v.lido);
    QStringList obtidas;
    QStringList textos;
    for (const TOcorrencia &o : v.ocorrencias) {
        if (!obtidas.contains(o.regra))
            obtidas << o.regra;
        textos << o.Texto();
    }
    obtidas.sort();
    QVERIFY2(obtidas == regras, qPrintable(textos.join(u'\n')));
}

QTEST_GUILESS_MAIN(TstValidacaoGeracao)
#include "tst_validacao_geracao.moc"
