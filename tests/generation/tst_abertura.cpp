#include "ErpTeste.h"
#include "RunFamilia.h"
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

// The opening registers, block E and the 1010 indicators, staged from a real
// test ERP.
class TstAbertura : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void codigoVersao_data();
    void codigoVersao();
    void registro0000();
    void contadorSalvoQuandoAceito();
    void telefonesEEmail_data();
    void telefonesEEmail();
    void municipioAusente();
    void registro0015SemSubstituto();
    void blocoE();
    void indicadores1010_data();
    void indicadores1010();

private:
    void Empresa(const QVariantMap &param1 = {}, const QVariantMap &param2 = {});
    TOpcoesGeracao Opcoes(const QString &inicio = "01/01/2024", const QString &fim = "31/01/2024") const;
    static QVariantMap Linha(TGeracaoSped &run, const QString &tabela, int n = 0);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstAbertura::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
}

void TstAbertura::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstAbertura::Empresa(const QVariantMap &param1, const QVariantMap &param2)
{
    QVariantMap p1{{"CODIGO", 1}, {"RAZAO_SOCIAL", QString::fromUtf8(" Mercearia São José Ltda ")},
                   {"CGC", "12.345.678/0001-90"}, {"UF", "MT"}, {"INSCRICAO", "13.123.456-7"},
                   {"FONE", "(65) 3321-4567"}, {"FAX", ""}, {"FANTASIA", QString::fromUtf8("Mercearia São José")},
                   {"CEP", "78.000-100"}, {"ENDERECO", QString::fromUtf8("Avenida Getúlio Vargas")},
                   {"NUMERO", "1234567"}, {"BAIRRO", "Centro"}, {"E_MAIL", "loja@merc.com.br"}};
    for (auto it = param1.cbegin(); it != param1.cend(); ++it)
        p1[it.key()] = it.value();
    QVariantMap p2{{"CODIGO", 1}, {"NOME_CONTADOR", QString::fromUtf8("João Contábil")}, {"CPF_CONTADOR", "123.456.789-09"},
                   {"CRC_CONTADOR", "MT-012345/O-1"}, {"CNPJ_CONTADOR", "98.765.432/0001-10"},
                   {"CEP_CONTADOR", "78.005-000"}, {"END_CONTADOR", "Rua das Flores"}, {"BAIRRO_CONTADOR", "Goiabeiras"},
                   {"FONE_CONTADOR", "(65) 3624-1000"}, {"FAX_CONTADOR", ""}, {"EMAIL_CONTADOR", "joao@contab.com"},
                   {"COD_MUNICIPIO", 5103403}, {"COD_SUBSTITUTO_TRIBUTARIO", "1234.5678-9"}};
    for (auto it = param2.cbegin(); it != param2.cend(); ++it)
        p2[it.key()] = it.value();
    m_erp->Insere("PARAMETR", p1);
    m_erp->Insere("PARAMETRO2", p2);
}

TOpcoesGeracao TstAbertura::Opcoes(const QString &inicio, const QString &fim) const
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.TelefoneSuporte = "(65) 3000-0000";
    op.Erp = m_erp->Parametros();
    return op;
}

QVariantMap TstAbertura::Linha(TGeracaoSped &run, const QString &tabela, int n)
{
    return LinhasDoRun(run, tabela).value(n);
}

void TstAbertura::codigoVersao_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<QString>("codigo");
    QTest::newRow("June 2013") << QDate(2013, 6, 1) << QDate(2013, 6, 30) << "007";
    QTest::newRow("first half 2012") << QDate(2012, 1, 1) << QDate(2012, 6, 30) << "005";
    QTest::newRow("second half 2012") << QDate(2012, 7, 1) << QDate(2012, 12, 31) << "006";
    QTest::newRow("across the 2012 halves") << QDate(2012, 6, 1) << QDate(2012, 7, 31) << "";
    QTest::newRow("end before start") << QDate(2013, 6, 1) << QDate(2012, 3, 15) << "005";
    QTest::newRow("2016") << QDate(2016, 3, 1) << QDate(2016, 3, 31) << "010";
    QTest::newRow("2019") << QDate(2019, 12, 1) << QDate(2019, 12, 31) << "013";
    QTest::newRow("2021") << QDate(2021, 2, 1) << QDate(2021, 2, 28) << "015";
    QTest::newRow("2022") << QDate(2022, 1, 1) << QDate(2022, 12, 31) << "016";
    QTest::newRow("2023") << QDate(2023, 5, 1) << QDate(2023, 5, 31) << "017";
    QTest::newRow("2024 whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << "018";
    QTest::newRow("across a year") << QDate(2023, 12, 1) << QDate(2024, 1, 31) << "";
    QTest::newRow("31/12/2024") << QDate(2024, 12, 1) << QDate(2024, 12, 31) << "018";
    QTest::newRow("01/01/2025") << QDate(2025, 1, 1) << QDate(2025, 1, 31) << "019";
    QTest::newRow("31/12/2025") << QDate(2025, 12, 1) << QDate(2025, 12, 31) << "019";
    QTest::newRow("01/01/2026") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << "020";
    QTest::newRow("31/12/2026") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "020";
    QTest::newRow("across 2025 and 2026") << QDate(2025, 12, 1) << QDate(2026, 1, 31) << "";
    QTest::newRow("01/01/2027") << QDate(2027, 1, 1) << QDate(2027, 1, 31) << "021";
    QTest::newRow("31/12/2027") << QDate(2027, 12, 1) << QDate(2027, 12, 31) << "021";
    QTest::newRow("one day") << QDate(2027, 1, 15) << QDate(2027, 1, 15) << "021";
    QTest::newRow("01/01/2028") << QDate(2028, 1, 1) << QDate(2028, 1, 31) << "";
}

void TstAbertura::codigoVersao()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(QString, codigo);
    QCOMPARE(TGeracaoSped::CodigoVersao(inicio, fim), codigo);
}

void TstAbertura::registro0000()
{
    Empresa();
    TOpcoesGeracao op = Opcoes("01/06/2013", "30/06/2013");
    op.Substituto = true;
    op.Industrial = true;
    op.Perfil = u'B';
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    QVERIFY(run.Abertura().GravaREG_0000());
    run.Abertura().GravaREG_0005();
    run.Abertura().GravaREG_0015();
    run.Abertura().GravaREG_0100();
    QCOMPARE(run.Contexto().CodigoVersao(), QStringLiteral("007"));
    QCOMPARE(retorno.erros.size(), 0);
    QCOMPARE(retorno.iniciada, 1);

    const QVariantMap r0 = Linha(run, "REG_0000");
    QCOMPARE(r0.value("ID").toInt(), 1);
    QVERIFY(r0.value("ID_PAI").isNull());
    QCOMPARE(r0.value("COD_VER").toString(), QStringLiteral("007"));
    QCOMPARE(r0.value("COD_FIN").toString(), QStringLiteral("1"));
    QCOMPARE(r0.value("DT_INI").toString(), QStringLiteral("2013-06-01"));
    QCOMPARE(r0.value("DT_FIN").toString(), QStringLiteral("2013-06-30"));
    QCOMPARE(r0.value("NOME").toString(), QStringLiteral("Mercearia Sao Jose Ltda"));
    QCOMPARE(r0.value("CNPJ").toString(), QStringLiteral("12345678000190"));
    QCOMPARE(r0.value("UF").toString(), QStringLiteral("MT"));
    QCOMPARE(r0.value("IE").toString(), QStringLiteral("131234567"));
    QCOMPARE(r0.value("COD_MUN").toString(), QStringLiteral("5103403"));
    QCOMPARE(r0.value("IND_PERFIL").toString(), QStringLiteral("B"));
    QCOMPARE(r0.value("IND_ATIV").toString(), QStringLiteral("0"));

    const QVariantMap r5 = Linha(run, "REG_0005");
    QCOMPARE(r5.value("FANTASIA").toString(), QStringLiteral("Mercearia Sao Jose"));
    QCOMPARE(r5.value("CEP").toString(), QStringLiteral("78000100"));
    QCOMPARE(r5.value("ENDERECO").toString(), QStringLiteral("Avenida Getulio Vargas"));
    QCOMPARE(r5.value("NUM").toString(), QStringLiteral("123456"));
    QCOMPARE(r5.value("FONE").toString(), QStringLiteral("6533214567"));

    const QVariantMap r15 = Linha(run, "REG_0015");
    QCOMPARE(r15.value("UF_ST").toString(), QStringLiteral("MT"));
    QCOMPARE(r15.value("IE_ST").toString(), QStringLiteral("123456789"));

    const QVariantMap r100 = Linha(run, "REG_0100");
    QCOMPARE(r100.value("NOME").toString(), QStringLiteral("Joao Contabil"));
    QCOMPARE(r100.value("CPF").toString(), QStringLiteral("12345678909"));
    QCOMPARE(r100.value("CRC").toString(), QStringLiteral("MT-012345/O-1"));
    QCOMPARE(r100.value("CNPJ").toString(), QStringLiteral("98765432000110"));
    QCOMPARE(r100.value("CEP").toString(), QStringLiteral("78005000"));
    QCOMPARE(r100.value("COD_MUN").toString(), QStringLiteral("5103403"));
}

void TstAbertura::contadorSalvoQuandoAceito()
{
    Empresa();
    TOpcoesGeracao op = Opcoes();
    op.DadosContador = {{"NOME_CONTADOR", "MARIA NOVA"}, {"EMAIL_CONTADOR", "maria@nova.com"},
                        {"RAZAO_SOCIAL", "nao e do contador"}};
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    QVERIFY(run.Abertura().GravaREG_0000());
    run.Abertura().GravaREG_0100();
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(), QStringLiteral("MARIA NOVA"));
    QCOMPARE(Linha(run, "REG_0100").value("EMAIL").toString(), QStringLiteral("maria@nova.com"));
    QCOMPARE(m_erp->Valor("SELECT RAZAO_SOCIAL FROM PARAMETR").toString().trimmed(), QString::fromUtf8("Mercearia São José Ltda"));
}

void TstAbertura::telefonesEEmail_data()
{
    QTest::addColumn<QVariantMap>("param1");
    QTest::addColumn<QVariantMap>("param2");
    QTest::addColumn<QStringList>("erros");
    const QString dica0001 = "Entre em contato com o suporte";
    QTest::newRow("all valid") << QVariantMap{} << QVariantMap{} << QStringList{};
    QTest::newRow("company phone 9 digits") << QVariantMap{{"FONE", "653321456"}} << QVariantMap{}
                                            << QStringList{"[ERRO 0001.08] Fone do Emitente Invalido"};
    QTest::newRow("company phone empty") << QVariantMap{{"FONE", QVariant()}} << QVariantMap{}
                                         << QStringList{"[ERRO 0001.08] Fone do Emitente Invalido"};
    QTest::newRow("company fax 9 digits") << QVariantMap{{"FAX", "653321456"}} << QVariantMap{}
                                          << QStringList{"[ERRO 0001.09] Fax do Emitente Invalido"};
    QTest::newRow("company fax 10 digits") << QVariantMap{{"FAX", "6533214567"}} << QVariantMap{} << QStringList{};
    QTest::newRow("accountant phone, fax and e-mail")
        << QVariantMap{} << QVariantMap{{"FONE_CONTADOR", "3624"}, {"FAX_CONTADOR", "12"}, {"EMAIL_CONTADOR", " a@b.c "}}
        << QStringList{"[ERRO 0100.11] Fone do Contador Invalido", "[ERRO 0100.12] Fax do Contador Invalido",
                       "[ERRO 0100.13] Email do Contador Invalido"};
    QTest::newRow("e-mail of 6 characters") << QVariantMap{} << QVariantMap{{"EMAIL_CONTADOR", "a@b.cc"}} << QStringList{};
}

void TstAbertura::telefonesEEmail()
{
    QFETCH(QVariantMap, param1);
    QFETCH(QVariantMap, param2);
    QFETCH(QStringList, erros);
    Empresa(param1, param2);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    QVERIFY(run.Abertura().GravaREG_0000());
    run.Abertura().GravaREG_0005();
    run.Abertura().GravaREG_0015();
    run.Abertura().GravaREG_0100();
    QStringList obtidos;
    for (const auto &e : retorno.erros) {
        obtidos << e.first;
        QCOMPARE(e.second, e.first.contains("0100.") ? QStringLiteral("Corrigir os Dados do Contador na tela de emissão do SPED fiscal")
                                                     : QStringLiteral("Entre em contato com o suporte"));
    }
    QCOMPARE(obtidos, erros);
    // The rows are staged whatever the checks found.
    QCOMPARE(Linha(run, "REG_0005").value("ID").toInt(), 1);
    QCOMPARE(Linha(run, "REG_0100").value("ID").toInt(), 1);
}

void TstAbertura::municipioAusente()
{
    Empresa({}, {{"COD_MUNICIPIO", QVariant()}});
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    QVERIFY(run.Abertura().GravaREG_0000());
    QCOMPARE(retorno.erros, (QList<QPair<QString, QString>>{
                                {QString::fromUtf8("[ERRO 000.11] Não foi encontrado o código do municipio do emitente"),
                                 "Entrar em contato com a Luma Informatica (65) 3000-0000"}}));
    QCOMPARE(Linha(run, "REG_0000").value("COD_MUN").toString(), QString());
}

void TstAbertura::registro0015SemSubstituto()
{
    Empresa({}, {{"COD_SUBSTITUTO_TRIBUTARIO", QVariant()}});
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.Abertura().GravaREG_0015();
    QCOMPARE(Linha(run, "REG_0015").value("IE_ST").toString(), QString());
}

void TstAbertura::blocoE()
{
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes("01/05/2024", "31/05/2024"), retorno);
    run.Apuracao().GravaREG_E100();
    QCOMPARE(retorno.log, QStringList{"- entrou GravaREG_E100"});
    const QVariantMap e100 = Linha(run, "REG_E100");
    QCOMPARE(e100.value("DT_INI").toString(), QStringLiteral("2024-05-01"));
    QCOMPARE(e100.value("DT_FIN").toString(), QStringLiteral("2024-05-31"));
    const QVariantMap e110 = Linha(run, "REG_E110");
    int zeros = 0;
    for (auto it = e110.cbegin(); it != e110.cend(); ++it)
        if ((it.key().startsWith("VL_") || it.key() == "DEB_ESP") && !it.value().isNull() && it.value().toDouble() == 0)
            ++zeros;
    QCOMPARE(zeros, 14);
    const QVariantMap e116 = Linha(run, "REG_E116");
    QCOMPARE(e116.value("ID_PAI").toLongLong(), e110.value("ID").toLongLong());
    QCOMPARE(e116.value("COD_OR").toString(), QStringLiteral("000"));
    QCOMPARE(e116.value("DT_VCTO").toString(), QStringLiteral("2024-05-31"));
    QCOMPARE(e116.value("COD_REC").toString(), QStringLiteral("0"));
    QCOMPARE(e116.value("MES_REF").toString(), QStringLiteral("052024"));
}

void TstAbertura::indicadores1010_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("cb1600");
    QTest::addColumn<QStringList>("tabelas"); // staged before GravaREG_1010
    QTest::addColumn<QString>("esperado");    // the 13 indicators
    QTest::newRow("nothing") << "01/01/2024" << "MT" << true << QStringList{} << "NNNNNNNNNNNNN";
    QTest::newRow("2021 card totals") << "01/01/2021" << "MT" << true << QStringList{"REG_1600"} << "NNNNNNSNNNNNN";
    QTest::newRow("2021 card totals, box unticked") << "01/01/2021" << "MT" << false << QStringList{"REG_1600"} << "NNNNNNNNNNNNN";
    QTest::newRow("2022 payment institutions") << "01/01/2022" << "MT" << false << QStringList{"REG_1601"} << "NNNNNNSNNNNNN";
    QTest::newRow("2022 ignores 1600") << "01/01/2022" << "MT" << true << QStringList{"REG_1600"} << "NNNNNNNNNNNNN";
    QTest::newRow("PE with GIAF rows") << "01/01/2024" << "PE" << true << QStringList{"REG_1960", "REG_1980"} << "NNNNNNNNNSNSN";
    QTest::newRow("MT with GIAF rows") << "01/01/2024" << "MT" << true << QStringList{"REG_1960", "REG_1970"} << "NNNNNNNNNNNNN";
    QTest::newRow("C185 rows") << "01/01/2024" << "MT" << true << QStringList{"REG_C185"} << "NNNNNNNNNNNNS";
}

void TstAbertura::indicadores1010()
{
    QFETCH(QString, inicio);
    QFETCH(QString, uf);
    QFETCH(bool, cb1600);
    QFETCH(QStringList, tabelas);
    QFETCH(QString, esperado);
    Empresa({{"UF", uf}});
    TOpcoesGeracao op = Opcoes(inicio, QDate::fromString(inicio, "dd/MM/yyyy").addMonths(1).addDays(-1).toString("dd/MM/yyyy"));
    op.Cb1600 = cb1600;
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    QVERIFY(run.Abertura().GravaREG_0000());
    for (const QString &t : tabelas) {
        QList<TBancoTrabalho::Campo> campos{{"ID", 1}, {"REG", t.mid(4)}};
        if (t == u"REG_1600")
            campos.append({"TOT_CREDITO", 10.0});
        else if (t == u"REG_1601")
            campos.append({"TOT_VS", 10.0});
        run.Contexto().Staging().Insere(t, campos);
    }
    run.Bloco1().GravaREG_1010();
    const QVariantMap r = Linha(run, "REG_1010");
    QString obtido;
    for (const char *c : {"IND_EXP", "IND_CCRF", "IND_COMB", "IND_USINA", "IND_VA", "IND_EE", "IND_CART", "IND_FORM",
                          "IND_AER", "IND_GIAF1", "IND_GIAF3", "IND_GIAF4", "IND_REST_RESSARC_COMPL_ICMS"})
        obtido += r.value(c).toString();
    QCOMPARE(obtido, esperado);
    QCOMPARE(r.value("ID").toInt(), 1);
    QCOMPARE(retorno.log.last(), QStringLiteral("- entrou GravaREG_1010"));
}

QTEST_GUILESS_MAIN(TstAbertura)
#include "tst_abertura.moc"
