#include "ErpTeste.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/families/Abertura.h"
#include "generation/families/ApuracaoIcms.h"
#include "generation/families/Bloco1.h"
#include "generation/families/Cadastros.h"
#include "generation/families/Cartoes.h"
#include "generation/families/Compras.h"
#include "generation/families/Ecf.h"
#include "generation/families/Inventario.h"
#include "generation/families/Saidas.h"
#include "generation/families/Transferencias.h"
#include "staging/BancoTrabalho.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Participants, units and items registered once per run from a real test ERP.
class TstParticipantes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void umaVezPorExecucao_data();
    void umaVezPorExecucao();
    void clienteSoDigitos();
    void colunasPorTipo();
    void verificacoes_data();
    void verificacoes();
    void naoEncontrado_data();
    void naoEncontrado();
    void outraLetra();
    void unidades();
    void unidadeEmBranco();
    void produto_data();
    void produto();
    void produtoAusente();

private:
    void Cadastros();
    QList<QVariantMap> Linhas(const QString &tabela);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    std::unique_ptr<RetornoTeste> m_retorno;
    std::unique_ptr<TGeracaoSped> m_run;
};

void TstParticipantes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    Cadastros();
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    m_retorno = std::make_unique<RetornoTeste>();
    m_run = std::make_unique<TGeracaoSped>(op, *m_retorno);
    m_run->setIntervaloProgresso(0);
}

void TstParticipantes::cleanup()
{
    m_run.reset();
    m_retorno.reset();
    m_erp.reset();
    m_dir.reset();
}

void TstParticipantes::Cadastros()
{
    m_erp->Insere("CIDADE", {QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}},
                             QVariantMap{{"CODIGO", 2}, {"COD_CID_IBGE", 3550308}, {"UF", "SP"}}});
    // 131837800 is a valid MT registration; 00130000018 has a wrong check digit.
    m_erp->Insere("ACADCLIE", {QVariantMap{{"CODIGO", 15}, {"NOME", QString::fromUtf8("José da Conceição")},
                                           {"CGC", ""}, {"CPF", "123.456.789-09"}, {"INSCRICAO", "13.183.780-0"},
                                           {"ENDERECO", "Rua A"}, {"NUMERO", "12"}, {"PONTO_REFERENCIA", "Fundos"},
                                           {"BAIRRO", "Centro"}, {"CIDADE_ASMAT", 1}},
                               QVariantMap{{"CODIGO", 16}, {"NOME", "Zé"}, {"CGC", "123"}, {"CPF", ""},
                                           {"INSCRICAO", "00130000018"}, {"ENDERECO", "R"}, {"CIDADE_ASMAT", 1}},
                               QVariantMap{{"CODIGO", 17}, {"NOME", "Sem Cidade"}, {"CPF", "12345678909"},
                                           {"INSCRICAO", "131837800"}, {"ENDERECO", "Rua B"}, {"CIDADE_ASMAT", 99}},
                               QVariantMap{{"CODIGO", 18}, {"NOME", "Isento Ltda"}, {"CGC", "12.345.678/0001-90"},
                                           {"INSCRICAO", "ISENTO"}, {"ENDERECO", "Rua C"}, {"CIDADE_ASMAT", 1}}});
    m_erp->Insere("ACADFORN", {QVariantMap{{"CODIGO", 15}, {"RAZAO_SOCIAL", QString::fromUtf8("Distribuidora Pão")},
                                           {"CGC", "12345678000190"}, {"CPF", "12345678909"},
                                           {"INSCRICAO", "131837800"}, {"ENDERECO", "Av. B"}, {"NUMERO", "9"},
                                           {"BAIRRO", "Industrial"}, {"COD_CIDADE", 1}},
                               QVariantMap{{"CODIGO", 16}, {"RAZAO_SOCIAL", "AB"}, {"CGC", ""}, {"CPF", "1"},
                                           {"INSCRICAO", "1"}, {"ENDERECO", ""}, {"COD_CIDADE", 2}},
                               QVariantMap{{"CODIGO", 17}, {"RAZAO_SOCIAL", "Sitio Boa Vista"}, {"CPF", "12345678909"},
                                           {"INSCRICAO", "P-01100424.3/002"}, {"ENDERECO", "Estrada 1"},
                                           {"COD_CIDADE", 2}}});
    m_erp->Insere("ACADFILIAL", {QVariantMap{{"CODIGO", 2}, {"RAZAO_SOCIAL", "Loja 2"}, {"CGC", "12345678000270"},
                                             {"INSCRICAO", "131837800"}, {"ENDERECO", "Rua D"}, {"NUMERO", "1"},
                                             {"BAIRRO", "Norte"}, {"COD_CIDADE", 1}},
                                 QVariantMap{{"CODIGO", 3}, {"RAZAO_SOCIAL", "L3"}, {"CGC", "1"},
                                             {"INSCRICAO", "00130000018"}, {"ENDERECO", "R"}, {"COD_CIDADE", 2}}});
    m_erp->Insere("ACADPROD", {QVariantMap{{"CODIGO", 10}, {"NOME", QString::fromUtf8("Açúcar 1kg")},
                                           {"COD_BARRA", "789-1234"}, {"UNIDADE", "un"}, {"TIPO_PRODUTO", "P"},
                                           {"REFERENCIA5", "1701.99.00"}, {"CEST", "17.001.00"}},
                               QVariantMap{{"CODIGO", 11}, {"NOME", "Frete"}, {"UNIDADE", "UN"}, {"TIPO_PRODUTO", "S"}},
                               QVariantMap{{"CODIGO", 12}, {"NOME", "Farinha"}, {"UNIDADE", "Un"}, {"TIPO_PRODUTO", "M"}},
                               QVariantMap{{"CODIGO", 13}, {"NOME", "Kit"}, {"UNIDADE", "UN "}, {"TIPO_PRODUTO", "K"}},
                               QVariantMap{{"CODIGO", 14}, {"NOME", "Caixa"}, {"UNIDADE", "CX"}, {"TIPO_PRODUTO", "V"}},
                               QVariantMap{{"CODIGO", 15}, {"NOME", "Sem unidade"}, {"UNIDADE", "  "}, {"TIPO_PRODUTO", "X"}},
                               QVariantMap{{"CODIGO", 16}, {"NOME", "Sem tipo"}, {"UNIDADE", "KG"}},
                               QVariantMap{{"CODIGO", 17}, {"NOME", "Minusculo"}, {"UNIDADE", "KG"}, {"TIPO_PRODUTO", "m"}}});
}

QList<QVariantMap> TstParticipantes::Linhas(const QString &tabela)
{
    return LinhasStaging(m_run->Contexto().Staging().banco(), tabela);
}

void TstParticipantes::umaVezPorExecucao_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("codPart");
    QTest::newRow("supplier") << "F16" << "F16";
    QTest::newRow("customer") << "C16" << "16";
    QTest::newRow("branch") << "E3" << "E3";
}

void TstParticipantes::umaVezPorExecucao()
{
    QFETCH(QString, codigo);
    QFETCH(QString, codPart);
    m_run->Cadastros().Grava0150(codigo);
    const int entradas = int(m_retorno->erros.size());
    QVERIFY(entradas > 0);
    m_run->Cadastros().Grava0150(codigo);
    m_run->Cadastros().Grava0150(codigo.toLower());
    QCOMPARE(Linhas("REG_0150").size(), 1);
    QCOMPARE(Linhas("REG_0150").first().value("COD_PART").toString(), codPart);
    QCOMPARE(m_retorno->erros.size(), entradas); // checked and reported once
    QCOMPARE(m_retorno->log.count("- entrou Grava0150"), 3);
}

void TstParticipantes::clienteSoDigitos()
{
    m_run->Cadastros().Grava0150("C15");
    m_run->Cadastros().Grava0150("c15");
    const auto l = Linhas("REG_0150");
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.first().value("COD_PART").toString(), QStringLiteral("15"));
    QVERIFY(m_retorno->erros.isEmpty());
}

void TstParticipantes::colunasPorTipo()
{
    m_run->Contexto().DefineReg("C100");
    m_run->Cadastros().Grava0150("C15");
    QCOMPARE(m_run->Contexto().Reg(), QStringLiteral("C100 - *0150-C*"));
    m_run->Cadastros().Grava0150("F15");
    m_run->Cadastros().Grava0150("E2");
    QCOMPARE(m_run->Contexto().Reg(), QStringLiteral("C100 - *0150-C* - *0150-F* - *0150-E*"));
    QCOMPARE(LinhasStaging(m_run->Contexto().Staging().banco(), "REG_0150").size(), 3);
    const auto l = Linhas("REG_0150");
    QCOMPARE(l.size(), 3);
    const QVariantMap c = l.at(0);
    QCOMPARE(c.value("ID").toInt(), 1);
    QCOMPARE(c.value("ID_PAI").toInt(), 0);
    QVERIFY(!c.value("ID_PAI").isNull());
    QCOMPARE(c.value("NOME").toString(), QStringLiteral("Jose da Conceicao"));
    QCOMPARE(c.value("COD_PAIS").toString(), QStringLiteral("01058"));
    QCOMPARE(c.value("CNPJ").toString(), QString());
    QCOMPARE(c.value("CPF").toString(), QStringLiteral("12345678909"));
    QCOMPARE(c.value("IE").toString(), QStringLiteral("131837800"));
    QCOMPARE(c.value("COD_MUN").toString(), QStringLiteral("5103403"));
    QCOMPARE(c.value("SUFRAMA").toString(), QString());
    QCOMPARE(c.value("ENDERECO").toString(), QStringLiteral("Rua A"));
    QCOMPARE(c.value("NUM").toString(), QStringLiteral("12"));
    QCOMPARE(c.value("COMPL").toString(), QStringLiteral("Fundos"));
    QCOMPARE(c.value("BAIRRO").toString(), QStringLiteral("Centro"));
    const QVariantMap f = l.at(1);
    QCOMPARE(f.value("COD_PART").toString(), QStringLiteral("F15"));
    QCOMPARE(f.value("NOME").toString(), QStringLiteral("Distribuidora Pao"));
    QCOMPARE(f.value("CNPJ").toString(), QStringLiteral("12345678000190"));
    QCOMPARE(f.value("CPF").toString(), QStringLiteral("12345678909")); // the writer empties it
    QCOMPARE(f.value("COMPL").toString(), QString());
    const QVariantMap e = l.at(2);
    QCOMPARE(e.value("COD_PART").toString(), QStringLiteral("E2"));
    QCOMPARE(e.value("CPF").toString(), QString());
    QCOMPARE(e.value("BAIRRO").toString(), QStringLiteral("Norte"));
    QVERIFY(m_retorno->erros.isEmpty());
}

void TstParticipantes::verificacoes_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("dica");
    QTest::newRow("customer") << "C16"
                              << QStringList{"[ERRO 0150.03] NOME do Cliente Inválido (Cód= C16)",
                                             "[ERRO 0150.05/06] CPF/CNPJ do Cliente Inválido (Cód= C16)",
                                             "[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C16)",
                                             "[ERRO 0150.10] ENDEREÇO do Cliente Inválido (Cód= C16)"}
                              << "Corrigir o Cadastro de Cliente com o CODIGO:\"C16\"";
    QTest::newRow("supplier, one-digit registration not checked")
        << "F16"
        << QStringList{"[ERRO 0150.03] NOME do fornecedor Inválido (Cód= F16)",
                       "[ERRO 0150.05/06] CPF/CNPJ do fornecedor Inválido (Cód= F16)",
                       "[ERRO 0150.10] ENDEREÇO do fornecedor Inválido (Cód= F16)"}
        << "Corrigir o Cadastro de Fornecedor com o CODIGO:\"F16\"";
    QTest::newRow("branch, registration of another state")
        << "E3"
        << QStringList{"[ERRO 0150.03] NOME da Filial Inválido (Cód= E3)",
                       "[ERRO 0150.05/06] CPF/CNPJ da Filial Inválido (Cód= E3)",
                       "[ERRO 0150.07] INSC. ESTADUAL da Filial Inválida (Cód= E3)",
                       "[ERRO 0150.10] ENDEREÇO da Filial Inválido (Cód= E3)"}
        << "Corrigir o Cadastro de Filiar com o CODIGO:\"E3\"";
    QTest::newRow("missing city: empty code, registration checked against no state")
        << "C17"
        << QStringList{"[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C17)",
                       "[ERRO 0150.08] CÓD. CIDADE do Cliente Inválido (Cód= C17)"}
        << "Corrigir o Cadastro de Cliente com o CODIGO:\"C17\"";
    QTest::newRow("ISENTO is not validated") << "C18" << QStringList{} << "";
    QTest::newRow("rural producer of SP") << "F17" << QStringList{} << "";
}

void TstParticipantes::verificacoes()
{
    QFETCH(QString, codigo);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, dica);
    m_run->Cadastros().Grava0150(codigo);
    QStringList obtidas;
    for (const auto &e : m_retorno->erros) {
        obtidas << e.first;
        QCOMPARE(e.second, dica);
    }
    QCOMPARE(obtidas, mensagens);
    QCOMPARE(Linhas("REG_0150").size(), 1); // inserted whatever the checks found
}

void TstParticipantes::naoEncontrado_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("dica");
    const QString cliente = QString::fromUtf8("Incluir no Cadastro de Cliente (ou corrigir no documento do período que o usa) o CODIGO:");
    const QString filial = QString::fromUtf8("Incluir no Cadastro de Filiais (ou corrigir no documento do período que a usa) o CODIGO:");
    const QString fornecedor = QString::fromUtf8("Incluir no Cadastro de Fornecedor (ou corrigir no documento do período que o usa) o CODIGO:");
    QTest::newRow("customer") << "C999" << "[ERRO 0150.000C] Cliente Não Encontrado (Cód= C999)" << cliente + "\"C999\"";
    QTest::newRow("branch") << "e7" << "[ERRO 0150.000E] Filial Não Encontrada (Cód= E7)" << filial + "\"E7\"";
    QTest::newRow("supplier") << "F999" << "[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= F999)" << fornecedor + "\"F999\"";
    QTest::newRow("no digits") << "C" << "[ERRO 0150.000C] Cliente Não Encontrado (Cód= C)" << cliente + "\"C\"";
    QTest::newRow("beyond 32 bits") << "F99999999999" << "[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= F99999999999)"
                                    << fornecedor + "\"F99999999999\"";
    QTest::newRow("just beyond 32 bits") << "C2147483648" << "[ERRO 0150.000C] Cliente Não Encontrado (Cód= C2147483648)"
                                         << cliente + "\"C2147483648\"";
}

void TstParticipantes::naoEncontrado()
{
    QFETCH(QString, codigo);
    QFETCH(QString, mensagem);
    QFETCH(QString, dica);
    m_run->Cadastros().Grava0150(codigo);
    m_run->Cadastros().Grava0150(codigo); // not registered, so looked up and reported again
    QCOMPARE(m_retorno->erros, (QList<QPair<QString, QString>>{{mensagem, dica}, {mensagem, dica}}));
    QVERIFY(Linhas("REG_0150").isEmpty());
}

void TstParticipantes::outraLetra()
{
    m_run->Cadastros().Grava0150("X15");
    m_run->Cadastros().Grava0150("");
    QVERIFY(m_retorno->erros.isEmpty());
    QVERIFY(Linhas("REG_0150").isEmpty());
}

void TstParticipantes::unidades()
{
    QCOMPARE(m_run->Cadastros().Grava0190("kg"), QStringLiteral("1"));
    QCOMPARE(m_run->Cadastros().Grava0190("un"), QStringLiteral("2"));
    QCOMPARE(m_run->Cadastros().Grava0190("UN"), QStringLiteral("2"));
    QCOMPARE(m_run->Cadastros().Grava0190("Un"), QStringLiteral("2"));
    QCOMPARE(m_run->Cadastros().Grava0190("UN "), QStringLiteral("3")); // a trailing blank is another unit
    QCOMPARE(m_run->Cadastros().Grava0190("KG"), QStringLiteral("1"));
    const auto l = Linhas("REG_0190");
    QCOMPARE(l.size(), 3);
    QCOMPARE(l.at(1).value("DESCR").toString(), QStringLiteral("UN"));
    QCOMPARE(l.at(2).value("DESCR").toString(), QStringLiteral("UN "));
    QCOMPARE(l.at(2).value("UNID").toString(), QStringLiteral("3"));
    QVERIFY(l.at(0).value("ID_PAI").isNull());
    QCOMPARE(m_retorno->log.count("- entrou Grava00190"), 6);
}

void TstParticipantes::unidadeEmBranco()
{
    QCOMPARE(m_run->Cadastros().Grava0200(15), QStringLiteral("15"));
    QCOMPARE(m_retorno->erros,
             (QList<QPair<QString, QString>>{
                 {QString::fromUtf8("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= 15)"),
                  "Corrigir o Cadastro de Produtos com o CODIGO:\"15\""},
                 {QString::fromUtf8("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 15)"),
                  "Corrigir o Cadastro de Produtos com o CODIGO:\"15\""}}));
    QCOMPARE(Linhas("REG_0190").value(0).value("DESCR").toString(), QStringLiteral("UNID"));
    QCOMPARE(m_run->Cadastros().Grava0190(""), QStringLiteral("1"));
}

void TstParticipantes::produto_data()
{
    QTest::addColumn<QList<int>>("produtos");
    QTest::addColumn<QStringList>("tipos");
    QTest::addColumn<QStringList>("unidades");
    QTest::newRow("types and shared units") << QList<int>{12, 10, 11, 13, 14} << QStringList{"01", "00", "09", "00", "00"}
                                            << QStringList{"1", "1", "1", "2", "3"};
    QTest::newRow("types outside the table") << QList<int>{16, 17, 15} << QStringList{"99", "99", "99"}
                                             << QStringList{"1", "1", "2"};
}

void TstParticipantes::produto()
{
    QFETCH(QList<int>, produtos);
    QFETCH(QStringList, tipos);
    QFETCH(QStringList, unidades);
    for (int p : produtos)
        QCOMPARE(m_run->Cadastros().Grava0200(p), QString::number(p));
    for (int p : produtos)
        m_run->Cadastros().Grava0200(p);
    const auto l = Linhas("REG_0200");
    QCOMPARE(l.size(), produtos.size());
    QStringList obtidosTipos;
    QStringList obtidasUnidades;
    for (const auto &r : l) {
        obtidosTipos << r.value("TIPO_ITEM").toString();
        obtidasUnidades << r.value("UNID_INV").toString();
    }
    QCOMPARE(obtidosTipos, tipos);
    QCOMPARE(obtidasUnidades, unidades);
}

void TstParticipantes::produtoAusente()
{
    m_run->Contexto().DefineReg("C170");
    QCOMPARE(m_run->Cadastros().Grava0200(10), QStringLiteral("10"));
    QCOMPARE(m_run->Contexto().Reg(), QStringLiteral("C170 - *0200*"));
    const QVariantMap r = Linhas("REG_0200").value(0);
    QCOMPARE(r.value("COD_ITEM").toString(), QStringLiteral("10"));
    QCOMPARE(r.value("DESCR_ITEM").toString(), QStringLiteral("Acucar 1kg"));
    QCOMPARE(r.value("COD_BARRA").toString(), QStringLiteral("7891234"));
    QCOMPARE(r.value("COD_NCM").toString(), QStringLiteral("17019900"));
    QCOMPARE(r.value("CEST").toString(), QStringLiteral("1700100"));
    QCOMPARE(r.value("ALIQ_ICMS").toDouble(), 0.0);
    QCOMPARE(r.value("ID_PAI").toInt(), 0);

    QCOMPARE(m_run->Cadastros().Grava0200(4242), QStringLiteral("4242"));
    QCOMPARE(m_retorno->erros.last(),
             qMakePair(QString::fromUtf8("[ERRO 0200.000] Produto Não Encontrado (Cód= 4242)"),
                       QString::fromUtf8("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o "
                                         "usa) o CODIGO:\"4242\"")));
    QCOMPARE(Linhas("REG_0200").size(), 1);
    QCOMPARE(m_retorno->log.count("- entrou Grava0200"), 2);
}

QTEST_GUILESS_MAIN(TstParticipantes)
#include "tst_participantes.moc"
