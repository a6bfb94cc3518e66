#include "MainTeste.h"
#include "Arquivos.h"
#include "Bloco9.h"
#include "writer/TArquivoSped.h"
#include "writer/TEscritorSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Each register's line for staged rows: fields, formats and counts per layout
// version and profile.
class TstLinhas : public QObject
{
    Q_OBJECT

private slots:
    void bloco0();
    void registro0015_data();
    void registro0015();
    void registro0200PorVersao();
    void formasDoC100();
    void serieDoC100_data();
    void serieDoC100();
    void filhosDoC100PorVersao_data();
    void filhosDoC100PorVersao();
    void c170LinhaInteira_data();
    void c170LinhaInteira();
    void c190();
    void ecfPorPerfil_data();
    void ecfPorPerfil();
    void aberturaDoBlocoC_data();
    void aberturaDoBlocoC();
    void blocosEeH();
    void bloco1PorVersao_data();
    void bloco1PorVersao();
    void dataVaziaENumeroComoTexto();

private:
    using Prepara = std::function<void(TBancoTrabalho &)>;
    // Stages 0000/0005 for `versao`, runs `prepara`, writes the file and returns its lines.
    static QStringList Escreve(const QString &versao, const Prepara &prepara, QChar perfil = u'A', bool cb1600 = true);
};

QStringList TstLinhas::Escreve(const QString &versao, const Prepara &prepara, QChar perfil, bool cb1600)
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.filePath("base"));
    dtm.Insere("REG_0000", {{"ID", 1}, {"REG", "0000"}, {"COD_VER", versao}, {"COD_FIN", "0"},
                            {"DT_INI", QDate(2024, 1, 1)}, {"DT_FIN", QDate(2024, 1, 31)}, {"NOME", "EMPRESA"},
                            {"CNPJ", "12345678000190"}, {"CPF", ""}, {"UF", "MT"}, {"IE", "131234567"},
                            {"COD_MUN", "5103403"}, {"IND_PERFIL", QString(perfil)}, {"IND_ATIV", "1"}});
    dtm.Insere("REG_0005", {{"ID", 1}, {"REG", "0005"}, {"FANTASIA", "LOJA"}, {"CEP", "78000000"},
                            {"ENDERECO", "RUA A"}, {"NUM", "10"}, {"COMPL", ""}, {"BAIRRO", "CENTRO"},
                            {"FONE", "6533214567"}, {"FAX", ""}, {"EMAIL", "a@b.com"}});
    prepara(dtm);
    TContextoEscrita contexto;
    contexto.Perfil = perfil;
    contexto.Cb1600 = cb1600;
    TArquivoSped arquivo(dir.path());
    arquivo.Abre();
    TEscritorSped escritor(contexto, dtm, arquivo);
    escritor.Escreve();
    arquivo.Conclui();
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    // Every file written here must have consistent block 9 counts: a wrong
    // count fails the calling test.
    const QString bloco9 = ConfereBloco9(l);
    QTest::qVerify(bloco9.isEmpty(), "ConfereBloco9(l).isEmpty()", qPrintable("block 9: " + bloco9), __FILE__, __LINE__);
    return l;
}

namespace {

QStringList Registros(const QStringList &linhas, const QString &reg)
{
    QStringList r;
    for (const QString &l : linhas)
        if (l.startsWith(u'|' + reg + u'|'))
            r << l;
    return r;
}

int Campos(const QString &linha)
{
    return int(linha.count(u'|')) - 1; // the register code counts as a field
}

} // namespace

void TstLinhas::bloco0()
{
    const QStringList l = Escreve("017", [](TBancoTrabalho &d) {
        d.Insere("REG_0100", {{"ID", 1}, {"REG", "0100"}, {"NOME", "JOSE"}, {"CPF", "12345678909"}, {"CRC", "MT1"},
                              {"CNPJ", ""}, {"CEP", "78000000"}, {"ENDERECO", "RUA B"}, {"NUM", ""}, {"COMPL", ""},
                              {"BAIRRO", "CENTRO"}, {"FONE", "6533334444"}, {"FAX", ""}, {"EMAIL", "j@c.com"},
                              {"COD_MUN", "5103403"}});
        d.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "15"}, {"NOME", "CLIENTE"}, {"COD_PAIS", "01058"},
                              {"CNPJ", "12345678000190"}, {"CPF", "12345678909"}, {"IE", "ISENTO"}, {"COD_MUN", "5103403"},
                              {"SUFRAMA", ""}, {"ENDERECO", "RUA C"}, {"NUM", "1"}, {"COMPL", "AP 2"}, {"BAIRRO", "B"}});
        d.Insere("REG_0150", {{"ID", 2}, {"REG", "0150"}, {"COD_PART", "F3"}, {"NOME", "PESSOA"}, {"CNPJ", "  "},
                              {"CPF", "12345678909"}});
        d.Insere("REG_0150", {{"ID", 3}, {"REG", "0150"}, {"COD_PART", "F4"}, {"NOME", "SEM USO"}});
        d.Insere("REG_0190", {{"ID", 1}, {"REG", "0190"}, {"UNID", "1"}, {"DESCR", "UN"}});
        d.Insere("REG_0190", {{"ID", 2}, {"REG", "0190"}, {"UNID", "2"}, {"DESCR", "CX"}});
        d.Insere("REG_0200", {{"ID", 1}, {"REG", "0200"}, {"COD_ITEM", "9"}, {"UNID_INV", "2"}});
        // The lines that name them: a document, its item and an inventory line.
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"IND_OPER", "0"}, {"COD_PART", "15"}, {"COD_MOD", "55"},
                              {"COD_SIT", "00"}});
        d.Insere("REG_C170", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C170"}, {"COD_ITEM", "8"}, {"UNID", "1"}});
        d.Insere("REG_H010", {{"ID", 1}, {"REG", "H010"}, {"COD_ITEM", "8"}, {"COD_PART", "F3"}});
    });
    QCOMPARE(l.mid(0, 2), (QStringList{"|0000|017|0|01012024|31012024|EMPRESA|12345678000190||MT|131234567|5103403|||A|1|",
                                       "|0001|0|"}));
    QCOMPARE(Registros(l, "0005"), QStringList{"|0005|LOJA|78000000|RUA A|10||CENTRO|6533214567||a@b.com|"});
    QCOMPARE(Registros(l, "0100"),
             QStringList{"|0100|JOSE|12345678909|MT1||78000000|RUA B|||CENTRO|6533334444||j@c.com|5103403|"});
    QCOMPARE(Registros(l, "0150"), (QStringList{"|0150|15|CLIENTE|01058|12345678000190||ISENTO|5103403||RUA C|1|AP 2|B|",
                                                "|0150|F3|PESSOA||  |12345678909||||||||"}));
    QCOMPARE(Registros(l, "0190"), QStringList{"|0190|1|UN|"});
    QVERIFY(l.contains("|0990|8|"));
    QCOMPARE(Campos(Registros(l, "0000").first()), 15);
}

void TstLinhas::registro0015_data()
{
    QTest::addColumn<QString>("ie");
    QTest::addColumn<bool>("escrito");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("4 characters") << "1234" << false;
    QTest::newRow("4 after trimming") << "  1234  " << false;
    QTest::newRow("5 characters") << "12345" << true;
}

void TstLinhas::registro0015()
{
    QFETCH(QString, ie);
    QFETCH(bool, escrito);
    const QStringList l = Escreve("017", [&](TBancoTrabalho &d) {
        d.Insere("REG_0015", {{"ID", 1}, {"REG", "0015"}, {"UF_ST", "SP"}, {"IE_ST", ie}});
    });
    QCOMPARE(Registros(l, "0015").size(), escrito ? 1 : 0);
    QCOMPARE(Registros(l, "9900").filter("|0015|").size(), escrito ? 1 : 0);
    if (escrito)
        QCOMPARE(Registros(l, "0015").first(), QStringLiteral("|0015|SP|%1|").arg(ie));
}

void TstLinhas::registro0200PorVersao()
{
    const Prepara item = [](TBancoTrabalho &d) {
        d.Insere("REG_0200", {{"ID", 1}, {"REG", "0200"}, {"COD_ITEM", "123"}, {"DESCR_ITEM", "ARROZ 5KG"},
                              {"COD_BARRA", "789"}, {"COD_ANT_ITEM", ""}, {"UNID_INV", "1"}, {"TIPO_ITEM", "00"},
                              {"COD_NCM", "10063021"}, {"EX_IPI", ""}, {"COD_GEN", "10"}, {"COD_LST", ""},
                              {"ALIQ_ICMS", 17.0}, {"CEST", "1234567"}});
        d.Insere("REG_H010", {{"ID", 1}, {"REG", "H010"}, {"COD_ITEM", "123"}}); // the line that names it
    };
    QCOMPARE(Registros(Escreve("010", item), "0200"), QStringList{"|0200|123|ARROZ 5KG|789||1|00|10063021||10||17,00|"});
    QCOMPARE(Registros(Escreve("011", item), "0200"),
             QStringList{"|0200|123|ARROZ 5KG|789||1|00|10063021||10||17,00|1234567|"});
}

void TstLinhas::formasDoC100()
{
    const QStringList l = Escreve("017", [](TBancoTrabalho &d) {
        auto c100 = [&](int id, const char *sit, const char *mod, const char *part = "15") {
            d.Insere("REG_0150", {{"ID", id}, {"REG", "0150"}, {"COD_PART", part}, {"NOME", part}});
            d.Insere("REG_C100", {{"ID", id}, {"REG", "C100"}, {"IND_OPER", "1"}, {"IND_EMIT", "0"},
                                  {"COD_PART", part}, {"COD_MOD", mod}, {"COD_SIT", sit}, {"SER", "1"},
                                  {"NUM_DOC", "123"}, {"CHV_NFE", "CHAVE"}, {"DT_DOC", QDate(2024, 1, 5)},
                                  {"DT_E_S", QDate(2024, 1, 6)}, {"VL_DOC", 100.0}, {"IND_PGTO", "0"},
                                  {"VL_DESC", 1.0}, {"VL_ABAT_NT", 9.0}, {"VL_MERC", 101.0}, {"IND_FRT", "9"},
                                  {"VL_FRT", 10.0}, {"VL_SEG", 11.0}, {"VL_OUT_DA", 12.0}, {"VL_BC_ICMS", 99.5},
                                  {"VL_ICMS", 17.0}, {"VL_BC_ICMS_ST", 2.0}, {"VL_ICMS_ST", 3.0}, {"VL_IPI", 4.0},
                                  {"VL_PIS", 5.0}, {"VL_COFINS", 6.0}, {"VL_PIS_ST", 7.0}, {"VL_COFINS_ST", 8.0}});
        };
        c100(1, "02", "55", "P02");
        c100(2, "04", "55", "P04");
        c100(3, "05", "55", "P05");
        c100(4, "00", "65", "P65");
        c100(5, "00", "55");
    });
    const QStringList c = Registros(l, "C100");
    const QString vazios20 = QString(20, u'|');
    QCOMPARE(c.value(0), "|C100|1|0||55|02|001|123|CHAVE|" + vazios20);
    QCOMPARE(c.value(1), "|C100|1|0||55|04|001|123|CHAVE|" + vazios20);
    QCOMPARE(c.value(2), "|C100|1|0||55|05|001|123||" + vazios20);
    QCOMPARE(c.value(3), QStringLiteral("|C100|1|0||65|00|001|123|CHAVE|05012024|06012024|100,00|0|1,00|9,00|101,00|9|"
                                        "10,00|11,00|12,00|99,50|17,00||||||||"));
    QCOMPARE(c.value(4), QStringLiteral("|C100|1|0|15|55|00|001|123|CHAVE|05012024|06012024|100,00|0|1,00|9,00|101,00|9|"
                                        "10,00|11,00|12,00|99,50|17,00|2,00|3,00|4,00|5,00|6,00|7,00|8,00|"));
    for (const QString &linha : c)
        QCOMPARE(Campos(linha), 29);
    // The participant of a document written without one is not declared.
    QCOMPARE(Registros(l, "0150"), QStringList{"|0150|15|15|||||||||||"});
}

void TstLinhas::serieDoC100_data()
{
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("escrita");
    QTest::newRow("NF-e 1") << "55" << "00" << "1" << "001";
    QTest::newRow("NFC-e 12") << "65" << "00" << "12" << "012";
    QTest::newRow("NF-e without series") << "55" << "00" << "" << "000";
    QTest::newRow("NF-e 890") << "55" << "00" << "890" << "890";
    QTest::newRow("cancelled NFC-e 2") << "65" << "02" << "2" << "002";
    QTest::newRow("denied NF-e 7") << "55" << "04" << "7" << "007";
    QTest::newRow("model 01 keeps its series") << "01" << "00" << "1" << "1";
    QTest::newRow("model 1B without series") << "1B" << "00" << "" << "";
}

// NF-e and NFC-e series have three digits in the file; other models keep theirs.
void TstLinhas::serieDoC100()
{
    QFETCH(QString, modelo);
    QFETCH(QString, situacao);
    QFETCH(QString, serie);
    QFETCH(QString, escrita);
    const QStringList l = Escreve("017", [&](TBancoTrabalho &d) {
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"IND_OPER", "0"}, {"IND_EMIT", "1"}, {"COD_PART", ""},
                              {"COD_MOD", modelo}, {"COD_SIT", situacao}, {"SER", serie}, {"NUM_DOC", "77"}});
    });
    QCOMPARE(Registros(l, "C100").value(0).section(u'|', 7, 8), escrita + "|77");
}

void TstLinhas::filhosDoC100PorVersao_data()
{
    QTest::addColumn<QString>("versao");
    QTest::addColumn<QStringList>("ordem");
    QTest::addColumn<int>("camposC170");
    QTest::addColumn<QStringList>("declarados"); // the 0190 and 0200 lines: "0190 UNID", "0200 COD_ITEM"
    QTest::newRow("12") << "012" << QStringList{"C100", "C101", "C140", "C141", "C141", "C170", "C173", "C190"} << 37
                        << QStringList{};
    QTest::newRow("13") << "013" << QStringList{"C100", "C101", "C140", "C141", "C141", "C170", "C173", "C190"} << 38
                        << QStringList{};
    QTest::newRow("14") << "014"
                        << QStringList{"C100", "C101", "C140", "C141", "C141", "C170", "C173", "C180", "C185", "C190"}
                        << 38 << QStringList{"0190 KG", "0190 CX", "0190 PC", "0200 77"};
}

void TstLinhas::filhosDoC100PorVersao()
{
    QFETCH(QString, versao);
    QFETCH(QStringList, ordem);
    QFETCH(int, camposC170);
    QFETCH(QStringList, declarados);
    const QStringList l = Escreve(versao, [](TBancoTrabalho &d) {
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        // children staged out of writing order: the writer orders them; C173
        // and C180 belong to the item (ID 5), C185 to the document
        d.Insere("REG_C190", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "000"}, {"ALIQ_ICMS", 17.0}});
        d.Insere("REG_C185", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C185"}, {"NUM_ITEM", 1}, {"COD_ITEM", "77"},
                              {"UNID", "CX"}, {"QUANT_CONV", 2.5}});
        d.Insere("REG_C170", {{"ID", 5}, {"ID_PAI", 1}, {"REG", "C170"}, {"NUM_ITEM", "1"}, {"QTD", 2.0},
                              {"VL_ABAT_NT", 9.0}});
        d.Insere("REG_C180", {{"ID", 1}, {"ID_PAI", 5}, {"REG", "C180"}, {"UNID", "KG"}, {"QUANT_CONV", 1.0}});
        // units and items named only by C180 and C185, and one named by nothing
        d.Insere("REG_0190", {{"ID", 1}, {"REG", "0190"}, {"UNID", "KG"}, {"DESCR", "QUILO"}});
        d.Insere("REG_0190", {{"ID", 2}, {"REG", "0190"}, {"UNID", "CX"}, {"DESCR", "CAIXA"}});
        d.Insere("REG_0190", {{"ID", 3}, {"REG", "0190"}, {"UNID", "PC"}, {"DESCR", "PECA"}});
        d.Insere("REG_0190", {{"ID", 4}, {"REG", "0190"}, {"UNID", "DZ"}, {"DESCR", "DUZIA"}});
        d.Insere("REG_0200", {{"ID", 1}, {"REG", "0200"}, {"COD_ITEM", "77"}, {"UNID_INV", "PC"}});
        d.Insere("REG_C173", {{"ID", 1}, {"ID_PAI", 5}, {"REG", "C173"}, {"LOTE_MED", "L1"}, {"QTD_ITEM", 1.0},
                              {"DT_FAB", QDate(2023, 1, 2)}, {"DT_VAL", QDate(2025, 1, 2)}, {"IND_MED", "0"},
                              {"TP_PROD", "0"}, {"VL_TAB_MAX", 9.9}});
        d.Insere("REG_C140", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C140"}, {"IND_EMIT", "1"}, {"IND_TIT", "00"},
                              {"DESC_TIT", ""}, {"NUM_TIT", "99"}, {"QTD_PARC", "2"}, {"VL_TIT", 100.0}});
        d.Insere("REG_C141", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C141"}, {"NUM_PARC", "1"},
                              {"DT_VCTO", QDate(2024, 2, 5)}, {"VL_PARC", 50.0}});
        d.Insere("REG_C141", {{"ID", 2}, {"ID_PAI", 1}, {"REG", "C141"}, {"NUM_PARC", "2"},
                              {"DT_VCTO", QDate(2024, 3, 5)}, {"VL_PARC", 50.0}});
        d.Insere("REG_C101", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C101"}, {"VL_FCP_UF_DEST", 1.0},
                              {"VL_ICMS_UF_DEST", 2.0}, {"VL_ICMS_UF_REM", 3.0}});
    });
    const int c = int(l.indexOf(Registros(l, "C100").value(0)));
    QStringList obtida;
    for (int i = c; i < c + ordem.size(); ++i)
        obtida << l.value(i).mid(1, 4);
    QCOMPARE(obtida, ordem);
    const QString c170 = Registros(l, "C170").value(0);
    QCOMPARE(Campos(c170), camposC170);
    QVERIFY(c170.startsWith("|C170|1|||2,00000||0,00|0,00|"));
    if (camposC170 == 38)
        QVERIFY(c170.endsWith("||0,00|"));
    QCOMPARE(Registros(l, "C101").value(0), QStringLiteral("|C101|1,00|2,00|3,00|"));
    QCOMPARE(Registros(l, "C140").value(0), QStringLiteral("|C140|1|00||99|2|100,00|"));
    QCOMPARE(Registros(l, "C141"), (QStringList{"|C141|1|05022024|50,00|", "|C141|2|05032024|50,00|"}));
    QCOMPARE(Registros(l, "C173").value(0), QStringLiteral("|C173|L1|1,000|02012023|02012025|0|0|9,90|"));
    QStringList referencias;
    for (const QString &linha : Registros(l, "0190") + Registros(l, "0200"))
        referencias << linha.section(u'|', 1, 1) + u' ' + linha.section(u'|', 2, 2);
    QCOMPARE(referencias, declarados);
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstLinhas::c170LinhaInteira_data()
{
    QTest::addColumn<QString>("versao");
    QTest::addColumn<QString>("fim");
    QTest::newRow("12: no VL_ABAT_NT") << "012" << "";
    QTest::newRow("13: VL_ABAT_NT") << "013" << "0,00|";
}

void TstLinhas::c170LinhaInteira()
{
    QFETCH(QString, versao);
    QFETCH(QString, fim);
    // Every field with its own value: a swapped or dropped field shows.
    const QStringList l = Escreve(versao, [](TBancoTrabalho &d) {
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        d.Insere("REG_C170", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C170"}, {"NUM_ITEM", "7"}, {"COD_ITEM", "123"},
                              {"DESCR_COMPL", "ARROZ"}, {"QTD", 2.5}, {"UNID", "3"}, {"VL_ITEM", 1.01},
                              {"VL_DESC", 1.02}, {"IND_MOV", "1"}, {"CST_ICMS", "020"}, {"CFOP", "1102"},
                              {"COD_NAT", "NAT"}, {"VL_BC_ICMS", 1.03}, {"ALIQ_ICMS", 1.04}, {"VL_ICMS", 1.05},
                              {"VL_BC_ICMS_ST", 1.06}, {"ALIQ_ST", 1.07}, {"VL_ICMS_ST", 1.08}, {"IND_APUR", "0"},
                              {"CST_IPI", "49"}, {"COD_ENQ", "999"}, {"VL_BC_IPI", 1.09}, {"ALIQ_IPI", 1.10},
                              {"VL_IPI", 1.11}, {"CST_PIS", "50"}, {"VL_BC_PIS", 1.12}, {"ALIQ_PIS_PERC", 1.13},
                              {"QUANT_BC_PIS", 1.114}, {"ALIQ_PIS_REAIS", 1.1151}, {"VL_PIS", 1.16},
                              {"CST_COFINS", "51"}, {"VL_BC_COFINS", 1.17}, {"ALIQ_COFINS_PERC", 1.18},
                              {"QUANT_BC_COFINS", 1.119}, {"ALIQ_COFINS_REAIS", 1.1201}, {"VL_COFINS", 1.21},
                              {"COD_CTA", "CTA"}, {"VL_ABAT_NT", 1.22}});
    });
    QCOMPARE(Registros(l, "C170"),
             QStringList{"|C170|7|123|ARROZ|2,50000|3|1,01|1,02|1|020|1102|NAT|1,03|1,04|1,05|1,06|1,07|1,08|0|49|999|"
                         "1,09|1,10|1,11|50|1,12|1,13|1,114|1,1151|1,16|51|1,17|1,18|1,119|1,1201|1,21|CTA|" + fim});
}

void TstLinhas::c190()
{
    const QStringList l = Escreve("017", [](TBancoTrabalho &d) {
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        // Every amount of a row with its own value: a swapped field shows.
        auto c190 = [&](int id, const char *cst, double aliq, double base) {
            d.Insere("REG_C190", {{"ID", id}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", cst}, {"CFOP", "5102"},
                                  {"ALIQ_ICMS", aliq}, {"VL_OPR", 100.0 + id}, {"VL_BC_ICMS", base},
                                  {"VL_ICMS", 10.0 + id}, {"VL_BC_ICMS_ST", 20.0 + id}, {"VL_ICMS_ST", 30.0 + id},
                                  {"VL_RED_BC", 40.0 + id}, {"VL_IPI", 50.0 + id},
                                  {"COD_OBS", QStringLiteral("OBS%1").arg(id)}});
        };
        c190(1, "00", 18.0, 100.0);
        c190(2, "0", 0.0, 100.0);
        c190(3, "60", -1.0, 50.0);
        c190(4, "102", 12.0, 80.0);
    });
    // Without a rate the base is written as zero.
    QCOMPARE(Registros(l, "C190"), (QStringList{"|C190|000|5102|18,00|101,00|100,00|11,00|21,00|31,00|41,00|51,00|OBS1|",
                                                "|C190|000|5102|0,00|102,00|0,00|12,00|22,00|32,00|42,00|52,00|OBS2|",
                                                "|C190|060|5102|-1,00|103,00|0,00|13,00|23,00|33,00|43,00|53,00|OBS3|",
                                                "|C190|102|5102|12,00|104,00|80,00|14,00|24,00|34,00|44,00|54,00|OBS4|"}));
}

void TstLinhas::ecfPorPerfil_data()
{
    QTest::addColumn<QChar>("perfil");
    QTest::addColumn<QStringList>("registros");
    QTest::addColumn<QStringList>("declarados"); // the 0190 and 0200 lines: "0190 UNID", "0200 COD_ITEM"
    QTest::newRow("A") << QChar(u'A') << QStringList{"C400", "C405", "C420", "C460", "C470", "C460", "C490"}
                       << QStringList{"0190 1", "0200 123"};
    QTest::newRow("B") << QChar(u'B') << QStringList{"C400", "C405", "C420", "C425", "C490"}
                       << QStringList{"0190 1", "0200 123"};
    QTest::newRow("C") << QChar(u'C') << QStringList{"C400", "C405", "C420", "C490"} << QStringList{};
}

void TstLinhas::ecfPorPerfil()
{
    QFETCH(QChar, perfil);
    QFETCH(QStringList, registros);
    QFETCH(QStringList, declarados);
    const QStringList l = Escreve("017", [](TBancoTrabalho &d) {
        d.Insere("REG_0190", {{"ID", 1}, {"REG", "0190"}, {"UNID", "1"}, {"DESCR", "UN"}});
        d.Insere("REG_0190", {{"ID", 2}, {"REG", "0190"}, {"UNID", "7"}, {"DESCR", "CX"}});
        d.Insere("REG_0200", {{"ID", 1}, {"REG", "0200"}, {"COD_ITEM", "123"}, {"UNID_INV", "1"}});
        d.Insere("REG_0200", {{"ID", 2}, {"REG", "0200"}, {"COD_ITEM", "9"}, {"UNID_INV", "7"}});
        d.Insere("REG_C400", {{"ID", 1}, {"REG", "C400"}, {"COD_MOD", "2D"}, {"ECF_MOD", "MP-4000"},
                              {"ECF_FAB", "BE0123"}, {"ECF_CX", "1"}});
        d.Insere("REG_C405", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C405"}, {"DT_DOC", QDate(2024, 1, 10)}, {"CRO", "1"},
                              {"CRZ", "120"}, {"NUM_COO_FIN", "5000"}, {"GT_FIN", 1000.0}, {"VL_BRT", 300.0}});
        d.Insere("REG_C420", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C420"}, {"COD_TOT_PAR", "F1"},
                              {"VLR_ACUM_TOT", 300.0}, {"NR_TOT", ""}, {"DESCR_NR_TOT", ""}});
        d.Insere("REG_C425", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C425"}, {"COD_ITEM", "123"}, {"QTD", 2.0},
                              {"UNID", "1"}, {"VL_ITEM", 20.0}, {"VL_PIS", 0.31}, {"VL_COFINS", 0.32}});
        d.Insere("REG_C460", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C460"}, {"COD_MOD", "2D"}, {"COD_SIT", "00"},
                              {"NUM_DOC", "4990"}, {"DT_DOC", QDate(2024, 1, 10)}, {"VL_DOC", 20.0}, {"VL_PIS", 0.21},
                              {"VL_COFINS", 0.22}, {"CPF_CNPJ", "12345678909"}, {"NOME_ADQ", "JOAO"}});
        d.Insere("REG_C470", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C470"}, {"COD_ITEM", "123"}, {"QTD", 2.0},
                              {"QTD_CANC", 0.0}, {"UNID", "1"}, {"VL_ITEM", 20.0}, {"CST_ICMS", "060"},
                              {"CFOP", "5405"}, {"ALIQ_ICMS", 0.0}, {"VL_PIS", 0.41}, {"VL_COFINS", 0.42}});
        d.Insere("REG_C460", {{"ID", 2}, {"ID_PAI", 1}, {"REG", "C460"}, {"COD_MOD", "2D"}, {"COD_SIT", "02"},
                              {"NUM_DOC", "4991"}, {"VL_DOC", 5.0}});
        // the item of a cancelled coupon: neither its line nor its item and unit in block 0
        d.Insere("REG_C470", {{"ID", 2}, {"ID_PAI", 2}, {"REG", "C470"}, {"COD_ITEM", "9"}, {"UNID", "7"}});
        d.Insere("REG_C490", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C490"}, {"CST_ICMS", "20"}, {"CFOP", "5102"},
                              {"ALIQ_ICMS", 18.0}, {"VL_OPR", 300.0}, {"VL_BC_ICMS", 250.0}, {"VL_ICMS", 45.0},
                              {"COD_OBS", "OB1"}});
    }, perfil);
    const int c = int(l.indexOf("|C001|0|"));
    QVERIFY(c >= 0);
    QStringList obtidos;
    for (int i = c + 1; l.value(i) != QStringLiteral("|C990|%1|").arg(registros.size() + 2); ++i) {
        obtidos << l.value(i).mid(1, 4);
        QVERIFY(i < l.size());
    }
    QCOMPARE(obtidos, registros);
    QCOMPARE(Registros(l, "C400").value(0), QStringLiteral("|C400|2D|MP-4000|BE0123|1|"));
    QCOMPARE(Registros(l, "C405").value(0), QStringLiteral("|C405|10012024|1|120|5000|1000,00|300,00|"));
    QCOMPARE(Registros(l, "C490").value(0), QStringLiteral("|C490|20|5102|18,00|300,00|250,00|45,00|OB1|"));
    if (perfil == u'A') {
        QCOMPARE(Registros(l, "C460"), (QStringList{"|C460|2D|00|4990|10012024|20,00|0,21|0,22|12345678909|JOAO|",
                                                    "|C460|2D|02|4991|||||||"}));
        QCOMPARE(Registros(l, "C470").value(0), QStringLiteral("|C470|123|2,000|0,000|1|20,00|060|5405|0,00|0,41|0,42|"));
    }
    if (perfil == u'B')
        QCOMPARE(Registros(l, "C425").value(0), QStringLiteral("|C425|123|2,000|1|20,00|0,31|0,32|"));
    QStringList referencias;
    for (const QString &linha : Registros(l, "0190") + Registros(l, "0200"))
        referencias << linha.section(u'|', 1, 1) + u' ' + linha.section(u'|', 2, 2);
    QCOMPARE(referencias, declarados);
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstLinhas::aberturaDoBlocoC_data()
{
    QTest::addColumn<int>("c100");
    QTest::addColumn<int>("c400");
    QTest::addColumn<int>("c405");
    QTest::addColumn<QString>("abertura");
    QTest::newRow("nothing") << 0 << 0 << 0 << "|C001|1|";
    QTest::newRow("documents") << 1 << 0 << 0 << "|C001|0|";
    QTest::newRow("printer with days") << 0 << 1 << 1 << "|C001|0|";
    QTest::newRow("printer without days") << 0 << 1 << 0 << "|C001|1|";
}

void TstLinhas::aberturaDoBlocoC()
{
    QFETCH(int, c100);
    QFETCH(int, c400);
    QFETCH(int, c405);
    QFETCH(QString, abertura);
    const QStringList l = Escreve("017", [&](TBancoTrabalho &d) {
        for (int i = 1; i <= c100; ++i)
            d.Insere("REG_C100", {{"ID", i}, {"REG", "C100"}, {"COD_SIT", "00"}});
        for (int i = 1; i <= c400; ++i)
            d.Insere("REG_C400", {{"ID", i}, {"REG", "C400"}});
        for (int i = 1; i <= c405; ++i)
            d.Insere("REG_C405", {{"ID", i}, {"ID_PAI", 1}, {"REG", "C405"}});
    });
    QVERIFY(l.contains(abertura));
    QVERIFY(l.contains(QStringLiteral("|C990|%1|").arg(2 + c100 + c400 + c405)));
}

void TstLinhas::blocosEeH()
{
    const QStringList l = Escreve("017", [](TBancoTrabalho &d) {
        d.Insere("REG_E100", {{"ID", 1}, {"REG", "E100"}, {"DT_INI", QDate(2024, 1, 1)}, {"DT_FIN", QDate(2024, 1, 31)}});
        d.Insere("REG_E110", {{"ID", 1}, {"REG", "E110"}, {"VL_TOT_DEBITOS", 1.01}, {"VL_AJ_DEBITOS", 1.02},
                              {"VL_TOT_AJ_DEBITOS", 1.03}, {"VL_ESTORNOS_CRED", 1.04}, {"VL_TOT_CREDITOS", 1.05},
                              {"VL_AJ_CREDITOS", 1.06}, {"VL_TOT_AJ_CREDITOS", 1.07}, {"VL_ESTORNOS_DEB", 1.08},
                              {"VL_SLD_CREDOR_ANT", 1.09}, {"VL_SLD_APURADO", 1.10}, {"VL_TOT_DED", 1.11},
                              {"VL_ICMS_RECOLHER", 1.12}, {"VL_SLD_CREDOR_TRANSPORTAR", 1.13}, {"DEB_ESP", 1.14}});
        d.Insere("REG_E116", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "E116"}, {"COD_OR", "000"}});
        d.Insere("REG_0200", {{"ID", 1}, {"REG", "0200"}, {"COD_ITEM", "7"}, {"UNID_INV", "3"}});
        d.Insere("REG_H005", {{"ID", 1}, {"REG", "H005"}, {"DT_INV", QDate(2023, 12, 31)}, {"VL_INV", 1500.5},
                              {"MOT_INV", "05"}});
        d.Insere("REG_H005", {{"ID", 2}, {"REG", "H005"}, {"DT_INV", QDate(2023, 12, 31)}, {"VL_INV", 1.0}});
        d.Insere("REG_H010", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "H010"}, {"COD_ITEM", "7"}, {"UNID", "X"},
                              {"QTD", 10.0}, {"VL_UNIT", 1.2345678}, {"VL_ITEM", 12.35}, {"IND_PROP", "0"},
                              {"COD_PART", ""}, {"TXT_COMPL", "NAO"}, {"COD_CTA", "NAO"}, {"VL_ITEM_IR", 0.0}});
        d.Insere("REG_H010", {{"ID", 2}, {"ID_PAI", 1}, {"REG", "H010"}, {"COD_ITEM", "8"}, {"QTD", 1.0}});
    });
    const int e = int(l.indexOf("|E001|0|"));
    QCOMPARE(l.mid(e, 4), (QStringList{"|E001|0|", "|E100|01012024|31012024|",
                                       "|E110|1,01|1,02|1,03|1,04|1,05|1,06|1,07|1,08|1,09|1,10|1,11|1,12|1,13|1,14|",
                                       "|E990|4|"}));
    QVERIFY(Registros(l, "E116").isEmpty());
    const int h = int(l.indexOf("|H001|0|"));
    QCOMPARE(l.mid(h, 6), (QStringList{"|H001|0|", "|H005|31122023|1500,50|01|", "|H005|31122023|1,00|01|",
                                       "|H010|7|3|10,000|1,234568|12,35|0|||0|0,00|",
                                       "|H010|8||1,000|0,000000|0,00||||0|0,00|", "|H990|6|"}));
    QCOMPARE(ConfereBloco9(l), QString());

    // Without E100 rows the opener says "no data" but E110 rows are still written.
    const QStringList semE100 = Escreve("017", [](TBancoTrabalho &d) { d.Insere("REG_E110", {{"ID", 1}, {"REG", "E110"}}); });
    QVERIFY(semE100.contains("|E001|1|"));
    QVERIFY(semE100.contains("|E990|3|"));
}

void TstLinhas::bloco1PorVersao_data()
{
    QTest::addColumn<QString>("versao");
    QTest::addColumn<bool>("cb1600");
    QTest::addColumn<int>("campos1010"); // 0: no 1010 row staged
    QTest::addColumn<QStringList>("cartoes");
    QTest::addColumn<QString>("abertura");
    QTest::newRow("12") << "012" << true << 10 << QStringList{"|1600|F1|10,00|2,00|"} << "|1001|0|";
    QTest::newRow("13") << "013" << true << 13 << QStringList{"|1600|F1|10,00|2,00|"} << "|1001|0|";
    QTest::newRow("15") << "015" << true << 14 << QStringList{"|1600|F1|10,00|2,00|"} << "|1001|0|";
    QTest::newRow("15 without 1600") << "015" << false << 14 << QStringList{} << "|1001|0|";
    QTest::newRow("16") << "016" << true << 14 << QStringList{"|1601|F2|F4|3,00|5,00|7,00|"} << "|1001|0|";
    QTest::newRow("16 without 1600") << "016" << false << 14 << QStringList{"|1601|F2|F4|3,00|5,00|7,00|"} << "|1001|0|";
    // Without a 1010 row the block has data only when a 1600 or 1601 line is written.
    QTest::newRow("12 without 1010") << "012" << true << 0 << QStringList{"|1600|F1|10,00|2,00|"} << "|1001|0|";
    QTest::newRow("16 without 1010") << "016" << true << 0 << QStringList{"|1601|F2|F4|3,00|5,00|7,00|"} << "|1001|0|";
    QTest::newRow("15 without 1010 nor 1600") << "015" << false << 0 << QStringList{} << "|1001|1|";
}

void TstLinhas::bloco1PorVersao()
{
    QFETCH(QString, versao);
    QFETCH(bool, cb1600);
    QFETCH(int, campos1010);
    QFETCH(QStringList, cartoes);
    QFETCH(QString, abertura);
    const QStringList l = Escreve(versao, [&](TBancoTrabalho &d) {
        if (campos1010 > 0) {
            d.Insere("REG_1010", {{"ID", 1}, {"REG", "1010"}, {"IND_EXP", "N"}, {"IND_CCRF", "N"}, {"IND_COMB", "N"},
                                  {"IND_USINA", "N"}, {"IND_VA", "N"}, {"IND_EE", "N"}, {"IND_CART", "S"},
                                  {"IND_FORM", "N"}, {"IND_AER", "N"}, {"IND_GIAF1", "N"}, {"IND_GIAF3", "N"},
                                  {"IND_GIAF4", "N"}, {"IND_REST_RESSARC_COMPL_ICMS", "N"}});
        }
        d.Insere("REG_1600", {{"ID", 1}, {"REG", "1600"}, {"COD_PART", "F1"}, {"TOT_CREDITO", 10.0}, {"TOT_DEBITO", 2.0}});
        d.Insere("REG_1600", {{"ID", 2}, {"REG", "1600"}, {"COD_PART", "F9"}, {"TOT_CREDITO", 0.0}, {"TOT_DEBITO", 0.0}});
        d.Insere("REG_1601", {{"ID", 1}, {"REG", "1601"}, {"COD_PART_IP", "F2"}, {"COD_PART_IT", "F4"},
                              {"TOT_VS", 3.0}, {"TOT_ISS", 5.0}, {"TOT_OUTROS", 7.0}});
        d.Insere("REG_1601", {{"ID", 2}, {"REG", "1601"}, {"COD_PART_IP", "F8"}, {"TOT_VS", 0.0}});
    }, u'A', cb1600);
    QVERIFY(l.contains(abertura));
    QCOMPARE(Registros(l, "1010").size(), campos1010 > 0 ? 1 : 0);
    if (campos1010 > 0)
        QCOMPARE(Campos(Registros(l, "1010").value(0)), campos1010);
    QStringList obtidos = Registros(l, "1600") + Registros(l, "1601");
    QCOMPARE(obtidos, cartoes);
    QVERIFY(l.contains(QStringLiteral("|1990|%1|").arg(2 + (campos1010 > 0 ? 1 : 0) + cartoes.size())));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstLinhas::dataVaziaENumeroComoTexto()
{
    const QStringList l = Escreve("014", [](TBancoTrabalho &d) {
        d.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        d.Insere("REG_C185", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C185"}, {"NUM_ITEM", 3}, {"COD_ITEM", "9"},
                              {"QUANT_CONV", 12.5}, {"VL_UNIT_CONV", 3.0}, {"VL_UNIT_ICMS_NA_OPERACAO_CONV", 0.123456},
                              {"VL_UNIT_ICMS_OP_CONV", 0.0}});
    });
    // DT_DOC and DT_E_S are empty: empty fields, not a made-up date.
    QVERIFY(Registros(l, "C100").value(0).startsWith("|C100||||55|00|000|||||0,00|"));
    QCOMPARE(Registros(l, "C185").value(0), QStringLiteral("|C185|3|9||||12,5||3|0,123456|0||||||||"));
}

SPED_TEST_MAIN_APP(TstLinhas, QCoreApplication)
#include "tst_linhas.moc"
