#include "common/Dinheiro.h"

#include <QtTest>

// Amounts typed by the user: the reason given for each form refused, and no
// reason for a form read (the forms themselves are pinned in tst_apuracao).
class TstDinheiro : public QObject
{
    Q_OBJECT

private slots:
    void motivo_data();
    void motivo();
};

void TstDinheiro::motivo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("motivo"); // empty: read
    QTest::newRow("grouped") << "1.234,56" << "";
    QTest::newRow("comma") << "1234,56" << "";
    QTest::newRow("point") << "1234.56" << "";
    QTest::newRow("grouped twice") << "1.234.567,89" << "";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("blanks around") << "  25,5 " << "";
    QTest::newRow("empty") << "" << QString::fromUtf8("valor não informado");
    QTest::newRow("blanks only") << "   " << QString::fromUtf8("valor não informado");
    QTest::newRow("negative") << "-1,00" << QString::fromUtf8("o valor não leva sinal");
    QTest::newRow("letter") << "12a" << QString::fromUtf8("use só algarismos, ponto e vírgula");
    QTest::newRow("currency sign") << "R$ 10,00" << QString::fromUtf8("use só algarismos, ponto e vírgula");
    QTest::newRow("comma grouping") << "1,234.56"
                                    << QString::fromUtf8("vírgula separando milhares é ambígua: escreva 1.234,56 ou 1234.56");
    QTest::newRow("comma grouping, round") << "1,000.00"
                                           << QString::fromUtf8("vírgula separando milhares é ambígua: escreva 1.234,56 ou 1234.56");
    QTest::newRow("two commas") << "1,234,56"
                                << QString::fromUtf8("vírgula separando milhares é ambígua: escreva 1.234,56 ou 1234.56");
    QTest::newRow("three decimals") << "12,345" << QString::fromUtf8("no máximo dois decimais");
    QTest::newRow("three decimals after a point") << "1234.567" << QString::fromUtf8("no máximo dois decimais");
    QTest::newRow("uneven groups") << "1.23.4" << QString::fromUtf8("pontos de milhar a cada três algarismos: escreva 1.234.567,89");
    QTest::newRow("group of four") << "1.2345,00" << QString::fromUtf8("pontos de milhar a cada três algarismos: escreva 1.234.567,89");
    QTest::newRow("separator alone") << "," << QString::fromUtf8("faltam os algarismos");
    QTest::newRow("fourteen digits") << "12.345.678.901.234"
                                     << QString::fromUtf8("valor grande demais (até 13 algarismos antes dos centavos)");
}

void TstDinheiro::motivo()
{
    QFETCH(QString, texto);
    QFETCH(QString, motivo);
    QCOMPARE(Dinheiro::MotivoRecusa(texto), motivo);
    QCOMPARE(Dinheiro::LeCentavos(texto).has_value(), motivo.isEmpty());
}

QTEST_GUILESS_MAIN(TstDinheiro)
#include "tst_dinheiro.moc"
