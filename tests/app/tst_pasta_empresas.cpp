// Files of several companies in one output folder: a run, by the window or
// the command line, keeps the older SPED_.TXT of another company or period
// under a name of its own and says so; "Uma pasta por empresa" gives each
// company its own folder in the window.
#include "Arquivos.h"
#include "JanelasTeste.h"
#include "app/Cli.h"
#include "app/DialogoConfiguracao.h"
#include "app/TConfiguracao.h"
#include "app/TT_Principal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <iostream>
#include <sstream>

class TstPastaEmpresas : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init()
    {
        NovoCaso();
        TConfiguracao().setPastaPorEmpresa(false);
    }
    void cleanup()
    {
        TConfiguracao().setPastaPorEmpresa(false);
        FimCaso();
    }

    void anteriorDeOutraEmpresa_data();
    void anteriorDeOutraEmpresa();
    void pastaPorEmpresa_data();
    void pastaPorEmpresa();
    void pastaPorEmpresaNoDialogo();

private:
    // The command line for the test company's January 2024; its standard output.
    QString RodaCli();
    // The same run from the window; the text of its outcome box.
    QString RodaJanela(TT_Principal &w);
};

namespace {

const char kLoja[] = "12345678000190"; // the test company
const char kOutra[] = "11222333000181";

// The first lines of an EFD file of that CNPJ and month ("202401").
QByteArray Efd(const char *cnpj, const char *mes, const char *marca)
{
    const QDate inicio = QDate::fromString(QString::fromLatin1(mes) + "01", "yyyyMMdd");
    const QDate fim = inicio.addMonths(1).addDays(-1);
    return "|0000|018|0|" + inicio.toString("ddMMyyyy").toLatin1() + '|' + fim.toString("ddMMyyyy").toLatin1()
           + "|EMPRESA|" + cnpj + "||MT|131234567|5103403|||A|1|\r\n|" + marca + "|\r\n";
}

void Grava(const QString &caminho, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(caminho).absolutePath()));
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

QString TstPastaEmpresas::RodaCli()
{
    qputenv("ISC_USER", ErpTeste::Usuario().toLocal8Bit());
    qputenv("ISC_PASSWORD", ErpTeste::Senha().toLocal8Bit());
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    const int codigo = Cli::Executa({"gerador-sped", "--empresa", "LOJA1", "--base", m_dir->path(), "--saida",
                                     m_dir->filePath("saida"), "--inicio", "01/01/2024"},
                                    QDate(2024, 2, 15));
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    if (codigo > 1)
        qWarning("%s", err.str().c_str());
    return QString::fromStdString(out.str());
}

QString TstPastaEmpresas::RodaJanela(TT_Principal &w)
{
    m_caixas.clear();
    QSignalSpy fim(&w, &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(&w, "btnGerarSped")->click();
    if (!fim.wait(120000) || !w.UltimoResultado().gerado() || m_caixas.isEmpty())
        return QString();
    return m_caixas.last().texto;
}

void TstPastaEmpresas::anteriorDeOutraEmpresa_data()
{
    QTest::addColumn<bool>("janela");
    QTest::addColumn<QByteArray>("anterior"); // SPED_.TXT before the run
    QTest::addColumn<QByteArray>("atual");    // SPED.TXT before the run
    QTest::addColumn<QString>("guardado");    // where SPED_.TXT is kept; empty: replaced
    for (const bool janela : {false, true}) {
        const char *por = janela ? "window" : "command line";
        QTest::addRow("%s: another company's file kept", por)
            << janela << Efd(kOutra, "202401", "outra") << Efd(kLoja, "202312", "dezembro")
            << QStringLiteral("SPED_%1_202401.TXT").arg(kOutra);
        QTest::addRow("%s: the company's previous period kept", por)
            << janela << Efd(kLoja, "202311", "novembro") << Efd(kLoja, "202312", "dezembro")
            << QStringLiteral("SPED_%1_202311.TXT").arg(kLoja);
        QTest::addRow("%s: the same company and period replaced", por)
            << janela << Efd(kLoja, "202401", "janeiro") << Efd(kLoja, "202401", "janeiro outra vez") << QString();
    }
}

void TstPastaEmpresas::anteriorDeOutraEmpresa()
{
    QFETCH(bool, janela);
    QFETCH(QByteArray, anterior);
    QFETCH(QByteArray, atual);
    QFETCH(QString, guardado);
    CriaErp();
    const QDir saida(m_dir->filePath("saida"));
    Grava(saida.filePath("SPED_.TXT"), anterior);
    Grava(saida.filePath("SPED.TXT"), atual);

    const QString linha = QString::fromUtf8("O arquivo anterior de outra empresa ou período foi guardado como ") + guardado;
    QString desfecho;
    if (janela) {
        auto w = AbrePrincipal();
        QVERIFY(w);
        desfecho = RodaJanela(*w);
        QVERIFY2(!desfecho.isEmpty(), qPrintable(w->UltimoResultado().mensagem));
    } else {
        desfecho = RodaCli();
        QVERIFY2(desfecho.contains("Arquivo gerado: "), qPrintable(desfecho));
    }
    QStringList esperados{"SPED.TXT", "SPED_.TXT"};
    if (guardado.isEmpty()) {
        QVERIFY2(!desfecho.contains("foi guardado como"), qPrintable(desfecho));
    } else {
        // Said right after the file written, and kept byte for byte.
        const QString depois = janela ? QStringLiteral("Arquivo: %1\r\n").arg(saida.absoluteFilePath("SPED.TXT"))
                                      : QStringLiteral("Arquivo gerado: %1\n").arg(saida.absoluteFilePath("SPED.TXT"));
        QVERIFY2(desfecho.contains(depois + linha), qPrintable(desfecho));
        QCOMPARE(BytesArquivo(saida.filePath(guardado)), anterior);
        esperados << guardado;
    }
    esperados.sort();
    QCOMPARE(saida.entryList(QDir::Files, QDir::Name), esperados);
    QCOMPARE(BytesArquivo(saida.filePath("SPED_.TXT")), atual);
    QVERIFY(BytesArquivo(saida.filePath("SPED.TXT")).startsWith("|0000|018|0|01012024|31012024|Loja Teste Ltda|"
                                                                 "12345678000190|"));
}

void TstPastaEmpresas::pastaPorEmpresa_data()
{
    QTest::addColumn<bool>("porEmpresa");
    QTest::addColumn<QString>("pasta"); // under the output folder
    QTest::newRow("one folder for all") << false << "";
    QTest::newRow("a folder per company") << true << "LOJA1";
}

// The window writes into SAIDA/ALIAS/ with the setting, and says so before
// and after the run; another company's files in SAIDA stay untouched.
void TstPastaEmpresas::pastaPorEmpresa()
{
    QFETCH(bool, porEmpresa);
    QFETCH(QString, pasta);
    CriaErp();
    TConfiguracao().setPastaPorEmpresa(porEmpresa);
    const QDir saida(m_dir->filePath("saida"));
    const QDir destino(saida.filePath(pasta));
    const QByteArray daOutra = Efd(kOutra, "202401", "outra");
    if (porEmpresa)
        Grava(saida.filePath("SPED.TXT"), daOutra);
    auto w = AbrePrincipal();
    QVERIFY(w);
    const QString arquivo = destino.absoluteFilePath("SPED.TXT");
    QVERIFY2(Filho<QLabel>(w.get(), "lblBanner")->text().endsWith(QDir::toNativeSeparators(arquivo)),
             qPrintable(Filho<QLabel>(w.get(), "lblBanner")->text()));
    const QString desfecho = RodaJanela(*w);
    QVERIFY2(desfecho.contains(QStringLiteral("Arquivo: ") + arquivo), qPrintable(desfecho));
    QCOMPARE(w->UltimoResultado().arquivo, arquivo);
    QVERIFY(BytesArquivo(arquivo).startsWith("|0000|018|0|01012024|31012024|Loja Teste Ltda|12345678000190|"));
    if (porEmpresa) {
        QCOMPARE(BytesArquivo(saida.filePath("SPED.TXT")), daOutra);
        QVERIFY(!QFileInfo::exists(saida.filePath("SPED_.TXT")));
    }
}

// The setting is the dialog's check box, kept in the settings file.
void TstPastaEmpresas::pastaPorEmpresaNoDialogo()
{
    QVERIFY(!TConfiguracao().PastaPorEmpresa());
    {
        TDialogoConfiguracao dlg;
        auto *opcao = Filho<QCheckBox>(&dlg, "CbPastaPorEmpresa");
        QCOMPARE(opcao->text(), QStringLiteral("Uma pasta por empresa"));
        QVERIFY(!opcao->isChecked());
        opcao->click();
        Filho<QPushButton>(&dlg, "btnGravar")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QVERIFY(TConfiguracao().PastaPorEmpresa());
    QVERIFY(QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
                .value("pastas/por-empresa")
                .toBool());
    TDialogoConfiguracao dlg;
    QVERIFY(Filho<QCheckBox>(&dlg, "CbPastaPorEmpresa")->isChecked());
}

QTEST_MAIN(TstPastaEmpresas)
#include "tst_pasta_empresas.moc"
