#include "ListaOcorrencias.h"
#include "ArquivoSped.h"
#include "validation/TValidadorSped.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The pre-validation on small files: one valid month and, per rule group,
// the same month with one fault.
class TstValidacao : public QObject
{
    Q_OBJECT

private slots:
    void arquivoValidoSemOcorrencias();
    void faltas_data();
    void faltas();
    void variacoesAceitas_data();
    void variacoesAceitas();
    void apuracaoEmDoisPeriodos_data();
    void apuracaoEmDoisPeriodos();
    void estrutura_data();
    void estrutura();
    void somaDocumentoPorVersao_data();
    void somaDocumentoPorVersao();
    void ordemEResumo();
    void arquivoDeOutroPeriodo_data();
    void arquivoDeOutroPeriodo();
    void entradaDoArquivo_data();
    void entradaDoArquivo();
    void outrosArquivosRecusados_data();
    void outrosArquivosRecusados();
    void arquivoIlegivel();
    void arquivoGrandeEmBlocos();
};

namespace {

QStringList Corpo() { return CorpoSpedValido(); }
QByteArray Monta(const QStringList &corpo, const QString &blocos = QStringLiteral("0BCDEGHK1"))
{
    return MontaArquivoSped(corpo, blocos);
}

const TOcorrencia *Acha(const TResultadoValidacao &r, const QString &regra, const QString &campo)
{
    for (const TOcorrencia &o : r.ocorrencias)
        if (o.regra == regra && (campo.isEmpty() || o.campo == campo))
            return &o;
    return nullptr;
}

// Each text of `trocas` at an even position becomes the next one, at its
// first occurrence; returns the first text not found (empty when all were).
QString Troca(QString &texto, const QStringList &trocas)
{
    for (qsizetype i = 0; i + 1 < trocas.size(); i += 2) {
        const qsizetype onde = texto.indexOf(trocas.at(i));
        if (onde < 0)
            return trocas.at(i);
        texto.replace(onde, trocas.at(i).size(), trocas.at(i + 1));
    }
    return {};
}

} // namespace

void TstValidacao::arquivoValidoSemOcorrencias()
{
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(Corpo()));
    QVERIFY(r.lido);
    QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
    QCOMPARE(r.versao, QStringLiteral("018"));
    QCOMPARE(r.Resumo(), QString::fromUtf8("Validação: 0 erros, 0 advertências"));
}

void TstValidacao::faltas_data()
{
    // One change to the valid month: the text `de` of the body becomes `para`.
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("para");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("erro");
    QTest::addColumn<QString>("esperado");

    // Field counts and formats.
    QTest::newRow("field missing") << "|0190|UN|UNIDADE|" << "|0190|UN|" << "FS-01" << "" << true << "3";
    QTest::newRow("bar inside a value") << "|RUA B|2|" << "|RUA|B|2|" << "FS-01" << "" << true << "13";
    QTest::newRow("mandatory field empty") << "|0190|UN|UNIDADE|" << "|0190|UN||" << "FS-10" << "DESCR" << true << "";
    QTest::newRow("field that must be empty") << "|7891234567895||UN|" << "|7891234567895|X|UN|" << "FS-10"
                                              << "COD_ANT_ITEM" << true << "";
    QTest::newRow("decimal point") << "|C190|000|5102|18,00|200,00|" << "|C190|000|5102|18.00|200,00|" << "AMT-01"
                                   << "ALIQ_ICMS" << true << "";
    QTest::newRow("too many decimals") << "|C405|20012024|1|10|500|10000,00|" << "|C405|20012024|1|10|500|10000,001|"
                                       << "AMT-01" << "GT_FIN" << true << "";
    QTest::newRow("negative amount") << "|E110|54,00|0,00|" << "|E110|54,00|-0,00|" << "AMT-02" << "VL_AJ_DEBITOS"
                                     << true << "";
    QTest::newRow("date that does not exist") << "|E116|000|36,00|09022024|" << "|E116|000|36,00|30022024|"
                                              << "AMT-06" << "DT_VCTO" << true << "";
    QTest::newRow("CFOP with a dot") << "|000|1102||100,00|" << "|000|1.102||100,00|" << "AMT-06" << "CFOP" << true << "";
    QTest::newRow("phone too long") << "|1133334444|" << "|113333444455|" << "AMT-07" << "FONE" << true << "";

    // Opening registers.
    QTest::newRow("version of another year") << "|0000|018|" << "|0000|017|" << "FS-03" << "COD_VER" << true << "018";
    QTest::newRow("version with two digits") << "|0000|018|" << "|0000|18|" << "FS-03" << "COD_VER" << true << "018";
    QTest::newRow("period over two months") << "|01012024|31012024|EMPRESA" << "|01012024|29022024|EMPRESA"
                                            << "OPN-01" << "DT_FIN" << true << "";
    QTest::newRow("company CNPJ digit") << "|11222333000181||SP|" << "|11222333000182||SP|" << "OPN-02" << "CNPJ"
                                        << true << "";
    QTest::newRow("IE of another state") << "|SP|110042490114|" << "|SP|110042490115|" << "OPN-03" << "IE" << true << "";
    QTest::newRow("municipality of another state") << "|110042490114|3550308|" << "|110042490114|5103403|" << "OPN-03"
                                                   << "COD_MUN" << true << "35xxxxx";
    QTest::newRow("bad e-mail") << "|loja@empresa.com.br|" << "|loja.empresa.com.br|" << "OPN-07" << "EMAIL" << true << "";
    QTest::newRow("accountant CPF digit") << "|CONTADOR|52998224725|" << "|CONTADOR|52998224724|" << "OPN-09" << "CPF"
                                          << true << "";

    // Participants, units, items.
    QTest::newRow("participant never used") << "|C1|55|00|001|456|" << "|F1|55|00|001|456|" << "PUI-01" << "COD_PART"
                                            << true << "";
    QTest::newRow("participant with CNPJ and CPF") << "|11444777000161|||3550308|" << "|11444777000161|52998224725||3550308|"
                                                   << "PUI-04" << "" << true << "";
    QTest::newRow("participant CNPJ digit") << "|11444777000161|||3550308|" << "|11444777000162|||3550308|"
                                            << "PUI-06" << "CNPJ" << true << "";
    QTest::newRow("participant municipality 9999999") << "|11444777000161|||3550308|" << "|11444777000161|||9999999|"
                                                      << "PUI-08" << "COD_MUN" << true << "";
    QTest::newRow("participant not declared") << "|0|1|F1|55|" << "|0|1|F9|55|" << "PUI-13" << "COD_PART" << true << "";
    QTest::newRow("unit never used") << "|0190|UN|UNIDADE|" << "|0190|UN|UNIDADE|\n|0190|KG|QUILO|" << "PUI-09"
                                     << "UNID" << true << "";
    QTest::newRow("unit not declared") << "|1,000|0,000|UN|" << "|1,000|0,000|CX|" << "PUI-13" << "UNID" << true << "";
    QTest::newRow("item not declared") << "|C470|1|" << "|C470|2|" << "PUI-13" << "COD_ITEM" << true << "";
    QTest::newRow("item type") << "|UN|00|12345678|" << "|UN|11|12345678|" << "PUI-11" << "TIPO_ITEM" << true << "";
    QTest::newRow("barcode digit") << "|7891234567895|" << "|7891234567894|" << "PUI-12" << "COD_BARRA" << false << "";

    // Documents and the access key.
    const QString chave = "35240111444777000161550010000001231123456780";
    QTest::newRow("key check digit") << chave << chave.left(43) + "1" << "DOC-08" << "CHV_NFE" << true << chave;
    QTest::newRow("key of another number") << "|001|123|" << "|001|124|" << "DOC-09" << "CHV_NFE" << true << "124";
    QTest::newRow("key of another series") << "|55|00|001|123|" << "|55|00|002|123|" << "DOC-09" << "CHV_NFE" << true
                                           << "002";
    QTest::newRow("key of another issuer") << "|0150|F1|FORNECEDOR LTDA|01058|11444777000161|"
                                           << "|0150|F1|FORNECEDOR LTDA|01058|11222333000181|" << "DOC-10" << "CHV_NFE"
                                           << true << "11222333000181";
    QTest::newRow("key missing") << "|123|" + chave + "|" << "|123||" << "DOC-07" << "CHV_NFE" << true << "";
    QTest::newRow("key month") << "|10012024|11012024|100,00|" << "|10122023|11012024|100,00|" << "DOC-12"
                               << "CHV_NFE" << false << "2312";
    QTest::newRow("document without C190") << "|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||" << ""
                                           << "DOC-01" << "" << true << "";
    QTest::newRow("third-party entry as exit") << "|C100|0|1|F1|" << "|C100|1|1|F1|" << "DOC-03" << "IND_OPER" << true
                                               << "0";
    QTest::newRow("entry before the document") << "|10012024|11012024|" << "|10012024|09012024|" << "DOC-14"
                                               << "DT_E_S" << true << "";
    QTest::newRow("regular document out of the period") << "|15012024|15012024|200,00|" << "|15012024|01022024|200,00|"
                                                        << "DOC-14" << "DT_E_S" << true << "";
    QTest::newRow("entry CFOP on an item of an entry")
        << "|000|1102||100,00|" << "|000|5102||100,00|" << "DOC-19" << "CFOP" << true << "";
    // An item of the sale (the rate is checked on exits only).
    QTest::newRow("rate zero with CST 00 on an exit")
        << "|C190|000|5102|18,00|200,00|"
        << "|C170|1|1||1,00000|UN|200,00|0,00|0|000|5102||200,00|0,00|36,00|0,00|0,00|0,00|0|||0,00|0,00|0,00||0,00|0,00|"
           "0,000|0,0000|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|\n|C190|000|5102|18,00|200,00|"
        << "DOC-19" << "ALIQ_ICMS" << true << "";

    // Document sums.
    QTest::newRow("C100 ICMS one cent off") << "|100,00|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                                            << "|100,00|18,01|0,00|0,00|0,00|0,00|0,00|0,00|0,00|" << "SUM-01"
                                            << "VL_ICMS" << true << "18,00";
    QTest::newRow("C100 VL_DOC against VL_OPR") << "|15012024|15012024|200,00|" << "|15012024|15012024|201,00|"
                                                << "SUM-02" << "VL_DOC" << false << "200,00";
    QTest::newRow("C190 twice") << "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||"
                                << "|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||\n"
                                   "|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||"
                                << "SUM-03" << "" << true << "";
    QTest::newRow("C190 without items") << "|C190|000|1102|" << "|C190|020|1102|" << "SUM-04" << "" << true << "";
    QTest::newRow("C190 base against items") << "|C190|000|1102|18,00|100,00|100,00|"
                                             << "|C190|000|1102|18,00|100,00|90,00|" << "SUM-05" << "VL_BC_ICMS"
                                             << true << "100,00";
    // Checked on documents other than NF-e.
    QTest::newRow("goods below the items")
        << "|C100|0|1|F1|55|00|001|123|35240111444777000161550010000001231123456780|10012024|11012024|100,00|0|0,00|0,00|"
           "100,00|9|"
        << "|C100|0|1|F1|01|00|001|123||10012024|11012024|100,00|0|0,00|0,00|99,00|9|" << "SUM-06" << "VL_MERC"
        << true << "100,00";
    QTest::newRow("exit CFOP on a C190 of an entry") << "|C190|000|1102|" << "|C190|000|5102|" << "SUM-08" << "CFOP"
                                                     << true << "";

    // Fiscal printers.
    QTest::newRow("gross sale against totalisers") << "|10000,00|100,00|" << "|10000,00|90,00|" << "ECF-04"
                                                   << "VL_BRT" << true << "100,00";
    QTest::newRow("unknown totaliser") << "|C420|T1800|" << "|C420|X1800|" << "ECF-06" << "COD_TOT_PAR" << true << "";
    QTest::newRow("rate without totaliser") << "|C420|T1800|" << "|C420|T1700|" << "ECF-07" << "ALIQ_ICMS" << true << "";
    // The official validator signs C490 lines a few cents from base times
    // rate (the sum of each item's rounding): pointed out as a warning.
    QTest::newRow("C490 ICMS not base times rate") << "|100,00|100,00|18,00||" << "|100,00|100,00|17,00||" << "ECF-09"
                                                   << "VL_ICMS" << false << "18,00";
    QTest::newRow("C490 ICMS two cents above base times rate") << "|100,00|100,00|18,00||" << "|100,00|100,00|18,02||"
                                                               << "ECF-09" << "VL_ICMS" << false << "18,00";
    QTest::newRow("coupon below its items") << "|499|20012024|100,00|" << "|499|20012024|99,00|" << "ECF-13" << "VL_DOC"
                                            << true << "100,00";
    QTest::newRow("buyer CPF digit") << "|0,00|0,00|||\n|C470" << "|0,00|0,00|52998224724||\n|C470" << "ECF-14"
                                     << "CPF_CNPJ" << true << "";

    QTest::newRow("cancelled document with values") << "|C100|1|0|C1|55|00|001|456|" << "|C100|1|0||55|02|001|456|"
                                                    << "DOC-02" << "DT_DOC" << true << "";
    QTest::newRow("NFC-e with a participant") << "|C100|1|0|C1|55|00|001|456|35240111222333000181550010000004561876543211|"
                                              << "|C100|1|0|C1|65|00|001|456|35240111222333000181650010000004561876543213|"
                                              << "DOC-04" << "COD_PART" << true << "";
    QTest::newRow("payment indicator") << "|200,00|0|0,00|0,00|200,00|" << "|200,00|5|0,00|0,00|200,00|" << "DOC-06"
                                       << "IND_PGTO" << true << "";
    QTest::newRow("discount against items") << "|100,00|0|0,00|0,00|100,00|9|" << "|100,00|0|1,00|0,00|100,00|9|"
                                            << "SUM-07" << "VL_DESC" << true << "0,00";
    QTest::newRow("CST 020 without reduction") << "|C190|000|5102|" << "|C190|020|5102|" << "SUM-09" << "VL_RED_BC"
                                               << true << "";
    QTest::newRow("observation not declared") << "|0,00|0,00|0,00|0,00||\n|C400" << "|0,00|0,00|0,00|0,00|OBS1|\n|C400"
                                              << "SUM-10" << "COD_OBS" << true << "";
    QTest::newRow("installments against C141") << "|C170|1|1||" << "|C140|1|00||T1|2|100,00|\n|C141|1|10022024|100,00|\n|C170|1|1||"
                                               << "DOC-17" << "QTD_PARC" << true << "1";
    QTest::newRow("rate of 1000") << "|1102||100,00|18,00|18,00|" << "|1102||100,00|1000,00|18,00|" << "AMT-04"
                                  << "ALIQ_ICMS" << true << "";
    QTest::newRow("C101 without E300") << "|C190|000|5102|" << "|C101|0,00|0,00|0,00|\n|C190|000|5102|" << "DOC-16"
                                       << "" << true << "";
    QTest::newRow("C185 without inventory 06") << "|C190|000|5102|"
                                               << "|C185|1|1|000|5102||1|UN|1||||||||||\n|C190|000|5102|" << "DOC-22"
                                               << "" << true << "";
    QTest::newRow("cancelled coupon without Can-T")
        << "|C470|1|1,000|" << "|C460|2D|02|498|||||||\n|C470|1|1,000|" << "ECF-05" << "" << true << "";
    QTest::newRow("items of a cancelled coupon") << "|C460|2D|00|499|20012024|100,00|0,00|0,00|||"
                                                 << "|C460|2D|02|499|||||||" << "ECF-12" << "" << true << "";
    QTest::newRow("coupon item CFOP") << "|000|5102|18,00|0,00|0,00|" << "|000|1102|18,00|0,00|0,00|" << "ECF-15" << "CFOP"
                                      << true << "";
    QTest::newRow("C490 without coupon items") << "|C490|000|5102|" << "|C490|000|5405|" << "ECF-16" << "CST_ICMS"
                                               << true << "";
    QTest::newRow("printer model") << "|C400|2D|" << "|C400|2E|" << "ECF-01" << "COD_MOD" << true << "";
    QTest::newRow("CRZ zero") << "|C405|20012024|1|10|" << "|C405|20012024|1|0|" << "AMT-03" << "CRZ" << true << "";
    QTest::newRow("profile B without C425") << "|3550308|||A|1|" << "|3550308|||B|1|" << "ECF-10" << "COD_TOT_PAR"
                                            << true << "";
    QTest::newRow("coupon above 200 million") << "|499|20012024|100,00|" << "|499|20012024|200000000,01|" << "AMT-05"
                                              << "VL_DOC" << false << "";

    // Opening registers, more.
    QTest::newRow("SUFRAMA digit") << "|3550308|||A|1|" << "|3550308||123456780|A|1|" << "OPN-04" << "SUFRAMA" << true
                                   << "";
    QTest::newRow("profile D") << "|3550308|||A|1|" << "|3550308|||D|1|" << "OPN-05" << "IND_PERFIL" << true << "";
    QTest::newRow("industrial without E500") << "|3550308|||A|1|" << "|3550308|||A|0|" << "E-10" << "" << true << "";
    QTest::newRow("0015 without E200") << "|0100|" << "|0015|MT|132458713|\n|0100|" << "E-11" << "" << true << "";

    // Block E.
    QTest::newRow("debits against documents") << "|E110|54,00|" << "|E110|36,00|" << "E-03" << "VL_TOT_DEBITOS"
                                              << true << "54,00";
    QTest::newRow("credits against documents") << "|0,00|18,00|0,00|0,00|0,00|0,00|36,00|"
                                               << "|0,00|17,00|0,00|0,00|0,00|0,00|36,00|" << "E-04"
                                               << "VL_TOT_CREDITOS" << true << "18,00";
    QTest::newRow("balance formula") << "|0,00|36,00|0,00|36,00|0,00|0,00|" << "|0,00|36,00|0,00|35,00|0,00|0,00|"
                                     << "E-06" << "VL_ICMS_RECOLHER" << true << "36,00";
    // 100,00 carried in against 36,00 due: 64,00 to carry on, not zero.
    QTest::newRow("credit balance not carried") << "|0,00|36,00|0,00|36,00|0,00|0,00|"
                                                << "|100,00|0,00|0,00|0,00|0,00|0,00|" << "E-06"
                                                << "VL_SLD_CREDOR_TRANSPORTAR" << true << "64,00";
    QTest::newRow("E116 not adding up") << "|E116|000|36,00|" << "|E116|000|30,00|" << "E-08" << "VL_ICMS_RECOLHER"
                                        << true << "36,00";
    QTest::newRow("E116 reference month ahead") << "|012024|" << "|022024|" << "E-09" << "MES_REF" << true << "";
    QTest::newRow("E100 short of the period") << "|E100|01012024|31012024|" << "|E100|01012024|30012024|" << "E-02"
                                              << "DT_INI" << true << "";

    // Block H and block 1.
    QTest::newRow("inventory sum") << "|1010|" << "|H005|31122023|10,00|01|\n|H010|1|UN|1,000|10,000000|9,00|0||||0|\n|1010|"
                                   << "H-04" << "VL_INV" << true << "9,00";
    QTest::newRow("inventory unit") << "|1010|" << "|0190|KG|QUILO|\n|H005|31122023|10,00|01|\n|H010|1|KG|1,000|10,000000|10,00|0||||0|\n|1010|"
                                    << "H-05" << "UNID" << true << "UN";
    QTest::newRow("inventory owner without participant")
        << "|1010|" << "|H005|31122023|10,00|01|\n|H010|1|UN|1,000|10,000000|10,00|1||||0|\n|1010|" << "H-06"
        << "COD_PART" << true << "";
    QTest::newRow("indicator S without its register") << "|1010|N|N|N|N|N|N|N|" << "|1010|N|N|N|N|N|N|S|" << "B1-03"
                                                      << "IND_CART" << true << "N";
    QTest::newRow("February without inventory") << "|01012024|31012024|EMPRESA" << "|01022024|29022024|EMPRESA" << "H-02"
                                                << "DT_INV" << false << "31122023";
    QTest::newRow("February: block H without data") << "|01012024|31012024|EMPRESA" << "|01022024|29022024|EMPRESA"
                                                    << "H-01" << "IND_MOV" << true << "0";
    QTest::newRow("inventory too old") << "|1010|" << "|H005|31102023|10,00|01|\n|H010|1|UN|1,000|10,000000|10,00|0||||0|\n|1010|"
                                       << "H-03" << "DT_INV" << true << "";
    QTest::newRow("1601 participant not declared") << "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"
                                                   << "|1010|N|N|N|N|N|N|S|N|N|N|N|N|N|\n|1601|F9||10,00|0,00|0,00|"
                                                   << "PUI-13" << "COD_PART_IP" << true << "";
    QTest::newRow("1600 in 2024") << "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"
                                  << "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|\n|1600|F1|10,00|0,00|" << "FS-04" << "" << true
                                  << "";
    QTest::newRow("register the layout does not have") << "|0190|UN|UNIDADE|" << "|0190|UN|UNIDADE|\n|0151|X|"
                                                       << "FS-04" << "" << true << "";
    QTest::newRow("0200 with the field count of 2016") << "|12345678||||18,00||" << "|12345678||||18,00|" << "FS-01"
                                                       << "" << true << "13";
    QTest::newRow("E111 adjustment missing from E110")
        << "|E116|000|36,00|" << "|E111|SP000099|AJUSTE|10,00|\n|E116|000|36,00|" << "E-05" << "VL_TOT_AJ_DEBITOS"
        << true << "10,00";
    QTest::newRow("D190 credit missing from E110")
        << "|E100|"
        << "|D100|0|1|F1|57|00|1||456|35240111444777000161570010000004561000004560|10012024|11012024|0||50,00|0,00|1|"
           "50,00|50,00|6,00|0,00|||3550308|3550308|\n|D190|000|1352|12,00|50,00|50,00|6,00|0,00||\n|E100|"
        << "E-04" << "VL_TOT_CREDITOS" << true << "24,00";
    QTest::newRow("GIAF outside PE") << "|N|N|N|N|N|N|N|N|N|N|N|N|N|" << "|N|N|N|N|N|N|N|N|N|S|N|N|N|" << "B1-02"
                                     << "IND_GIAF1" << true << "N";

    // The period of 0000: one date that does not exist is pointed out at its field.
    QTest::newRow("period start that does not exist") << "|01012024|31012024|EMPRESA" << "|32012024|31012024|EMPRESA"
                                                      << "AMT-06" << "DT_INI" << true << "";
    QTest::newRow("period end that does not exist") << "|01012024|31012024|EMPRESA" << "|01012024|31132024|EMPRESA"
                                                    << "AMT-06" << "DT_FIN" << true << "";

    // Documents, more.
    // Each field a cancelled document fills is pointed out, not the first only.
    QTest::newRow("cancelled document with values: the amounts too")
        << "|C100|1|0|C1|55|00|001|456|" << "|C100|1|0||55|02|001|456|" << "DOC-02" << "VL_DOC" << true << "";
    // An extemporaneous document (01) has the fields of a regular one.
    QTest::newRow("extemporaneous document without its amount")
        << "|55|00|001|123|" + chave + "|10012024|11012024|100,00|"
        << "|55|01|001|123|" + ComDigito("3523121144477700016155001000000123112345678") + "|10122023|11122023||"
        << "FS-10" << "VL_DOC" << true << "";
    const QString c170 = Corpo().filter(QRegularExpression("^\\|C170\\|")).value(0);
    QTest::newRow("supplier's NF-e without items") << c170 << "" << "DOC-01" << "" << true << "";
    QTest::newRow("C101 twice in one C100")
        << "|C190|000|5102|" << "|C101|0,00|0,00|0,00|\n|C101|0,00|0,00|0,00|\n|C190|000|5102|" << "FS-04" << "" << true
        << "";
    // The printer that closes block C also needs its C405.
    QTest::newRow("last printer without C405")
        << "|C490|000|5102|18,00|100,00|100,00|18,00||"
        << "|C490|000|5102|18,00|100,00|100,00|18,00||\n|C400|2D|MODELO Y|FAB456|2|" << "FS-04" << "" << true << "";

    // Block E, more.
    // The sale of the day before the period is out of its debits.
    QTest::newRow("sale on the day before the period") << "|15012024|15012024|200,00|" << "|31122023|31122023|200,00|"
                                                       << "E-03" << "VL_TOT_DEBITOS" << true << "18,00";
    const QString e110 = "|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|";
    QTest::newRow("E110 twice in one E100") << e110 << e110 + "\n" + e110 << "FS-04" << "" << true << "";
    // E116 pays the ICMS to pay and the special debits.
    QTest::newRow("special debit missing from E116")
        << "|36,00|0,00|36,00|0,00|0,00|\n|E116|000|36,00|"
        << "|36,00|0,00|36,00|0,00|10,00|\n|E111|SP050099|DEBITO ESPECIAL|10,00|\n|E116|000|36,00|" << "E-08"
        << "VL_ICMS_RECOLHER" << true << "46,00";
}

void TstValidacao::faltas()
{
    QFETCH(QString, de);
    QFETCH(QString, para);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QFETCH(bool, erro);
    QFETCH(QString, esperado);

    const QString texto = Corpo().join(u'\n');
    QVERIFY2(texto.contains(de), qPrintable(de));
    QString mudado = texto;
    mudado.replace(mudado.indexOf(de), de.size(), para);
    QStringList corpo = mudado.split(u'\n');
    corpo.removeAll(QString());

    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(corpo));
    const TOcorrencia *o = Acha(r, regra, campo);
    QVERIFY2(o, qPrintable(Lista(r)));
    QVERIFY2(o->Erro() == erro, qPrintable(Lista(r)));
    if (!esperado.isEmpty())
        QVERIFY2(o->esperado == esperado, qPrintable(Lista(r)));
    QVERIFY(o->linha > 0);
    QVERIFY(!o->mensagem.isEmpty());
    if (erro)
        QVERIFY(r.qtdErros > 0);
}

void TstValidacao::variacoesAceitas_data()
{
    // Changes to the valid month that keep it valid: pairs of texts of the
    // body, each `de` becoming the `para` after it.
    QTest::addColumn<QStringList>("trocas");

    // The E100 period includes its last day.
    QTest::newRow("sale on the last day") << QStringList{"|15012024|15012024|200,00|", "|31012024|31012024|200,00|"};
    QTest::newRow("purchase entered on the last day")
        << QStringList{"|10012024|11012024|100,00|", "|10012024|31012024|100,00|"};
    QTest::newRow("fiscal printer day on the last day")
        << QStringList{"|C405|20012024|", "|C405|31012024|", "|499|20012024|", "|499|31012024|"};
    // The printer rounds base times rate on its own: one cent either way is its rounding.
    QTest::newRow("C490 ICMS one cent above base times rate")
        << QStringList{"|100,00|100,00|18,00||", "|100,00|100,00|18,01||", "|E110|54,00|", "|E110|54,01|",
                       "|36,00|0,00|36,00|0,00|0,00|", "|36,01|0,00|36,01|0,00|0,00|", "|E116|000|36,00|",
                       "|E116|000|36,01|"};
    QTest::newRow("C490 ICMS one cent below base times rate")
        << QStringList{"|100,00|100,00|18,00||", "|100,00|100,00|17,99||", "|E110|54,00|", "|E110|53,99|",
                       "|36,00|0,00|36,00|0,00|0,00|", "|35,99|0,00|35,99|0,00|0,00|", "|E116|000|36,00|",
                       "|E116|000|35,99|"};
    // 100,00 carried in against 36,00 due: nothing to pay, 64,00 carried on.
    // Adjustments of the assessment (E111) make up their E110 fields.
    QTest::newRow("E111 adjustment in E110")
        << QStringList{"|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|",
                       "|E110|54,00|0,00|10,00|0,00|18,00|0,00|0,00|0,00|0,00|46,00|0,00|46,00|0,00|0,00|\n"
                       "|E111|SP000099|AJUSTE|10,00|",
                       "|E116|000|36,00|", "|E116|000|46,00|"};
    // A transport document of block D: its D190 credit counts in E110, and
    // its participant, named only there, is used.
    QTest::newRow("D100 and D190 in the assessment")
        << QStringList{"|0190|UN|UNIDADE|",
                       "|0150|T1|TRANSPORTADORA|01058|11444777000161|||3550308||RUA D|4||BAIRRO|\n|0190|UN|UNIDADE|",
                       "|E100|",
                       "|D100|0|1|T1|57|00|1||456|35240111444777000161570010000004561000004560|10012024|11012024|0||"
                       "50,00|0,00|1|50,00|50,00|6,00|0,00|||3550308|3550308|\n"
                       "|D190|000|1352|12,00|50,00|50,00|6,00|0,00||\n|E100|",
                       "|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|",
                       "|E110|54,00|0,00|0,00|0,00|24,00|0,00|0,00|0,00|0,00|30,00|0,00|30,00|0,00|0,00|",
                       "|E116|000|36,00|", "|E116|000|30,00|"};
    // Units compare as the official validator does: without regard to case.
    QTest::newRow("unit in lower case") << QStringList{"|C170|1|1||1,00000|UN|", "|C170|1|1||1,00000|un|"};
    // The rate rule is for exits: an entry may carry no ICMS rate.
    QTest::newRow("entry item without rate")
        << QStringList{"|1102||100,00|18,00|18,00|", "|1102||100,00|0,00|18,00|", "|C190|000|1102|18,00|",
                       "|C190|000|1102|0,00|"};
    QTest::newRow("special regime without payment and freight indicators")
        << QStringList{"|C100|0|1|F1|55|00|001|123|", "|C100|0|1|F1|55|08|001|123|", "|100,00|0|0,00|0,00|100,00|9|",
                       "|100,00||0,00|0,00|100,00||"};
    QTest::newRow("NF-e goods total below its items")
        << QStringList{"|0,00|0,00|100,00|9|", "|0,00|0,00|99,00|9|"};
    QTest::newRow("credit balance carried on")
        << QStringList{"|0,00|36,00|0,00|36,00|0,00|0,00|", "|100,00|0,00|0,00|0,00|64,00|0,00|",
                       "|E116|000|36,00|09022024|046-2|||||012024|", ""};
    // The E100 period includes its first day.
    QTest::newRow("sale and purchase on the first day")
        << QStringList{"|15012024|15012024|200,00|", "|01012024|01012024|200,00|", "|10012024|11012024|100,00|",
                       "|01012024|01012024|100,00|"};
    // A cancelled document gives its identification and its key only.
    QTest::newRow("cancelled document with its identification only")
        << QStringList{"|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||",
                       "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||\n|C100|1|0||55|02|001|457|"
                           + ComDigito("3524011122233300018155001000000457187654321") + QString(21, u'|')};
    // A purchase of December entered late (01): its credit is this month's.
    QTest::newRow("extemporaneous purchase")
        << QStringList{"|55|00|001|123|35240111444777000161550010000001231123456780|10012024|11012024|",
                       "|55|01|001|123|" + ComDigito("3523121144477700016155001000000123112345678")
                           + "|10122023|11122023|"};
    QTest::newRow("special debit in E116")
        << QStringList{"|36,00|0,00|36,00|0,00|0,00|\n|E116|000|36,00|",
                       "|36,00|0,00|36,00|0,00|10,00|\n|E111|SP050099|DEBITO ESPECIAL|10,00|\n|E116|000|46,00|"};
    // E116 may repeat under its E110 (E110 may not under its E100).
    QTest::newRow("ICMS paid in two E116")
        << QStringList{"|E116|000|36,00|09022024|046-2|||||012024|",
                       "|E116|000|18,00|09022024|046-2|||||012024|\n|E116|000|18,00|09022024|046-2|||||012024|"};
    QTest::newRow("second printer with its C405")
        << QStringList{"|C490|000|5102|18,00|100,00|100,00|18,00||",
                       "|C490|000|5102|18,00|100,00|100,00|18,00||\n|C400|2D|MODELO Y|FAB456|2|\n"
                       "|C405|20012024|1|5|200|5000,00|0,00|"};
}

void TstValidacao::variacoesAceitas()
{
    QFETCH(QStringList, trocas);
    QString texto = Corpo().join(u'\n');
    const QString falta = Troca(texto, trocas);
    QVERIFY2(falta.isEmpty(), qPrintable(falta));
    QStringList corpo = texto.split(u'\n');
    corpo.removeAll(QString());
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(corpo));
    QVERIFY(r.lido);
    QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
}

void TstValidacao::apuracaoEmDoisPeriodos_data()
{
    // The valid month assessed in two E100 periods, 1 to 15 and 16 to 31: the
    // purchase (credit 18,00) and the sale (debit 36,00) in the first, the
    // printer day (debit 18,00) in the second; then `trocas`, as in
    // variacoesAceitas. With `regra`, a finding of it at `campo` with
    // `esperado`; without, no finding at all.
    QTest::addColumn<QStringList>("trocas");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("esperado");

    const QString compra = "|55|00|001|123|35240111444777000161550010000001231123456780|10012024|11012024|";
    // The purchase of December entered late: extemporaneous (01) or its
    // extemporaneous complement (07). Its credit is the first period's.
    const auto atrasada = [](const QString &sit) {
        return "|55|" + sit + "|001|123|" + ComDigito("3523121144477700016155001000000123112345678")
               + "|10122023|11122023|";
    };
    QTest::newRow("regular documents") << QStringList{} << "" << "" << "";
    QTest::newRow("extemporaneous purchase (01)") << QStringList{compra, atrasada("01")} << "" << "" << "";
    QTest::newRow("extemporaneous complement (07)") << QStringList{compra, atrasada("07")} << "" << "" << "";
    QTest::newRow("extemporaneous credit taken in the second period")
        << QStringList{compra, atrasada("01"),
                       "|E110|36,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|18,00|0,00|18,00|0,00|0,00|",
                       "|E110|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|",
                       "|E116|000|18,00|", "|E116|000|36,00|",
                       "|E110|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|18,00|0,00|18,00|0,00|0,00|",
                       "|E110|18,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                       "|E116|000|18,00|09022024|046-2|||||012024|", ""}
        << "E-04" << "VL_TOT_CREDITOS" << "18,00";
}

void TstValidacao::apuracaoEmDoisPeriodos()
{
    QFETCH(QStringList, trocas);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QFETCH(QString, esperado);
    QString texto = Corpo().join(u'\n');
    const QString falta = Troca(
        texto, {"|E100|01012024|31012024|\n"
                "|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|\n"
                "|E116|000|36,00|09022024|046-2|||||012024|",
                "|E100|01012024|15012024|\n"
                "|E110|36,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|18,00|0,00|18,00|0,00|0,00|\n"
                "|E116|000|18,00|09022024|046-2|||||012024|\n"
                "|E100|16012024|31012024|\n"
                "|E110|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|18,00|0,00|18,00|0,00|0,00|\n"
                "|E116|000|18,00|09022024|046-2|||||012024|"});
    QVERIFY2(falta.isEmpty(), qPrintable(falta));
    const QString faltaNaLinha = Troca(texto, trocas);
    QVERIFY2(faltaNaLinha.isEmpty(), qPrintable(faltaNaLinha));
    QStringList corpo = texto.split(u'\n');
    corpo.removeAll(QString());
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(corpo));
    QVERIFY(r.lido);
    if (regra.isEmpty()) {
        QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
    } else {
        const TOcorrencia *o = Acha(r, regra, campo);
        QVERIFY2(o && o->esperado == esperado, qPrintable(Lista(r)));
    }
}

void TstValidacao::estrutura_data()
{
    // Faults of the framed file itself: text replaced in the finished file,
    // read as contents and from a file. With `texto`, the file's only
    // finding, whose message says it.
    QTest::addColumn<QByteArray>("de");
    QTest::addColumn<QByteArray>("para");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("texto");

    const QByteArray arquivo = Monta(Corpo());
    const int linhas = int(arquivo.count('\n'));
    const QByteArray total = "|9999|" + QByteArray::number(linhas) + "|";
    QTest::newRow("9999 one short") << total << "|9999|" + QByteArray::number(linhas - 1) + "|" << "FS-09"
                                    << QString::number(linhas) << "";
    QTest::newRow("C990 one short") << QByteArray("|C990|13|") << QByteArray("|C990|12|") << "FS-07" << "13" << "";
    QTest::newRow("9900 count wrong") << QByteArray("|9900|C100|2|") << QByteArray("|9900|C100|3|") << "FS-08" << "2"
                                      << "";
    QTest::newRow("9900 missing") << QByteArray("|9900|C100|2|\r\n") << QByteArray() << "FS-08" << "C100" << "";
    QTest::newRow("9900 twice") << QByteArray("|9900|C100|2|\r\n") << QByteArray("|9900|C100|2|\r\n|9900|C100|2|\r\n")
                                << "FS-08" << "" << "";
    QTest::newRow("9990 wrong") << QByteArray("\r\n|9990|") << QByteArray("\r\n|9990|1") << "FS-09" << "" << "";
    QTest::newRow("indicator 1 with data") << QByteArray("|C001|0|") << QByteArray("|C001|1|") << "FS-05" << "0" << "";
    QTest::newRow("indicator 0 without data") << QByteArray("|D001|1|") << QByteArray("|D001|0|") << "FS-05" << "1"
                                              << "D não tem registros";
    QTest::newRow("block B with data outside DF") << QByteArray("|B001|1|") << QByteArray("|B001|0|") << "FS-06" << "1"
                                                  << "";
    QTest::newRow("block D missing") << QByteArray("|D001|1|\r\n|D990|2|\r\n") << QByteArray() << "FS-04" << "" << "";
    QTest::newRow("C190 before C170") << QByteArray("|C170|1|1||") << QByteArray("|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||\r\n|C170|1|1||")
                                      << "FS-04" << "" << "";
    QTest::newRow("line ending LF") << QByteArray("|0190|UN|UNIDADE|\r\n") << QByteArray("|0190|UN|UNIDADE|\n")
                                    << "FS-01" << "" << "só com LF";
    QTest::newRow("no last line break") << total + "\r\n" << total << "FS-01" << "" << "última linha";
    QTest::newRow("text line") << QByteArray("|0190|UN|UNIDADE|\r\n") << QByteArray("|0190|UN|UNIDADE|\r\nlixo\r\n")
                               << "FS-01" << "" << "";
}

void TstValidacao::estrutura()
{
    QFETCH(QByteArray, de);
    QFETCH(QByteArray, para);
    QFETCH(QString, regra);
    QFETCH(QString, esperado);
    QFETCH(QString, texto);
    QByteArray arquivo = Monta(Corpo());
    const qsizetype i = arquivo.indexOf(de);
    QVERIFY2(i >= 0, de.constData());
    arquivo.replace(i, de.size(), para);
    QTemporaryDir dir;
    QFile f(dir.filePath("SPED.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(arquivo);
    f.close();
    for (const TResultadoValidacao &r :
         {TValidadorSped::ValidaConteudo(arquivo), TValidadorSped::ValidaArquivo(f.fileName())}) {
        const TOcorrencia *o = Acha(r, regra, QString());
        QVERIFY2(o, qPrintable(Lista(r)));
        QVERIFY(o->Erro());
        if (!esperado.isEmpty()) {
            bool achou = false;
            for (const TOcorrencia &x : r.ocorrencias)
                achou = achou || (x.regra == regra && x.esperado == esperado);
            QVERIFY2(achou, qPrintable(Lista(r)));
        }
        if (!texto.isEmpty())
            QVERIFY2(r.ocorrencias.size() == 1 && o->mensagem.contains(texto), qPrintable(Lista(r)));
    }
}

void TstValidacao::somaDocumentoPorVersao_data()
{
    // VL_DOC one real above its C190 VL_OPR: a warning up to layout 019, not compared in 020.
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<bool>("advertencia");
    QTest::newRow("2024, 018") << "2024" << "018" << true;
    QTest::newRow("2025, 019") << "2025" << "019" << true;
    QTest::newRow("2026, 020") << "2026" << "020" << false;
}

void TstValidacao::somaDocumentoPorVersao()
{
    QFETCH(QString, ano);
    QFETCH(QString, versao);
    QFETCH(bool, advertencia);
    QString texto = Corpo().join(u'\n');
    texto.replace("|15012024|15012024|200,00|", "|15012024|15012024|201,00|");
    texto.replace("2024|", ano + "|");
    texto.replace("|0000|018|", "|0000|" + versao + "|");
    // The access keys carry the year too.
    texto.replace("35240111444777000161550010000001231123456780",
                  ano == "2025" ? "35250111444777000161550010000001231123456782"
                  : ano == "2026" ? "35260111444777000161550010000001231123456784"
                                  : "35240111444777000161550010000001231123456780");
    texto.replace("35240111222333000181550010000004561876543211",
                  ano == "2025" ? "35250111222333000181550010000004561876543213"
                  : ano == "2026" ? "35260111222333000181550010000004561876543215"
                                  : "35240111222333000181550010000004561876543211");
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(texto.split(u'\n')));
    QVERIFY2(r.qtdErros == 0, qPrintable(Lista(r)));
    QVERIFY2((Acha(r, "SUM-02", "VL_DOC") != nullptr) == advertencia, qPrintable(Lista(r)));
    QVERIFY2(r.qtdAdvertencias == (advertencia ? 1 : 0), qPrintable(Lista(r)));
    QCOMPARE(r.versao, versao);
}

void TstValidacao::ordemEResumo()
{
    // A warning on an early line and errors after it: errors come first, each group by line.
    QString texto = Corpo().join(u'\n');
    texto.replace("|7891234567895|", "|7891234567894|");          // warning, line 8
    texto.replace("|E116|000|36,00|", "|E116|000|30,00|");        // error in block E
    texto.replace("|100,00|0|0,00|0,00|100,00|9|", "|100,00|0|1,00|0,00|100,00|9|"); // error in block C
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Monta(texto.split(u'\n')));
    QCOMPARE(r.qtdErros, 2);
    QCOMPARE(r.qtdAdvertencias, 1);
    QCOMPARE(r.ocorrencias.size(), 3);
    QCOMPARE(r.ocorrencias.at(0).regra, QStringLiteral("SUM-07"));
    QCOMPARE(r.ocorrencias.at(1).regra, QStringLiteral("E-08"));
    QCOMPARE(r.ocorrencias.at(2).regra, QStringLiteral("PUI-12"));
    QVERIFY(r.ocorrencias.at(0).linha < r.ocorrencias.at(1).linha);
    QCOMPARE(r.ocorrencias.at(2).Texto(),
             QString::fromUtf8("[ADVE PUI-12] Linha 8, 0200 COD_BARRA: Código de barras (GTIN) com dígito verificador "
                               "inválido (encontrado: \"7891234567894\")"));
    QCOMPARE(r.Resumo(), QString::fromUtf8("Validação: 2 erros, 1 advertências"));
}



void TstValidacao::arquivoDeOutroPeriodo_data()
{
    // A file is judged by the layout and rules of its own period: the valid
    // month moved to `mes` in the layout `versao`, then `trocas` (pairs of
    // texts, each `de` becoming the `para` after it). With `regra`, the
    // file's only finding is that rule's, at `campo` when given.
    QTest::addColumn<QString>("mes");
    QTest::addColumn<int>("versao");
    QTest::addColumn<QStringList>("trocas");
    QTest::addColumn<QString>("blocos"); // empty: those of the version
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("campo");
    QTest::newRow("2012 as it was") << "072012" << 6 << QStringList{} << "0CDEGH1" << "" << "";
    // The service code had four digits before 2015.
    QTest::newRow("2012 service code of four digits") << "072012" << 6
                                                      << QStringList{"|12345678||||18,00|", "|12345678|||1401|18,00|"}
                                                      << "0CDEGH1" << "" << "";
    QTest::newRow("2012 with block B") << "072012" << 6 << QStringList{} << "0BCDEGH1" << "FS-04" << "";
    QTest::newRow("2012 with the 0200 of 2017") << "072012" << 6
                                                << QStringList{"|12345678||||18,00|", "|12345678||||18,00||"}
                                                << "0CDEGH1" << "FS-01" << "";

    // The accountant's e-mail is required from 2013 on.
    const QStringList semEmail{"|contador@escritorio.com.br|", "||"};
    QTest::newRow("2012 accountant without e-mail") << "072012" << 6 << semEmail << "" << "" << "";
    QTest::newRow("2013 accountant without e-mail") << "012013" << 7 << semEmail << "" << "FS-10" << "EMAIL";

    // The series of an NF-e has three positions from 2015 on.
    const QStringList serieCurta{"|C100|1|0|C1|55|00|001|456|", "|C100|1|0|C1|55|00|1|456|"};
    QTest::newRow("2014 NF-e series of one position") << "012014" << 8 << serieCurta << "" << "" << "";
    QTest::newRow("2015 NF-e series of one position") << "012015" << 9 << serieCurta << "" << "DOC-06" << "SER";

    // C170 has VL_ABAT_NT from 2019 on: before, the abatement of C100 has
    // nothing to add up to.
    const QStringList abatimento{"|100,00|0|0,00|0,00|100,00|9|", "|100,00|0|0,00|10,00|100,00|9|"};
    QTest::newRow("2018 as it was") << "012018" << 12 << QStringList{} << "" << "" << "";
    QTest::newRow("2018 abatement without the items' field") << "012018" << 12 << abatimento << "" << "" << "";
    QTest::newRow("2019 abatement against the items") << "012019" << 13 << abatimento << "" << "SUM-07"
                                                      << "VL_ABAT_NT";

    // Card sales are in 1600 up to 2021 (1601 from 2022).
    const QString bloco1 = "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|";
    QTest::newRow("2021 card sales in 1600")
        << "012021" << 15 << QStringList{bloco1, "|1010|N|N|N|N|N|N|S|N|N|N|N|N|N|\n|1600|F1|10,00|0,00|"} << ""
        << "" << "";
    QTest::newRow("2021 1600 with IND_CART N") << "012021" << 15
                                               << QStringList{bloco1, bloco1 + "\n|1600|F1|10,00|0,00|"} << ""
                                               << "B1-03" << "IND_CART";

    // Denied (04) and unused (05) numbers are in C100 up to 2022 only.
    const QString vendaC190 = "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||";
    const auto denegada = [](const QString &aamm) {
        return "|C100|1|0||55|04|001|457|" + ComDigito("35" + aamm + "1122233300018155001000000457187654321")
               + QString(21, u'|');
    };
    const QString inutilizada = "|C100|1|0||55|05|001|458|" + QString(21, u'|');
    QTest::newRow("2022 denied and unused numbers")
        << "012022" << 16 << QStringList{vendaC190, vendaC190 + "\n" + denegada("2201") + "\n" + inutilizada} << ""
        << "" << "";
    QTest::newRow("2023 denied number") << "012023" << 17 << QStringList{vendaC190, vendaC190 + "\n" + denegada("2301")}
                                        << "" << "DOC-02" << "COD_SIT";
    QTest::newRow("2023 unused number") << "012023" << 17 << QStringList{vendaC190, vendaC190 + "\n" + inutilizada}
                                        << "" << "DOC-02" << "COD_SIT";
}

void TstValidacao::arquivoDeOutroPeriodo()
{
    QFETCH(QString, mes);
    QFETCH(int, versao);
    QFETCH(QStringList, trocas);
    QFETCH(QString, blocos);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QString texto = CorpoEm(mes, versao);
    for (qsizetype i = 0; i + 1 < trocas.size(); i += 2) {
        QVERIFY2(texto.contains(trocas.at(i)), qPrintable(trocas.at(i)));
        texto.replace(trocas.at(i), trocas.at(i + 1));
    }
    const TResultadoValidacao r =
        TValidadorSped::ValidaConteudo(Monta(texto.split(u'\n'), blocos.isEmpty() ? BlocosDaVersao(versao) : blocos));
    QVERIFY2(r.lido, qPrintable(r.falha));
    if (regra.isEmpty()) {
        QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
    } else {
        QVERIFY2(Acha(r, regra, campo), qPrintable(Lista(r)));
        QVERIFY2(r.ocorrencias.size() == 1, qPrintable(Lista(r)));
    }
    QCOMPARE(r.versao, QStringLiteral("%1").arg(versao, 3, 10, QLatin1Char('0')));
}

void TstValidacao::entradaDoArquivo_data()
{
    // What surrounds the lines: the bytes added at the start or the end of
    // the valid month, and what it gives.
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QByteArray>("depois");
    QTest::addColumn<int>("erros");
    QTest::addColumn<int>("advertencias");
    QTest::addColumn<QString>("texto");
    QTest::newRow("bytes after 9999 without the signature's marker")
        << QByteArray() << QByteArray("\x01\x02\xff\xfe binary |9999|1|\r\n\x00\x10", 24) << 0 << 0 << "";
    QTest::newRow("damaged signature after 9999")
        << QByteArray() << QByteArray("SBRCAAEPDR\x01\x02\xff\xfe binary |9999|1|\r\n\x00\x10", 32) << 0 << 1 << "FS-12";
    QTest::newRow("blank line at the end") << QByteArray() << QByteArray("\r\n") << 0 << 1 << "depois do registro 9999";
    QTest::newRow("Ctrl-Z at the end") << QByteArray() << QByteArray("\x1a") << 0 << 1 << "Ctrl-Z";
    QTest::newRow("spaces and blank lines at the end") << QByteArray() << QByteArray("   \r\n\r\n  ") << 0 << 1 << "";
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") << QByteArray() << 1 << 0 << "BOM";
    QTest::newRow("lines after 9999") << QByteArray() << QByteArray("|9900|C100|2|\r\n") << 1 << 0
                                      << "depois do registro 9999";
}

void TstValidacao::entradaDoArquivo()
{
    QFETCH(QByteArray, antes);
    QFETCH(QByteArray, depois);
    QFETCH(int, erros);
    QFETCH(int, advertencias);
    QFETCH(QString, texto);
    const QByteArray arquivo = antes + Monta(Corpo()) + depois;
    for (const bool emArquivo : {false, true}) {
        TResultadoValidacao r;
        if (emArquivo) {
            QTemporaryDir dir;
            QFile f(dir.filePath("SPED.TXT"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(arquivo);
            f.close();
            r = TValidadorSped::ValidaArquivo(f.fileName());
        } else {
            r = TValidadorSped::ValidaConteudo(arquivo);
        }
        QVERIFY(r.lido);
        QCOMPARE(r.qtdLinhas, qint64(Monta(Corpo()).count('\n')));
        QVERIFY2(r.qtdErros == erros && r.qtdAdvertencias == advertencias, qPrintable(Lista(r)));
        if (!texto.isEmpty())
            QVERIFY2(Lista(r).contains(texto), qPrintable(Lista(r)));
    }
}

void TstValidacao::outrosArquivosRecusados_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("motivo");
    QFile contribuicoes(QString::fromUtf8(SPED_TERCEIROS_DIR) + QStringLiteral("/contribuicoes.txt"));
    QVERIFY(contribuicoes.open(QIODevice::ReadOnly));
    QTest::newRow("EFD Contribuições") << contribuicoes.readAll() << "EFD Contribuições";
    QTest::newRow("PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") << "PDF";
    QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\x9d", 12) << "gzip";
    QTest::newRow("ECD") << QByteArray("|0000|LECD|01012024|31122024|EMPRESA|11222333000181|SP|||3550308||0|0|0|0|0|\r\n")
                         << "ECD";
    QTest::newRow("text") << QByteArray("Relatório de vendas\r\nLoja 1;100,00\r\n") << "0000";
    QTest::newRow("empty") << QByteArray() << "vazio";
}

void TstValidacao::outrosArquivosRecusados()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    QFile f(dir.filePath("arquivo.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    for (const TResultadoValidacao &r :
         {TValidadorSped::ValidaConteudo(conteudo), TValidadorSped::ValidaArquivo(f.fileName())}) {
        QVERIFY(!r.lido);
        QVERIFY2(r.falha.contains(QStringLiteral("não é um arquivo da EFD ICMS/IPI")), qPrintable(r.falha));
        QVERIFY2(r.falha.contains(motivo), qPrintable(r.falha));
        QVERIFY(r.ocorrencias.isEmpty());
    }
}

void TstValidacao::arquivoIlegivel()
{
    QTemporaryDir dir;
    const TResultadoValidacao r = TValidadorSped::ValidaArquivo(dir.filePath("nao-existe.txt"));
    QVERIFY(!r.lido);
    QVERIFY(r.falha.contains("nao-existe.txt"));

}

void TstValidacao::arquivoGrandeEmBlocos()
{
    // The file is read in pieces: a line cut between two pieces must read as one line,
    // and Windows-1252 text is shown as such.
    QString texto = Corpo().join(u'\n');
    texto.replace("|PRODUTO|", "|PRODUTO " + QString(3 << 20, u'X') + "|");
    QByteArray arquivo = Monta(texto.split(u'\n'));
    arquivo.replace("|FORNECEDOR LTDA|", "|FORNECEDOR \xC7\xC3O LTDA \x80|");
    QTemporaryDir dir;
    QFile f(dir.filePath("SPED.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(arquivo);
    f.close();
    const TResultadoValidacao r = TValidadorSped::ValidaArquivo(f.fileName());
    QVERIFY(r.lido);
    QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
    QCOMPARE(r.qtdLinhas, qint64(arquivo.count('\n')));
}

QTEST_GUILESS_MAIN(TstValidacao)
#include "tst_validacao.moc"
