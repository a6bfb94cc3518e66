#include "common/CnpjCpf.h"

#include <QtTest>

// CNPJ (numeric and alphanumeric) and CPF as the file carries them, and the
// check digit of access keys whose issuer has an alphanumeric CNPJ.
class TstCnpjCpf : public QObject
{
    Q_OBJECT

private slots:
    void cnpj_data();
    void cnpj();
    void cpf_data();
    void cpf();
    void chave_data();
    void chave();
};

void TstCnpjCpf::cnpj_data()
{
    // As typed in the ERP, what the file carries, and whether it is valid.
    QTest::addColumn<QString>("erp");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<bool>("valido");
    QTest::newRow("numeric") << "11222333000181" << "11222333000181" << true;
    QTest::newRow("numeric, wrong first digit") << "11222333000191" << "11222333000191" << false;
    QTest::newRow("numeric, wrong second digit") << "11222333000182" << "11222333000182" << false;
    QTest::newRow("numeric with punctuation") << "11.222.333/0001-81" << "11222333000181" << true;
    QTest::newRow("alphanumeric") << "12ABC34501DE35" << "12ABC34501DE35" << true;
    QTest::newRow("alphanumeric with punctuation") << "12.ABC.345/01DE-35" << "12ABC34501DE35" << true;
    QTest::newRow("alphanumeric in lower case") << " 12.abc.345/01de-35 " << "12ABC34501DE35" << true;
    QTest::newRow("alphanumeric, wrong first digit") << "12.ABC.345/01DE-45" << "12ABC34501DE45" << false;
    QTest::newRow("alphanumeric, wrong second digit") << "12ABC34501DE36" << "12ABC34501DE36" << false;
    // Letters weigh their ASCII code minus 48: B is not worth 1 more than A's 10.
    QTest::newRow("one letter changed") << "12ABD34501DE35" << "12ABD34501DE35" << false;
    QTest::newRow("letter in a check digit") << "12ABC34501DE3A" << "12ABC34501DE3A" << false;
    QTest::newRow("13 characters") << "12ABC34501DE3" << "12ABC34501DE3" << false;
    QTest::newRow("letters past the 14th dropped") << "12ABC34501DE35XY" << "12ABC34501DE35" << true;
}

void TstCnpjCpf::cnpj()
{
    QFETCH(QString, erp);
    QFETCH(QString, arquivo);
    QFETCH(bool, valido);
    const QString limpo = CnpjCpf::LimpaCnpj(erp);
    QCOMPARE(limpo, arquivo);
    QCOMPARE(CnpjCpf::CnpjValido(limpo), valido);
    QCOMPARE(CnpjCpf::CnpjValido(QByteArrayView(limpo.toLatin1())), valido);
}

void TstCnpjCpf::cpf_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<bool>("valido");
    QTest::newRow("valid") << "52998224725" << true;
    QTest::newRow("wrong digit") << "52998224724" << false;
    QTest::newRow("a letter") << "5299822472A" << false;
    QTest::newRow("12 digits") << "529982247250" << false;
}

void TstCnpjCpf::cpf()
{
    QFETCH(QString, cpf);
    QFETCH(bool, valido);
    QCOMPARE(CnpjCpf::CpfValido(cpf), valido);
}

void TstCnpjCpf::chave_data()
{
    QTest::addColumn<QByteArray>("chave");
    QTest::addColumn<bool>("forma");
    QTest::addColumn<bool>("digitoConfere");
    QTest::newRow("numeric issuer") << QByteArray("35240111444777000161550010000001231123456780") << true << true;
    QTest::newRow("alphanumeric issuer") << QByteArray("35260212ABC34501DE35550010000001231123456789") << true << true;
    QTest::newRow("alphanumeric issuer, digit of the numbers only")
        << QByteArray("35260212ABC34501DE35550010000001231123456780") << true << false;
    QTest::newRow("letter outside the CNPJ") << QByteArray("35260212ABC34501DE3555001000000123112345678A") << false
                                             << false;
    QTest::newRow("letter in the CNPJ's check digits")
        << QByteArray("35260212ABC34501DEA5550010000001231123456789") << false << false;
}

void TstCnpjCpf::chave()
{
    QFETCH(QByteArray, chave);
    QFETCH(bool, forma);
    QFETCH(bool, digitoConfere);
    QCOMPARE(CnpjCpf::FormaChave(chave), forma);
    const int dv = CnpjCpf::DigitoChave(QByteArrayView(chave).first(43));
    QCOMPARE(dv == chave.at(43) - '0', digitoConfere);
}

QTEST_GUILESS_MAIN(TstCnpjCpf)
#include "tst_cnpjcpf.moc"
