#include "common/InscricaoEstadual.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

struct Caso
{
    const char *uf;
    const char *ie;
    bool valida;
    const char *nota;
};

// Check-digit cases, a few per state: published or real numbers, wrong
// digits, wrong lengths and prefixes, and the special forms and ranges.
const Caso kCasos[] = {
    {"AC", "0100482300112", true, "published example"},
    {"AC", "0101491800287", true, "establishment 002"},
    {"AC", "0100482300115", false, "wrong 2nd digit"},
    {"AC", "0100482300122", false, "wrong 1st digit"},
    {"AC", "0200482300194", false, "prefix 02"},
    {"AC", "010048230011", false, "12 digits"},

    {"AL", "240000048", true, "published example"},
    {"AL", "242258174", true, "company type 2 not checked"},
    {"AL", "240000040", false, "wrong digit"},
    {"AL", "250000040", false, "prefix 25"},
    {"AL", "24000004", false, "8 digits"},

    {"AP", "030123459", true, "published example, first range"},
    {"AP", "030170007", true, "last number of the first range"},
    {"AP", "030170003", false, "last of the first range with the second range's constant"},
    {"AP", "030170011", true, "first number of the second range"},
    {"AP", "030170015", false, "first of the second range with the first range's constant"},
    {"AP", "030190225", true, "last number of the second range"},
    {"AP", "030190231", true, "first number of the third range"},
    {"AP", "030190233", false, "first of the third range with the second range's constant"},
    {"AP", "030170020", true, "second range, 11-r = 10 gives 0"},
    {"AP", "030170071", true, "second range, 11-r = 11 gives 1"},
    {"AP", "030000020", true, "first range, 11-r = 11 gives 0"},
    {"AP", "030190290", true, "third range, 11-r = 11 gives 0"},
    {"AP", "030316715", true, "third range"},
    {"AP", "030123450", false, "wrong digit"},
    {"AP", "03012345", false, "8 digits"},
    {"AP", "040123459", false, "prefix 04"},

    {"AM", "041171616", true, "documented example"},
    {"AM", "999999990", true, "remainder 0"},
    {"AM", "010000003", true, "sum under 11"},
    {"AM", "000000000", false, "all zeros"},
    {"AM", "041171617", false, "wrong digit"},
    {"AM", "04117161", false, "8 digits"},

    {"BA", "12345663", true, "published example, 8 digits, modulus 10"},
    {"BA", "61234557", true, "published example, 8 digits, modulus 11"},
    {"BA", "100000306", true, "9 digits, modulus 10"},
    {"BA", "162345651", true, "9 digits, 2nd digit 6, modulus 11"},
    {"BA", "077028884", true, "real number, 9 digits, modulus 11"},
    {"BA", "091234518", true, "9 digits, 2nd digit 9, modulus 11"},
    {"BA", "181234506", true, "9 digits, 2nd digit 8, modulus 10"},
    {"BA", "612345685", true, "9 digits starting 6 but 2nd digit 1, modulus 10"},
    {"BA", "61234518", false, "8 digits starting 6 checked with modulus 10"},
    {"BA", "12345664", false, "wrong digit"},
    {"BA", "1234566", false, "7 digits"},
    {"BA", "1234566300", false, "10 digits"},

    {"CE", "060000015", true, "published example"},
    {"CE", "070066515", true, "prefix 07"},
    {"CE", "068155700", true, "remainder 0"},
    {"CE", "060000016", false, "wrong digit"},
    {"CE", "70066515", false, "leading zero lost"},

    {"DF", "0730000100109", true, "documented example"},
    {"DF", "0812345600171", true, "prefix 08"},
    {"DF", "0759713000214", true, "real number"},
    {"DF", "0730000100119", false, "wrong 1st digit"},
    {"DF", "0630000100129", false, "prefix 06"},
    {"DF", "0912345600143", false, "prefix 09 not issued"},

    {"ES", "999999990", true, "published example"},
    {"ES", "082560676", true, "leading zero"},
    {"ES", "999999991", false, "wrong digit"},
    {"ES", "99999999", false, "8 digits"},

    {"GO", "109876547", true, "published example"},
    {"GO", "200024825", true, "prefix 20"},
    {"GO", "291234569", true, "prefix 29"},
    {"GO", "151234566", true, "prefix 15"},
    {"GO", "101031051", true, "start of the special range, r = 1 gives 1"},
    {"GO", "101199971", true, "end of the special range, r = 1 gives 1"},
    {"GO", "101031050", false, "inside the special range, r = 1 with digit 0"},
    {"GO", "101030860", true, "below the special range, r = 1 gives 0"},
    {"GO", "101200030", true, "above the special range, r = 1 gives 0"},
    {"GO", "101200031", false, "above the special range, r = 1 with digit 1"},
    {"GO", "110944020", true, "r = 1 outside the range"},
    {"GO", "110944021", false, "no exception for 11094402"},
    {"GO", "109876542", false, "wrong digit"},
    {"GO", "129876542", false, "prefix 12"},

    {"MA", "120000385", true, "published example"},
    {"MA", "125247133", true, "real number"},
    {"MA", "120000386", false, "wrong digit"},
    {"MA", "130000388", false, "prefix 13"},

    {"MT", "00130000019", true, "published example, 11 digits"},
    {"MT", "131837800", true, "9 digits"},
    {"MT", "0131837800", true, "10 digits"},
    {"MT", "00132224240", true, "remainder 0"},
    {"MT", "00130000018", false, "wrong digit"},
    {"MT", "001300000190", false, "12 digits"},
    {"MT", "13183780", false, "8 digits"},

    {"MS", "281234566", true, "documented example"},
    {"MS", "282757961", true, "remainder 10"},
    {"MS", "281234567", false, "wrong digit"},
    {"MS", "291234569", false, "prefix 29"},
    {"MS", "501234560", false, "prefix 50"},

    {"MG", "0623079040081", true, "published example"},
    {"MG", "7029855470002", true, "real number"},
    {"MG", "0620807250006", true, "1st digit 0"},
    {"MG", "0623079040091", false, "wrong 1st digit"},
    {"MG", "0623079040082", false, "wrong 2nd digit"},
    {"MG", "062307904008", false, "12 digits"},

    {"PA", "159999995", true, "published example"},
    {"PA", "750000023", true, "prefix 75"},
    {"PA", "152300791", true, "remainder 10"},
    {"PA", "159999996", false, "wrong digit"},
    {"PA", "760000026", false, "prefix 76"},

    {"PB", "060000015", true, "published example"},
    {"PB", "161121861", true, "real number"},
    {"PB", "160000018", false, "wrong digit"},
    {"PB", "16000001", false, "8 digits"},

    {"PR", "1234567850", true, "published example"},
    {"PR", "9025821693", true, "real number"},
    {"PR", "1234567860", false, "wrong 1st digit"},
    {"PR", "1234567851", false, "wrong 2nd digit"},
    {"PR", "123456785", false, "9 digits"},

    {"PE", "032141840", true, "published example, 9 digits"},
    {"PE", "019231024", true, "9 digits"},
    {"PE", "18100100000049", true, "published example, 14 digits"},
    {"PE", "18100100000090", true, "14 digits, r = 1 gives 0"},
    {"PE", "18132003330041", true, "14 digits, r = 0 gives 1"},
    {"PE", "18132003330040", false, "14 digits, r = 0 with digit 0"},
    {"PE", "032141849", false, "wrong 2nd digit"},
    {"PE", "18100100000048", false, "14 digits, wrong digit"},
    {"PE", "1810010000004", false, "13 digits"},

    {"PI", "012345679", true, "published example"},
    {"PI", "193016567", true, "valid"},
    {"PI", "193016560", false, "wrong digit"},
    {"PI", "12345679", false, "leading zero lost"},

    {"RJ", "99999993", true, "published example"},
    {"RJ", "10008689", true, "valid"},
    {"RJ", "99999994", false, "wrong digit"},
    {"RJ", "999999993", false, "9 digits"},

    {"RN", "200400401", true, "published example, 9 digits"},
    {"RN", "2000400400", true, "published example, 10 digits"},
    {"RN", "200400402", false, "wrong digit"},
    {"RN", "2000400401", false, "10 digits, wrong digit"},
    {"RN", "210400404", false, "prefix 21"},

    {"RS", "2243658792", true, "published example"},
    {"RS", "8002497099", true, "micro-entrepreneur starting 8"},
    {"RS", "2243658793", false, "wrong digit"},
    {"RS", "224365879", false, "9 digits"},

    {"RO", "00000000625213", true, "published example, 14 digits"},
    {"RO", "101625213", true, "published example, 9 digits"},
    {"RO", "00000000625281", true, "14 digits, r = 0 gives 1"},
    {"RO", "00000000000060", true, "14 digits, r = 1 gives 0"},
    {"RO", "123000001", true, "9 digits, r = 0 gives 1"},
    {"RO", "00000000625214", false, "wrong digit"},
    {"RO", "101625214", false, "9 digits, wrong digit"},
    {"RO", "0000000062521", false, "13 digits"},

    {"RR", "240061536", true, "published example"},
    {"RR", "240066281", true, "valid"},
    {"RR", "240000010", true, "sum a multiple of 9"},
    {"RR", "240061537", false, "wrong digit"},
    {"RR", "250061538", false, "prefix 25"},

    {"SC", "251040852", true, "published example"},
    {"SC", "256267650", true, "remainder 0"},
    {"SC", "251040853", false, "wrong digit"},

    {"SP", "110042490114", true, "published example, 1st digit from remainder 10"},
    {"SP", "279007151111", true, "remainders 1 give 1"},
    {"SP", "P011004243002", true, "published rural example"},
    {"SP", "P111004244002", true, "rural, first digit not 0"},
    {"SP", "P011004243999", true, "rural, last three digits not checked"},
    {"SP", "110042491114", false, "wrong 1st digit"},
    {"SP", "110042490115", false, "wrong 2nd digit"},
    {"SP", "11004249011", false, "11 digits"},
    {"SP", "P011004244002", false, "rural, wrong digit"},
    {"SP", "P01100424300", false, "rural, 11 digits"},
    {"SP", "011004243002", false, "rural digits without the P"},
    {"SP", "0110042430020", false, "13 digits"},

    {"SE", "271234563", true, "published example"},
    {"SE", "442507674", true, "valid"},
    {"SE", "271234564", false, "wrong digit"},

    {"TO", "290406366", true, "9 digits"},
    {"TO", "29010227836", true, "published example, 11 digits, type 01"},
    {"TO", "29021234569", true, "11 digits, type 02"},
    {"TO", "32034106890", true, "11 digits, type 03"},
    {"TO", "29990227836", true, "11 digits, type 99"},
    {"TO", "290406360", false, "wrong digit"},
    {"TO", "29050227836", false, "11 digits, type 05"},
    {"TO", "29010227837", false, "11 digits, wrong digit"},
    {"TO", "2901022783", false, "10 digits"},
};

const char *const kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                            "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

} // namespace

class TstConsisteIE : public QObject
{
    Q_OBJECT

private slots:
    void digitos_data();
    void digitos();
    void ultimoDigitoTrocado_data();
    void ultimoDigitoTrocado();
    void texto_data();
    void texto();
    void estado_data();
    void estado();
    void todosOsEstadosTemCasos();
    void classeIgualFuncao();
    void aleatorio();
};

void TstConsisteIE::digitos_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("ie");
    QTest::addColumn<bool>("valida");
    for (const Caso &c : kCasos)
        QTest::addRow("%s %s %s", c.uf, c.ie, c.nota) << QString::fromLatin1(c.uf) << QString::fromLatin1(c.ie) << c.valida;
}

void TstConsisteIE::digitos()
{
    QFETCH(QString, uf);
    QFETCH(QString, ie);
    QFETCH(bool, valida);
    QCOMPARE(ConsisteIE(ie, uf), valida);
}

// Every valid number above ends with a check digit (the rural São Paulo form
// aside): any other last digit must be refused.
void TstConsisteIE::ultimoDigitoTrocado_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("ie");
    for (const Caso &c : kCasos) {
        if (c.valida && c.ie[0] != 'P')
            QTest::addRow("%s %s", c.uf, c.ie) << QString::fromLatin1(c.uf) << QString::fromLatin1(c.ie);
    }
}

void TstConsisteIE::ultimoDigitoTrocado()
{
    QFETCH(QString, uf);
    QFETCH(QString, ie);
    QVERIFY(ConsisteIE(ie, uf));
    for (char d = '0'; d <= '9'; ++d) {
        QString outro = ie;
        if (outro.back() == QLatin1Char(d))
            continue;
        outro.back() = QLatin1Char(d);
        QVERIFY2(!ConsisteIE(outro, uf), qPrintable(outro));
    }
}

void TstConsisteIE::texto_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("ie");
    QTest::addColumn<bool>("valida");
    QTest::newRow("printed with dots, slash and dash") << "AC" << "01.004.823/001-12" << true;
    QTest::newRow("printed rural form") << "SP" << "P-01100424.3/002" << true;
    QTest::newRow("printed MG form") << "MG" << "062.307.904/0081" << true;
    QTest::newRow("blanks around") << "AL" << "  240000048 " << true;
    QTest::newRow("blank inside") << "AL" << "2400 00048" << true;
    QTest::newRow("line end") << "AL" << "240000048\r\n" << true;
    QTest::newRow("separators do not count in the length") << "RO" << "0.0.0.0.0.0.0.0.6.2.5.2.1.3" << true;
    QTest::newRow("ISENTO") << "SP" << "ISENTO" << false;
    QTest::newRow("isento") << "MT" << "isento" << false;
    QTest::newRow("empty") << "SP" << "" << false;
    QTest::newRow("null") << "SP" << QString() << false;
    QTest::newRow("blanks only") << "SP" << "   " << false;
    QTest::newRow("separators only") << "SP" << ".-/ " << false;
    QTest::newRow("letter at the end") << "AL" << "24000004B" << false;
    QTest::newRow("letter O for zero") << "AL" << "24O000048" << false;
    QTest::newRow("comma is not a separator") << "AL" << "240000048," << false;
    QTest::newRow("plus sign") << "AL" << "+240000048" << false;
    QTest::newRow("other script digits") << "AL" << QString::fromUtf8("٢٤٠٠٠٠٠٤٨") << false;
    QTest::newRow("full-width digits") << "AL" << QString::fromUtf8("２４００００００４８") << false;
    QTest::newRow("extra leading zeros") << "AL" << "000240000048" << false;
    QTest::newRow("rural lower-case p") << "SP" << "p011004243002" << false;
    QTest::newRow("rural other letter") << "SP" << "X011004243002" << false;
    QTest::newRow("rural P alone") << "SP" << "P-" << false;
    QTest::newRow("rural form in another state") << "RJ" << "P011004243002" << false;
    QTest::newRow("two letters") << "SP" << "PP011004243002" << false;
    QTest::newRow("letter after the digits of a valid number") << "SP" << "110042490114P" << false;
    QTest::newRow("long digit run") << "RO" << QString(200, QLatin1Char('0')) << false;
}

void TstConsisteIE::texto()
{
    QFETCH(QString, uf);
    QFETCH(QString, ie);
    QFETCH(bool, valida);
    QCOMPARE(ConsisteIE(ie, uf), valida);
}

void TstConsisteIE::estado_data()
{
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("valida");
    // 110042490114 is a valid São Paulo number.
    QTest::newRow("upper case") << "SP" << true;
    QTest::newRow("lower case") << "sp" << true;
    QTest::newRow("mixed case, blanks") << " Sp " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << QString() << false;
    QTest::newRow("foreign") << "EX" << false;
    QTest::newRow("unknown") << "XX" << false;
    QTest::newRow("three letters") << "SPA" << false;
    QTest::newRow("blank between") << "S P" << false;
    QTest::newRow("accented") << QString::fromUtf8("SÃ") << false;
    QTest::newRow("another state") << "RJ" << false;
}

void TstConsisteIE::estado()
{
    QFETCH(QString, uf);
    QFETCH(bool, valida);
    QCOMPARE(ConsisteIE(QStringLiteral("110042490114"), uf), valida);
}

void TstConsisteIE::todosOsEstadosTemCasos()
{
    for (const char *uf : kUFs) {
        bool valida = false;
        bool invalida = false;
        for (const Caso &c : kCasos) {
            if (qstrcmp(c.uf, uf) == 0) {
                valida = valida || c.valida;
                invalida = invalida || !c.valida;
            }
        }
        QVERIFY2(valida && invalida, uf);
    }
}

void TstConsisteIE::classeIgualFuncao()
{
    QVERIFY(TInscricaoEstadual::Consiste(QStringLiteral("0623079040081"), QStringLiteral("MG")));
    QVERIFY(!TInscricaoEstadual::Consiste(QStringLiteral("0623079040082"), QStringLiteral("MG")));
}

// Random text for every state: nothing crashes, and a valid number stays
// valid with separators thrown in anywhere.
void TstConsisteIE::aleatorio()
{
    QRandomGenerator rng(20240131);
    QString alfabeto = QString::fromUtf8("0123456789012345678901234567890123456789.-/ Pp\tIXé٣\u00a0,");
    alfabeto.append(QChar(u'\0'));
    int aceitas = 0;
    for (int i = 0; i < 60000; ++i) {
        const int tamanho = rng.bounded(0, 24);
        QString texto;
        for (int j = 0; j < tamanho; ++j)
            texto.append(alfabeto.at(rng.bounded(alfabeto.size())));
        if (i % 7 == 0) // now and then a lone surrogate or other odd code unit
            texto.append(QChar(static_cast<char16_t>(rng.bounded(0x10000))));
        const char *uf = kUFs[rng.bounded(int(std::size(kUFs)))];
        if (ConsisteIE(texto, QString::fromLatin1(uf)))
            ++aceitas;
        ConsisteIE(texto, texto); // the text as a state, too
    }
    QVERIFY(aceitas > 0);

    const QString separadores = QStringLiteral(".-/ ");
    for (const Caso &c : kCasos) {
        if (!c.valida)
            continue;
        QString texto = QString::fromLatin1(c.ie);
        for (int k = 0; k < 5; ++k)
            texto.insert(rng.bounded(texto.size() + 1), separadores.at(rng.bounded(separadores.size())));
        QVERIFY2(ConsisteIE(texto, QString::fromLatin1(c.uf)), qPrintable(texto));
    }
}

QTEST_APPLESS_MAIN(TstConsisteIE)
#include "tst_consisteie.moc"
