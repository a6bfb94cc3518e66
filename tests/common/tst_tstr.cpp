#include "MainTeste.h"
#include "common/TStr.h"

#include <QLocale>
#include <QtTest>

#include <QRandomGenerator>

#include <clocale>
#include <cmath>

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
    void formataValorComparadoAReferencia();
    void formataData();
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
            QVERIFY2(std::setlocale(LC_ALL, c), c); // scripts/setup generates these
            QCOMPARE(TStr::FormataValor(1234567.891, 2), QStringLiteral("1234567,89"));
            QCOMPARE(TStr::FormataValor(-0.5, 3), QStringLiteral("-0,500"));
        }
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(antes);
}

// A plain decimal-string reference: 15 significant digits, then half away
// from zero at the requested decimal, done on the digits as text.
static QString Referencia(double v, int n)
{
    const QString e = QString::number(std::fabs(v), 'e', 14); // d.dddddddddddddde+xx
    QString digitos = e.left(1) + e.mid(2, 14);
    const int expoente = e.mid(e.indexOf(u'e') + 1).toInt();
    // digits as an integer string of the value times 10^(14 - expoente)
    const int escala = 14 - expoente; // decimals the digits carry
    QString inteiro;
    int corte = escala - n; // digits to drop
    if (corte <= 0) {
        inteiro = digitos + QString(-corte, u'0');
    } else if (corte > digitos.size()) {
        inteiro = QStringLiteral("0");
    } else {
        inteiro = digitos.left(digitos.size() - corte);
        const bool sobe = digitos.at(digitos.size() - corte) >= u'5';
        if (inteiro.isEmpty())
            inteiro = QStringLiteral("0");
        if (sobe) {
            int i = int(inteiro.size()) - 1;
            while (i >= 0 && inteiro[i] == u'9') {
                inteiro[i] = u'0';
                --i;
            }
            if (i < 0)
                inteiro.prepend(u'1');
            else
                inteiro[i] = QChar(inteiro[i].unicode() + 1);
        }
    }
    while (inteiro.size() > 1 && inteiro.startsWith(u'0'))
        inteiro.remove(0, 1);
    const bool zero = inteiro == u"0";
    while (inteiro.size() < n + 1)
        inteiro.prepend(u'0');
    if (n > 0)
        inteiro.insert(inteiro.size() - n, u',');
    return (v < 0 && !zero ? QStringLiteral("-") : QString()) + inteiro;
}

void TstTStr::formataValorComparadoAReferencia()
{
    QRandomGenerator sorte(42);
    for (int i = 0; i < 200000; ++i) {
        const int n = int(sorte.bounded(7));
        double v;
        switch (i % 4) {
        case 0: v = sorte.bounded(100000000) / 100.0; break;             // cents
        case 1: v = sorte.bounded(10000000) / 1000.0 + 0.0005; break;    // on a half
        case 2: v = (sorte.generateDouble() - 0.5) * std::pow(10.0, int(sorte.bounded(16))); break;
        default: v = sorte.bounded(1000000) / 8.0; break;                  // exact binary halves
        }
        QCOMPARE(TStr::FormataValor(v, n), Referencia(v, n));
    }
}

void TstTStr::formataData()
{
    QCOMPARE(TStr::FormataData(QDate(2023, 12, 31)), QStringLiteral("31122023"));
    QCOMPARE(TStr::FormataData(QDate(2024, 2, 8)), QStringLiteral("08022024"));
    // A date without a value is an empty field, not a date that is not in the data.
    QCOMPARE(TStr::FormataData(QDate()), QString());
}

SPED_TEST_MAIN_APP(TstTStr, QCoreApplication)
#include "tst_tstr.moc"
