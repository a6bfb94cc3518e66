// The main window's "Livros fiscais (PDF)…": the file dialog (Qt's own) is
// answered by the test, the PDFs land in the output folder, a box lists them,
// and each book and their folder can be opened from the window afterwards.
#include "ArquivoLivros.h"
#include "app/Interface.h"
#include "MainTeste.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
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

    // "Abrir" (each book) and "Abrir pasta", with the desktop's own programs.
    auto *livros = w.findChild<QLabel *>("lblLivros");
    auto *abrir = w.findChild<QToolButton *>("btnAbrirLivro");
    auto *pasta = w.findChild<QPushButton *>("btnAbrirPastaLivros");
    QVERIFY(livros && abrir && pasta);
    QCOMPARE(livros->isVisibleTo(&w), !pdfs.isEmpty());
    if (pdfs.isEmpty())
        return;
    QList<QUrl> abertos;
    DefineAbreNoSistema([&abertos](const QUrl &u) {
        abertos << u;
        return true;
    });
    const QString saida = QDir(dir.filePath("saida")).absolutePath();
    QCOMPARE(livros->text(), QString::fromUtf8("Livros fiscais gravados em %1").arg(QDir::toNativeSeparators(saida)));
    QCOMPARE(abrir->text(), QStringLiteral("Abrir"));
    QCOMPARE(pasta->text(), QStringLiteral("Abrir pasta"));
    pasta->click();
    QStringList nomes;
    for (QAction *a : abrir->menu()->actions()) {
        nomes << a->text();
        a->trigger();
    }
    DefineAbreNoSistema({});
    nomes.sort();
    QCOMPARE(nomes, pdfs);
    QCOMPARE(abertos.size(), 1 + pdfs.size());
    QCOMPARE(abertos.first(), QUrl::fromLocalFile(saida));
    for (qsizetype i = 1; i < abertos.size(); ++i)
        QVERIFY2(abertos.at(i).isLocalFile() && QFileInfo(abertos.at(i).toLocalFile()).absolutePath() == saida
                     && pdfs.contains(QFileInfo(abertos.at(i).toLocalFile()).fileName()),
                 qPrintable(abertos.at(i).toString()));
}

SPED_TEST_MAIN_APP(TstJanelaLivros, QApplication)
#include "tst_janela_livros.moc"
