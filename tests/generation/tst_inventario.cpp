#include "Arquivos.h"
#include "RunFamilia.h"
#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

// The physical inventory (H005, H010) with its items, units and owners, from
// a real test ERP.
class TstInventario : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataDoInventario_data();
    void dataDoInventario();
    void naoIncluir();
    void semInventarioNaData();
    void filtrosETotal();
    void valorUnitarioSemArredondar();
    void proprietarios_data();
    void proprietarios();
    void produtosEUnidades();
    void linhasNoArquivo();
    void leituraNaoCresceComOInventario();

private:
    void Produto(int codigo, const QVariant &unidade, const QString &tipo = "P");
    void Linha(int produto, double saldo, double custoUnit, const QVariant &custoTotal, const QVariant &indProp = "0",
               const QVariant &participante = QVariant(), const QDate &data = QDate(2023, 12, 31));
    TOpcoesGeracao Opcoes(const QString &inicio, const QString &fim, bool inventario = true) const;
    std::unique_ptr<TGeracaoSped> Run(const QString &inicio = "01/02/2024", const QString &fim = "29/02/2024",
                                      bool inventario = true);
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);
    QStringList Coluna(TGeracaoSped &run, const QString &tabela, const char *coluna);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

void TstInventario::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 77}, {"NOME", "CLIENTE"}, {"CPF", "12345678909"},
                                          {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    m_erp->Insere("ACADFORN", QVariantMap{{"CODIGO", 12}, {"RAZAO_SOCIAL", "FORNECEDOR"}, {"CGC", "12345678000190"},
                                          {"ENDERECO", "RUA B"}, {"COD_CIDADE", 1}});
}

void TstInventario::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstInventario::Produto(int codigo, const QVariant &unidade, const QString &tipo)
{
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", codigo}, {"NOME", QStringLiteral("PRODUTO %1").arg(codigo)},
                                          {"UNIDADE", unidade}, {"TIPO_PRODUTO", tipo}});
}

void TstInventario::Linha(int produto, double saldo, double custoUnit, const QVariant &custoTotal,
                          const QVariant &indProp, const QVariant &participante, const QDate &data)
{
    m_erp->Insere("INVENTARIO", QVariantMap{{"DATA", data}, {"COD_PRODUTO", produto}, {"SALDO_INVENTARIO", saldo},
                                            {"CUSTO_UNIT", custoUnit}, {"CUSTO_TOTAL", custoTotal},
                                            {"IND_PROP", indProp}, {"PARTICIPANTE", participante}});
}

TOpcoesGeracao TstInventario::Opcoes(const QString &inicio, const QString &fim, bool inventario) const
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.Inventario = inventario;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    return op;
}

std::unique_ptr<TGeracaoSped> TstInventario::Run(const QString &inicio, const QString &fim, bool inventario)
{
    return AbreRunFamilia(Opcoes(inicio, fim, inventario), m_retorno);
}

QList<QVariantMap> TstInventario::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}

QStringList TstInventario::Coluna(TGeracaoSped &run, const QString &tabela, const char *coluna)
{
    return ColunaDoRun(run, tabela, coluna);
}

void TstInventario::dataDoInventario_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("produto");
    QTest::newRow("January") << "01/01/2024" << "31/01/2024" << "2023-12-31" << "2023";
    QTest::newRow("February, leap year") << "01/02/2024" << "29/02/2024" << "2023-12-31" << "2023";
    QTest::newRow("December: the year before, not its own") << "01/12/2024" << "31/12/2024" << "2023-12-31" << "2023";
    QTest::newRow("January of the next year") << "01/01/2025" << "31/01/2025" << "2024-12-31" << "2024";
}

void TstInventario::dataDoInventario()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, data);
    QFETCH(QString, produto);
    for (int ano : {2022, 2023, 2024}) {
        Produto(ano, "UN");
        Linha(ano, 1, 10, 10.0, "0", QVariant(), QDate(ano, 12, 31));
    }
    Linha(2023, 1, 10, 10.0, "0", QVariant(), QDate(2023, 12, 30)); // another day of the same year
    auto run = Run(inicio, fim);
    run->Inventario().GravaREG_H005();
    const auto h005 = Linhas(*run, "REG_H005");
    QCOMPARE(h005.size(), 1);
    QCOMPARE(h005.first().value("DT_INV").toString(), data);
    QCOMPARE(h005.first().value("VL_INV").toDouble(), 10.0);
    QCOMPARE(Coluna(*run, "REG_H010", "COD_ITEM"), QStringList{produto});
}

void TstInventario::naoIncluir()
{
    Produto(1, "UN");
    Linha(1, 1, 10, 10.0);
    auto run = Run("01/02/2024", "29/02/2024", false);
    const qint64 antes = run->Contexto().ExecucoesErp();
    run->Inventario().GravaREG_H005();
    QCOMPARE(m_retorno.log, QStringList{"- entrou GravaREG_H005"});
    QCOMPARE(run->Contexto().ExecucoesErp(), antes);
    QVERIFY(Linhas(*run, "REG_H005").isEmpty());
    QVERIFY(Linhas(*run, "REG_H010").isEmpty());
}

void TstInventario::semInventarioNaData()
{
    Produto(1, "UN");
    Linha(1, 1, 10, 10.0, "0", QVariant(), QDate(2022, 12, 31));
    auto run = Run();
    run->Inventario().GravaREG_H005();
    const auto h005 = Linhas(*run, "REG_H005");
    QCOMPARE(h005.size(), 1);
    QCOMPARE(h005.first().value("VL_INV").toDouble(), 0.0);
    QCOMPARE(h005.first().value("MOT_INV").toString(), QStringLiteral("01"));
    QVERIFY(h005.first().value("ID_PAI").isNull());
    QVERIFY(Linhas(*run, "REG_H010").isEmpty());
    QVERIFY(m_retorno.erros.isEmpty());
}

// Only a positive balance and unit cost are inventoried; services never are;
// a product missing from the ERP is.
void TstInventario::filtrosETotal()
{
    Produto(1, "UN");
    Produto(2, "UN", "S");
    Produto(3, "UN");
    Produto(4, "UN");
    Produto(5, "UN");
    Produto(6, "UN", "s"); // the service letter is compared exactly
    Linha(5, 2, 20, 40.0);
    Linha(1, 4, 25, 100.0);
    Linha(2, 1, 50, 50.0);   // service
    Linha(3, 0, 10, 10.0);   // no balance
    Linha(3, -1, 10, -10.0); // negative balance
    Linha(4, 1, 0, 30.0);    // no unit cost
    Linha(99, 1, 5, 5.0);    // missing product
    Linha(6, 1, 7, 7.0);
    auto run = Run();
    run->Inventario().GravaREG_H005();
    QCOMPARE(Linhas(*run, "REG_H005").value(0).value("VL_INV").toDouble(), 152.0);
    const auto h010 = Linhas(*run, "REG_H010");
    QCOMPARE(Coluna(*run, "REG_H010", "COD_ITEM"), (QStringList{"1", "5", "6", "99"}));
    for (const QVariantMap &l : h010) {
        QCOMPARE(l.value("ID_PAI").toInt(), 1);
        QCOMPARE(l.value("REG").toString(), QStringLiteral("H010"));
        QCOMPARE(l.value("TXT_COMPL").toString(), QString());
        QVERIFY(!l.value("TXT_COMPL").isNull());
        QCOMPARE(l.value("COD_CTA").toString(), QStringLiteral("0"));
        QCOMPARE(l.value("VL_ITEM_IR").toDouble(), l.value("VL_ITEM").toDouble());
    }
    QCOMPARE(h010.at(0).value("QTD").toDouble(), 4.0);
    QCOMPARE(h010.at(0).value("VL_ITEM").toDouble(), 100.0);
    QCOMPARE(h010.at(0).value("VL_UNIT").toDouble(), 25.0);
    QCOMPARE(m_retorno.erros, (QList<QPair<QString, QString>>{
                                  {QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 99)"), QString::fromUtf8("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:\"99\"")}}));
}

void TstInventario::valorUnitarioSemArredondar()
{
    Produto(1, "UN");
    Produto(2, "KG");
    Linha(1, 0.6, 3.3333, 2.0);
    Linha(2, 3, 3.3333, 10.0);
    auto run = Run();
    run->Inventario().GravaREG_H005();
    const auto h010 = Linhas(*run, "REG_H010");
    QCOMPARE(h010.size(), 2);
    QCOMPARE(h010.at(0).value("VL_UNIT").toDouble(), 2.0 / 0.6);
    QCOMPARE(h010.at(1).value("VL_UNIT").toDouble(), 10.0 / 3.0);
    QCOMPARE(h010.at(0).value("QTD").toDouble(), 0.6);
    QCOMPARE(Linhas(*run, "REG_H005").value(0).value("VL_INV").toDouble(), 12.0);
}

void TstInventario::proprietarios_data()
{
    QTest::addColumn<QVariant>("indProp");
    QTest::addColumn<QVariant>("participante");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("codPart");
    QTest::addColumn<QStringList>("registrados"); // REG_0150
    QTest::addColumn<QString>("erro");
    QTest::newRow("own stock") << QVariant("0") << QVariant() << "0" << "" << QStringList{} << "";
    QTest::newRow("owner not given") << QVariant() << QVariant(12) << "0" << "" << QStringList{} << "";
    QTest::newRow("owner blank") << QVariant(" ") << QVariant() << "0" << "" << QStringList{} << "";
    QTest::newRow("held by a customer") << QVariant("1") << QVariant(77) << "1" << "77" << QStringList{"77"} << "";
    QTest::newRow("held for a supplier") << QVariant("2") << QVariant(12) << "2" << "F12" << QStringList{"F12"} << "";
    QTest::newRow("outside the domain")
        << QVariant("3") << QVariant(12) << "3" << "" << QStringList{}
        << QString::fromUtf8("[ERRO H010.07] Indicador de Propriedade Inválido: \"3\" (Cod Produto = 1 )");
}

void TstInventario::proprietarios()
{
    QFETCH(QVariant, indProp);
    QFETCH(QVariant, participante);
    QFETCH(QString, escrito);
    QFETCH(QString, codPart);
    QFETCH(QStringList, registrados);
    QFETCH(QString, erro);
    Produto(1, "UN");
    Linha(1, 1, 10, 10.0, indProp, participante);
    auto run = Run();
    run->Inventario().GravaREG_H005();
    const QVariantMap l = Linhas(*run, "REG_H010").value(0);
    QCOMPARE(l.value("IND_PROP").toString(), escrito);
    QCOMPARE(l.value("COD_PART").toString(), codPart);
    QVERIFY(!l.value("COD_PART").isNull());
    QCOMPARE(Coluna(*run, "REG_0150", "COD_PART"), registrados);
    QCOMPARE(m_retorno.erros.size(), erro.isEmpty() ? 0 : 1);
    if (!erro.isEmpty())
        QCOMPARE(m_retorno.erros.first().first, erro);
}

// Items and units are registered in inventory order, with the problems of
// their registrations, and a zero cost is reported but kept.
void TstInventario::produtosEUnidades()
{
    Produto(3, "cx");
    Produto(1, "UN");
    Produto(2, " ");
    Produto(4, "CX");
    Linha(4, 1, 1, 1.0);
    Linha(2, 1, 1, 0.0);
    Linha(3, 1, 1, 1.0, "2", 12);
    Linha(1, 1, 1, 1.0);
    Linha(7, 1, 1, 1.0, "2", 99); // missing product held for a missing supplier
    auto run = Run();
    run->Inventario().GravaREG_H005();
    QCOMPARE(Coluna(*run, "REG_H010", "COD_ITEM"), (QStringList{"1", "2", "3", "4", "7"}));
    QCOMPARE(Coluna(*run, "REG_0200", "COD_ITEM"), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(Coluna(*run, "REG_0190", "DESCR"), (QStringList{"UN", "UNID", "CX"}));
    QCOMPARE(Coluna(*run, "REG_0190", "UNID"), (QStringList{"1", "2", "3"}));
    QCOMPARE(Coluna(*run, "REG_H010", "UNID"), (QStringList{"1", "2", "3", "3", "2"}));
    QCOMPARE(Coluna(*run, "REG_0200", "UNID_INV"), (QStringList{"1", "2", "3", "3"}));
    QCOMPARE(Coluna(*run, "REG_0150", "COD_PART"), QStringList{"F12"});
    QCOMPARE(Linhas(*run, "REG_H005").value(0).value("VL_INV").toDouble(), 4.0);
    const QString dica = QStringLiteral("Corrigir o Cadastro de Produtos com o CODIGO:\"2\"");
    QCOMPARE(m_retorno.erros,
             (QList<QPair<QString, QString>>{
                 {QStringLiteral("[ERRO H010.06] Custo Total do Item: ZERADO (Cod Produto = 2 )"),
                  QString::fromUtf8("Corrigir o Inventário do Produto com o CODIGO:\"2\"")},
                 {QString::fromUtf8("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= 2)"), dica},
                 {QString::fromUtf8("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 2)"), dica},
                 {QString::fromUtf8("[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= F99)"),
                  QString::fromUtf8("Incluir no Cadastro de Fornecedor (ou corrigir no documento do período que o "
                                    "usa) o CODIGO:\"F99\"")},
                 {QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 7)"), QString::fromUtf8("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:\"7\"")}}));
}

// The whole run writes block H from the staged rows: the unit of an item
// comes from its 0200 row, values are rounded only there.
void TstInventario::linhasNoArquivo()
{
    Produto(1, "UN");
    Produto(2, "KG");
    Linha(1, 0.6, 3.3333, 2.0);
    Linha(2, 3, 10, 30.0, QVariant(), QVariant());
    Linha(2, 1.5, 10, 15.0, "1", 77);
    TGeracaoSped run(Opcoes("01/02/2024", "29/02/2024"), m_retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QStringList bloco;
    for (const QString &l : LinhasArquivo(r.arquivo))
        if (l.startsWith(QStringLiteral("|H")) || l.startsWith(QStringLiteral("|0190|"))
            || l.startsWith(QStringLiteral("|9900|H")))
            bloco << l;
    QCOMPARE(bloco, (QStringList{"|0190|1|UN|", "|0190|2|KG|", "|H001|0|", "|H005|31122023|47,00|01|",
                                 "|H010|1|1|0,600|3,333333|2,00|0|||0|2,00|",
                                 "|H010|2|2|3,000|10,000000|30,00|0|||0|30,00|",
                                 "|H010|2|2|1,500|10,000000|15,00|1|77||0|15,00|", "|H990|6|", "|9900|H001|1|",
                                 "|9900|H005|1|", "|9900|H010|3|", "|9900|H990|1|"}));
}

// The inventory and its products and owners cost the same statements
// whatever their number.
void TstInventario::leituraNaoCresceComOInventario()
{
    QList<qint64> execucoes;
    for (int tamanho : {2, 20}) {
        if (tamanho != 2) {
            cleanup();
            init();
        }
        for (int p = 1; p <= tamanho; ++p) {
            Produto(p, p % 2 ? "UN" : "KG");
            Linha(p, p, 1, double(p), p % 3 == 0 ? "2" : "0", p % 3 == 0 ? QVariant(12) : QVariant());
            Linha(p, 1, 1, 1.0, "1", 77);
        }
        auto run = Run();
        const qint64 antes = run->Contexto().ExecucoesErp();
        run->Inventario().GravaREG_H005();
        QCOMPARE(Linhas(*run, "REG_H010").size(), 2 * tamanho);
        execucoes << run->Contexto().ExecucoesErp() - antes;
    }
    QCOMPARE(execucoes.at(0), execucoes.at(1));
    QVERIFY(execucoes.at(0) <= 5); // with the count for the progress
}

QTEST_GUILESS_MAIN(TstInventario)
#include "tst_inventario.moc"
