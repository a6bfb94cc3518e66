// The main window's "Livros fiscais (PDF)…": the file dialog (Qt's own) is
// answered by the test, the PDFs land in the output folder and a box lists them.
#include "ArquivoLivros.h"
#include "app/Interface.h"
#include "MainTeste.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TstJanelaLivros : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void livros_data();
    void livros();

private:
    QTemporaryDir m_config;
    QList<QPair<QMessageBox::Icon, QString>> m_caixas;
};

void TstJanelaLivros::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    DefineCaixaMensagem([this](QWidget *, QMessageBox::Icon icone, const QString &texto, QMessageBox::StandardButtons) {
        m_caixas.append({icone, texto});
        return QMessageBox::Ok;
    });
}

void TstJanelaLivros::livros_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("nome");        // the file, in the output folder or beside it
    QTest::addColumn<bool>("escolher");       // chosen in the dialog; else the proposed one is taken
    QTest::addColumn<QStringList>("pdfs");    // in the output folder
    QTest::addColumn<QString>("caixa");

    const QByteArray mes = MontaArquivoSped(ArquivoLivros::Corpo(ArquivoLivros::Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"})));
    const QStringList tres{"EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Apuracao do ICMS.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Entradas.pdf",
                           "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf"};
    QTest::newRow("o SPED.TXT da pasta de saída, proposto") << mes << "saida/SPED.TXT" << false << tres
                                                              << "Livros fiscais de %1 gravados em";
    QTest::newRow("outro arquivo escolhido") << mes << "outro/EFD JANEIRO.txt" << true << tres
                                             << "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf";
    QTest::newRow("arquivo que não é da EFD") << QByteArray("%PDF-1.4\n") << "outro/nota.txt" << true << QStringList()
                                              << "O arquivo não é um arquivo da EFD ICMS/IPI: é um PDF";
}

void TstJanelaLivros::livros()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, nome);
    QFETCH(bool, escolher);
    QFETCH(QStringList, pdfs);
    QFETCH(QString, caixa);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(nome);
    QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
    QVERIFY(QDir().mkpath(dir.filePath("saida")));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    m_caixas.clear();

    TT_Principal w;
    w.setPastaSaida(dir.filePath("saida"));
    auto *botao = w.findChild<QPushButton *>("btnLivros");
    QVERIFY(botao);
    QCOMPARE(botao->text(), QStringLiteral("Livros fiscais (PDF)…"));

    QString proposto;
    bool respondido = false;
    std::function<void()> responde = [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QLatin1String("dlgLivrosFiscais")) {
            QTimer::singleShot(10, responde);
            return;
        }
        proposto = dlg->selectedFiles().value(0);
        if (escolher)
            dlg->selectFile(arquivo);
        QMetaObject::invokeMethod(dlg, "accept");
        respondido = true;
    };
    QTimer::singleShot(0, responde);
    botao->click();
    QVERIFY(respondido);
    // The file a run writes is proposed when it is there.
    const QString sped = dir.filePath("saida/SPED.TXT");
    QCOMPARE(proposto.isEmpty() ? QString() : QFileInfo(proposto).absoluteFilePath(),
             QFileInfo::exists(sped) ? QFileInfo(sped).absoluteFilePath() : QString());

    QCOMPARE(QDir(dir.filePath("saida")).entryList({"*.pdf"}, QDir::Files, QDir::Name), pdfs);
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().first, pdfs.isEmpty() ? QMessageBox::Critical : QMessageBox::Information);
    QVERIFY2(m_caixas.first().second.contains(caixa.arg(QDir::toNativeSeparators(arquivo))), qPrintable(m_caixas.first().second));
}

SPED_TEST_MAIN_APP(TstJanelaLivros, QApplication)
#include "tst_janela_livros.moc"
