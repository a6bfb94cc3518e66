#include "TStr.h"

#include <QLocale>
#include <QtTest>

#include <clocale>

class TstTStr : public QObject
{
    Q_OBJECT

private slots:
    void soNumero_data();
    void soNumero();
    void limpaTexto_data();
    void limpaTexto();
    void formataValor_data();
    void formataValor();
    void formataValorIgnoraLocale();
    void formataData();
    void ifThen();
};

void TstTStr::soNumero_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("cnpj") << "12.345.678/0001-90" << 14 << "12345678000190";
    QTest::newRow("keeps first digits") << "12.345.678/0001-90" << 8 << "12345678";
    QTest::newRow("no digits") << "abc-/" << 10 << "";
    QTest::newRow("empty") << "" << 10 << "";
    QTest::newRow("zero length") << "123" << 0 << "";
    QTest::newRow("negative length") << "123" << -1 << "";
    QTest::newRow("other scripts' digits dropped") << QString::fromUtf8("1٢3") << 10 << "13";
    QTest::newRow("phone") << "(65) 3321-4567" << 11 << "6533214567";
}

void TstTStr::soNumero()
{
    QFETCH(QString, valor);
    QFETCH(int, tamanho);
    QFETCH(QString, esperado);
    QCOMPARE(TStr::SoNumero(valor, tamanho), esperado);
}

void TstTStr::limpaTexto_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("accents and blanks") << QString::fromUtf8("  São João  ") << 60 << "Sao Joao";
    QTest::newRow("cut") << QString::fromUtf8("Ação") << 2 << "Ac";
    QTest::newRow("cut after trim keeps inner blank") << "AB CD" << 3 << "AB ";
    QTest::newRow("all 32 letters")
        << QString::fromUtf8("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ") << 100 << "aaeouaoaeioucunyAAEOUAOAEIOUCUNY";
    QTest::newRow("others unchanged") << QString::fromUtf8("èÖìòùîëö º ª |") << 100 << QString::fromUtf8("èÖìòùîëö º ª |");
    QTest::newRow("control chars at the ends") << "\t\r\nABC\n\x01" << 10 << "ABC";
    QTest::newRow("zero length") << "ABC" << 0 << "";
    QTest::newRow("empty") << "" << 10 << "";
}

void TstTStr::limpaTexto()
{
    QFETCH(QString, valor);
    QFETCH(int, tamanho);
    QFETCH(QString, esperado);
    QCOMPARE(TStr::LimpaTexto(valor, tamanho), esperado);
}

void TstTStr::formataValor_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<int>("decimais");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("grouping gone") << 1234567.891 << 2 << "1234567,89";
    QTest::newRow("zero") << 0.0 << 2 << "0,00";
    QTest::newRow("pad decimals") << 0.5 << 3 << "0,500";
    QTest::newRow("six decimals") << 12.3456789 << 6 << "12,345679";
    QTest::newRow("negative") << -1500.0 << 2 << "-1500,00";
    QTest::newRow("million") << 1000000.0 << 2 << "1000000,00";
    QTest::newRow("half up 0.005") << 0.005 << 2 << "0,01";
    QTest::newRow("no decimals rounds half away") << 1.5 << 0 << "2";
    QTest::newRow("15 digits before half rounding") << 2.675 << 2 << "2,68";
    QTest::newRow("1.005") << 1.005 << 2 << "1,01";
    QTest::newRow("negative half away from zero") << -2.675 << 2 << "-2,68";
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << "0,00";
    QTest::newRow("carry through nines") << 999.995 << 2 << "1000,00";
    QTest::newRow("tiny") << 1e-9 << 2 << "0,00";
    QTest::newRow("big") << 12345678901234.5 << 2 << "12345678901234,50";
    QTest::newRow("quantity 3") << 2.0 << 3 << "2,000";
    QTest::newRow("rate 4") << 0.65 << 4 << "0,6500";
    QTest::newRow("below half") << 0.0049 << 2 << "0,00";
}

void TstTStr::formataValor()
{
    QFETCH(double, valor);
    QFETCH(int, decimais);
    QFETCH(QString, esperado);
    QCOMPARE(TStr::FormataValor(valor, decimais), esperado);
}

void TstTStr::formataValorIgnoraLocale()
{
    // A machine set to a locale with "," grouping and "." decimals, or to
    // Portuguese, must give the same text.
    const QLocale antes;
    for (const auto l : {QLocale::English, QLocale::German, QLocale::Portuguese}) {
        QLocale::setDefault(QLocale(l));
        for (const char *c : {"en_US.UTF-8", "de_DE.UTF-8", "pt_BR.UTF-8", "C.UTF-8"}) {
            if (!std::setlocale(LC_ALL, c))
                continue;
            QCOMPARE(TStr::FormataValor(1234567.891, 2), QStringLiteral("1234567,89"));
            QCOMPARE(TStr::FormataValor(-0.5, 3), QStringLiteral("-0,500"));
        }
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(antes);
}

void TstTStr::formataData()
{
    QCOMPARE(TStr::FormataData(QDate(2023, 12, 31)), QStringLiteral("31122023"));
    QCOMPARE(TStr::FormataData(QDate(2024, 2, 8)), QStringLiteral("08022024"));
    // A date without a value is an empty field, not a date that is not in the data.
    QCOMPARE(TStr::FormataData(QDate()), QString());
}

void TstTStr::ifThen()
{
    QCOMPARE(TOtr::IfThen(true, "0", "1"), QStringLiteral("0"));
    QCOMPARE(TOtr::IfThen(false, "S", "N"), QStringLiteral("N"));
    QCOMPARE(TOtr::IfThen(false, 1, 2), 2);
}

QTEST_GUILESS_MAIN(TstTStr)
#include "tst_tstr.moc"
