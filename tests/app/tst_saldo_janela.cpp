// The main window's "Saldo credor anterior": whatever is typed or pasted stays
// in the field as it was given; an amount the command line reads goes into
// the file's E110 as the command line would write it, anything else is
// refused beside the field and starts no run.
#include "Arquivos.h"
#include "JanelasTeste.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TstSaldoJanela : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init()
    {
        NovoCaso();
        Esquece();
    }
    void cleanup()
    {
        Esquece();
        FimCaso();
    }

    void saldoNoE110_data();
    void saldoNoE110();

private:
    // The test company's remembered choices (by its CNPJ).
    static void Esquece()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
            .remove("empresa-12345678000190");
    }
};

void TstSaldoJanela::saldoNoE110_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("colado"); // pasted with Ctrl+V, otherwise typed
    QTest::addColumn<QString>("e110"); // VL_SLD_CREDOR_ANT written; empty: refused
    const QList<std::pair<const char *, const char *>> casos{
        {"1.234,56", "1234,56"}, {"1234,56", "1234,56"},   {"1234.56", "1234,56"},
        {"1.234.567,89", "1234567,89"}, {"0", "0,00"},     {"25,5", "25,50"},
        {"1,234.56", ""},        {"12a", ""},              {"1.23.4", ""},
        {"1,000.00", ""},        {"-5,00", ""},
    };
    for (const bool colado : {false, true})
        for (const auto &[texto, e110] : casos)
            QTest::addRow("%s %s", colado ? "pasted" : "typed", texto)
                << QString::fromLatin1(texto) << colado << QString::fromLatin1(e110);
}

void TstSaldoJanela::saldoNoE110()
{
    QFETCH(QString, texto);
    QFETCH(bool, colado);
    QFETCH(QString, e110);
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    Filho<QCheckBox>(w.get(), "CbApurarIcms")->setChecked(true);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QTest::keyClicks(Filho<QLineEdit>(w.get(), "txtDiaVencimentoIcms"), "10");
    QTest::keyClicks(Filho<QLineEdit>(w.get(), "txtCodigoReceitaIcms"), "1113");

    auto *saldo = Filho<QLineEdit>(w.get(), "txtSaldoCredorAnterior");
    auto *recusa = Filho<QLabel>(w.get(), "lblSaldoCredorAnteriorRecusado");
    QCOMPARE(recusa->accessibleName(), QStringLiteral("Saldo credor anterior recusado"));
    saldo->setFocus();
    saldo->selectAll();
    QTest::keyClick(saldo, Qt::Key_Backspace);
    QCOMPARE(saldo->text(), QString());
    if (colado) {
        QApplication::clipboard()->setText(texto);
        QTest::keyClick(saldo, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(saldo, texto);
    }
    // Nothing is cut or refused while typing: the field holds what was given.
    QCOMPARE(saldo->text(), texto);

    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    const QString arquivo = m_dir->filePath("saida/SPED.TXT");
    if (e110.isEmpty()) {
        QVERIFY(recusa->isVisible());
        QVERIFY2(recusa->text().startsWith(QStringLiteral("Valor recusado: ")), qPrintable(recusa->text()));
        QVERIFY(!recusa->accessibleDescription().isEmpty());
        Filho<QPushButton>(w.get(), "btnGerarSped")->click();
        QVERIFY(!w->EmExecucao());
        QVERIFY(!fim.wait(200));
        QCOMPARE(Textos(), QStringList{QString::fromUtf8("Saldo credor anterior inválido")});
        QVERIFY(!QFileInfo::exists(arquivo));
        return;
    }
    QVERIFY(!recusa->isVisible());
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    QString linha;
    for (const QString &l : LinhasArquivo(arquivo))
        if (l.startsWith("|E110|"))
            linha = l;
    QVERIFY2(!linha.isEmpty(), "no E110 line");
    QCOMPARE(linha.split(u'|').value(10), e110); // VL_SLD_CREDOR_ANT
}

QTEST_MAIN(TstSaldoJanela)
#include "tst_saldo_janela.moc"
