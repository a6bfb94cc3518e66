// The main window as a desktop window: it grows and is maximised with the
// lists taking the space; nothing is cut off or out of reach on the screen
// it runs on (the test runs on 1366x768, and on 1920x1080 at scale 1 and
// 1.5); its geometry and dividers are remembered; the menu, the shortcuts,
// the keyboard after a run, the question when closing during a run, the
// status bar, the accessible names and the February rule's notice.
#include "ArquivoSped.h"
#include "JanelasTeste.h"
#include "app/RetornoJanela.h"
#include "app/TListaValidacao.h"
#include "app/DialogoConfiguracao.h"
#include "app/janela/TPreferenciasJanela.h"
#include "common/TSistemaArquivos.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The window fills the screen, to the pixel a scale factor rounds away.
bool OcupaATela(QWidget *w, const QRect &tela)
{
    const QSize t = w->frameGeometry().size();
    return qAbs(t.width() - tela.width()) <= 1 && qAbs(t.height() - tela.height()) <= 1;
}

QString Nome(QWidget *w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

} // namespace

class TstJanela : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init()
    {
        NovoCaso();
        TPreferenciasJanela::Esquece();
    }
    void cleanup() { FimCaso(); }

    void cresceComAJanela();
    void maximizada();
    void nadaCortadoNemForaDeAlcance();
    void geometriaLembrada();
    void menus();
    void sobre();
    void validarArquivo();
    void conferirComXmls();
    void acoesDuranteExecucao();
    void atalhos();
    void focoAposExecucao_data();
    void focoAposExecucao();
    void naoEhOPadraoDuranteExecucao();
    void barraDeEstado();
    void nomesAcessiveis();
    void avisoDaRegraDeFevereiro();
    void ordemDoTeclado();

private:
    // The window after a run of January 2024 (its error list, findings and
// assessment line filled).
    std::unique_ptr<TT_Principal> AbreComExecucao();
    static QSize Tamanho(QWidget *w) { return w->size(); }
};

std::unique_ptr<TT_Principal> TstJanela::AbreComExecucao()
{
    CriaErp();
    auto w = AbrePrincipal();
    if (!w)
        return nullptr;
    // With the ICMS assessed: its line is shown after the run.
    Filho<QCheckBox>(w.get(), "CbApurarIcms")->setChecked(true);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    if (!fim.wait(120000) || !w->UltimoResultado().gerado())
        return nullptr;
    return w;
}

// ---------------------------------------------------------------- sizes

// A larger window goes to the lists; the column keeps its width.
void TstJanela::cresceComAJanela()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    w->showNormal();
    auto *erros = Filho<QTreeView>(w.get(), "tvwListaErro");
    auto *validacao = Filho<QTreeView>(w.get(), "tvwValidacao");
    auto *coluna = Filho<QScrollArea>(w.get(), "rolColuna");
    w->resize(1100, 680);
    QTRY_COMPARE(w->size(), QSize(1100, 680));
    QApplication::processEvents();
    const QSize errosPequena = erros->viewport()->size();
    const QSize validacaoPequena = validacao->viewport()->size();
    const int colunaPequena = coluna->width();
    QVERIFY2(errosPequena.height() >= 60 && validacaoPequena.height() >= 60,
             qPrintable(QStringLiteral("%1 %2").arg(errosPequena.height()).arg(validacaoPequena.height())));

    w->resize(1800, 1000);
    QTRY_COMPARE(w->size(), QSize(1800, 1000));
    QApplication::processEvents();
    const QSize errosGrande = erros->viewport()->size();
    const QSize validacaoGrande = validacao->viewport()->size();
    // The window's 2.4 times the area goes to the lists: side by side now,
    // or one over the other, they have much more room.
    const auto area = [](const QSize &t) { return qint64(t.width()) * t.height(); };
    QVERIFY2(area(errosGrande) + area(validacaoGrande) >= 2 * (area(errosPequena) + area(validacaoPequena)),
             qPrintable(QStringLiteral("%1x%2 %3x%4 / %5x%6 %7x%8").arg(errosGrande.width()).arg(errosGrande.height())
                            .arg(validacaoGrande.width()).arg(validacaoGrande.height()).arg(errosPequena.width())
                            .arg(errosPequena.height()).arg(validacaoPequena.width()).arg(validacaoPequena.height())));
    QVERIFY(area(errosGrande) > area(errosPequena) && area(validacaoGrande) > area(validacaoPequena));
    QVERIFY(errosGrande.height() >= 150 && validacaoGrande.height() >= 150);
    QCOMPARE(coluna->width(), colunaPequena);
}

// Maximised, the window takes the screen and the lists the space it gives.
void TstJanela::maximizada()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    w->showNormal();
    w->resize(1100, 680);
    QTRY_COMPARE(w->size(), QSize(1100, 680));
    QApplication::processEvents();
    auto *erros = Filho<QTreeView>(w.get(), "tvwListaErro");
    const int antes = erros->viewport()->width() * erros->viewport()->height();
    w->showMaximized();
    const QRect tela = w->screen()->availableGeometry();
    QTRY_VERIFY(OcupaATela(w.get(), tela));
    QVERIFY(w->isMaximized());
    QApplication::processEvents();
    if (tela.width() > 1100 || tela.height() > 680)
        QVERIFY(erros->viewport()->width() * erros->viewport()->height() > antes);
    // The first time on a screen smaller than the window would like, it opens maximised.
    TPreferenciasJanela::Esquece();
    TT_Principal nova;
    QCOMPARE(nova.isMaximized() || nova.windowState().testFlag(Qt::WindowMaximized),
             tela.width() < 1440 || tela.height() < 900);
}

// Maximised on the screen the test runs on, after a run: every button, option
// and group shows its whole text, the column does not scroll sideways, and
// every control can be brought into view.
void TstJanela::nadaCortadoNemForaDeAlcance()
{
    auto w = AbreComExecucao();
    QVERIFY(w);
    QVERIFY(!Filho<QLabel>(w.get(), "lblApuracaoIcms")->text().isEmpty());
    w->showMaximized();
    const QRect tela = w->screen()->availableGeometry();
    QTRY_VERIFY(OcupaATela(w.get(), tela));
    QApplication::processEvents();
    QStringList cortados;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (!c->isVisible() || c->window() != w.get())
            continue;
        if (qobject_cast<QRadioButton *>(c) || qobject_cast<QCheckBox *>(c) || qobject_cast<QPushButton *>(c)
            || qobject_cast<QToolButton *>(c)) {
            if (c->width() < c->sizeHint().width())
                cortados << QStringLiteral("%1 (%2 < %3)").arg(Nome(c)).arg(c->width()).arg(c->sizeHint().width());
        } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
            if (g->width() < g->minimumSizeHint().width())
                cortados << Nome(c);
        } else if (auto *l = qobject_cast<QLabel *>(c)) {
            // A label that may be cut carries its whole text in its tooltip.
            const bool podeCortar = l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored && l->toolTip() == l->text();
            if (!l->wordWrap() && !podeCortar && !l->text().isEmpty() && l->width() < l->minimumSizeHint().width())
                cortados << QStringLiteral("%1 \"%2\"").arg(Nome(c), l->text());
        }
    }
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(u'\n')));
    auto *coluna = Filho<QScrollArea>(w.get(), "rolColuna");
    QVERIFY(!coluna->horizontalScrollBar()->isVisible());

    QStringList foraDeAlcance;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (!c->isVisible() || c->focusPolicy() == Qt::NoFocus || !c->isEnabled() || c->window() != w.get()
            || qobject_cast<QScrollBar *>(c))
            continue;
        if (coluna->widget()->isAncestorOf(c))
            coluna->ensureWidgetVisible(c, 0, 0);
        QApplication::processEvents();
        const QRect naJanela(c->mapTo(w.get(), QPoint()), c->size());
        if (c->visibleRegion().isEmpty() || !w->rect().intersects(naJanela))
            foraDeAlcance << Nome(c);
    }
    QVERIFY2(foraDeAlcance.isEmpty(), qPrintable(foraDeAlcance.join(u'\n')));
}

// Size, maximised or not, and the dividers come back as the user left them.
void TstJanela::geometriaLembrada()
{
    CriaErp();
    {
        auto w = AbrePrincipal();
        QVERIFY(w);
        w->showNormal();
        w->setGeometry(40, 30, 1200, 700);
        QTRY_COMPARE(w->size(), QSize(1200, 700));
        auto *principal = Filho<QSplitter>(w.get(), "divPrincipal");
        auto *listas = Filho<QSplitter>(w.get(), "tabErros");
        QApplication::processEvents();
        const QList<int> p = principal->sizes();
        principal->setSizes({p.at(0) + 60, p.at(1) - 60});
        const QList<int> l = listas->sizes();
        listas->setSizes({l.at(0) + 40, l.at(1) - 40});
        QApplication::processEvents();
        m_resposta = QMessageBox::Yes;
        const QList<int> esperadoPrincipal = principal->sizes();
        const QList<int> esperadoListas = listas->sizes();
        w->close();
        QVERIFY(!w->isVisible());
        w.reset();

        auto outra = AbrePrincipal();
        QVERIFY(outra);
        QCOMPARE(outra->size(), QSize(1200, 700));
        QVERIFY(!outra->isMaximized());
        QApplication::processEvents();
        QCOMPARE(Filho<QSplitter>(outra.get(), "divPrincipal")->sizes(), esperadoPrincipal);
        QCOMPARE(Filho<QSplitter>(outra.get(), "tabErros")->sizes(), esperadoListas);
        outra->showMaximized();
        QTRY_VERIFY(outra->isMaximized());
        outra->close();
    }
    auto maximizada = AbrePrincipal();
    QVERIFY(maximizada);
    QTRY_VERIFY(maximizada->isMaximized());
}

// ---------------------------------------------------------------- menu and keys

void TstJanela::menus()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"&Arquivo", "A&juda"}));
    QStringList arquivo;
    for (QAction *a : Filho<QMenu>(w.get(), "mnuArquivo")->actions())
        arquivo << (a->isSeparator() ? QStringLiteral("-") : a->text() + u' ' + a->shortcut().toString());
    QCOMPARE(arquivo, (QStringList{"&Gerar Ctrl+G", QString::fromUtf8("&Validar arquivo… "),
                                   QString::fromUtf8("Conferir com &XMLs… "), QString::fromUtf8("&Livros fiscais… "),
                                   QString::fromUtf8("&Configurações… "), "-", "&Sair Ctrl+Q"}));
    QCOMPARE(Filho<QMenu>(w.get(), "mnuAjuda")->actions().value(0)->text(), QString::fromUtf8("&Sobre…"));

    // Each action does what its button does: here the dialogs they open.
    QStringList abertos;
    QTimer fecha;
    connect(&fecha, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == w.get())
            return;
        abertos << modal->objectName();
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
    });
    fecha.start(5);
    for (const char *acao : {"actLivros", "actValidarArquivo", "actConferirXml", "actConfiguracoes"})
        Filho<QAction>(w.get(), acao)->trigger();
    fecha.stop();
    QCOMPARE(abertos, (QStringList{"dlgLivrosFiscais", "dlgValidarArquivo", "dlgConferirArquivo", "TT_Configuracao"}));

    // "Gerar" runs the period shown; "Sair" asks.
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QAction>(w.get(), "actGerar")->trigger();
    QVERIFY(w->EmExecucao());
    QVERIFY(fim.wait(120000));
    QVERIFY(w->UltimoResultado().gerado());
    m_caixas.clear();
    Filho<QAction>(w.get(), "actSair")->trigger();
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().texto, QString::fromUtf8("Confirma Saída do Sistema ?"));
    QVERIFY(w->isVisible());
}

// "Sobre": the version and the layouts known, from the first to the last.
void TstJanela::sobre()
{
    TT_Principal w;
    w.show();
    Filho<QAction>(&w, "actSobre")->trigger();
    auto *dlg = w.findChild<QDialog *>("dlgSobre");
    QVERIFY(dlg);
    QTRY_VERIFY(dlg->isVisible());
    QCOMPARE(Filho<QLabel>(dlg, "lblVersao")->text(), QString::fromUtf8("Versão 2.0"));
    QCOMPARE(Filho<QLabel>(dlg, "lblLeiautes")->text(),
             QString::fromUtf8("Leiautes da EFD ICMS/IPI conhecidos: 002 (2009) a 021 (2027)"));
    const QStringList linhas = Filho<QPlainTextEdit>(dlg, "txtLeiautes")->toPlainText().split(u'\n');
    QCOMPARE(linhas.size(), 20);
    QCOMPARE(linhas.first(), QString::fromUtf8("021 — 01/01/2027 a 31/12/2027"));
    QVERIFY(linhas.contains(QString::fromUtf8("005 — 01/01/2012 a 30/06/2012")));
    QCOMPARE(linhas.last(), QString::fromUtf8("002 — 01/01/2009 a 31/12/2009"));
    dlg->close();
}

// "Validar arquivo…": any EFD file chosen, its findings in the list beside
// the error list, its reason when it is no EFD file.
void TstJanela::validarArquivo()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QString texto = CorpoSpedValido().join(u'\n');
    texto.replace("35240111444777000161550010000001231123456780", "35240111444777000161550010000001231123456781");
    const QString arquivo = m_dir->filePath("outro/DE OUTRO PROGRAMA.txt");
    QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(MontaArquivoSped(texto.split(u'\n')));
    }
    QSignalSpy validou(w.get(), &TT_Principal::validacaoTerminada);
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->objectName(), QStringLiteral("dlgValidarArquivo"));
        dlg->selectFile(arquivo);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    Filho<QAction>(w.get(), "actValidarArquivo")->trigger();
    QVERIFY(validou.wait(30000));
    auto *lista = Filho<TListaValidacao>(w.get(), "grpValidacao");
    QCOMPARE(lista->title(), QString::fromUtf8(" Validação: 1 erros, 0 advertências "));
    QCOMPARE(lista->Arquivo(), arquivo);
    QCOMPARE(lista->Lista()->model()->index(0, 1).data().toString(), QStringLiteral("DOC-08"));
    QCOMPARE(w->focusWidget(), lista->Lista());
    QVERIFY(m_caixas.isEmpty());

    // A file that is no EFD file: its reason as the list's one row.
    const QString pdf = m_dir->filePath("nota.txt");
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    w->ValidaArquivo(pdf);
    QVERIFY(validou.wait(30000));
    QCOMPARE(lista->Lista()->model()->rowCount(), 1);
    QVERIFY2(lista->Lista()->model()->index(0, 3).data().toString().contains("PDF"),
             qPrintable(lista->Lista()->model()->index(0, 3).data().toString()));
}

// "Conferir com XMLs…": an EFD file and a folder chosen, the comparison's
// findings in the list beside the error list, titled as a comparison.
void TstJanela::conferirComXmls()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    const QString arquivo = m_dir->filePath("conferir/SPED.TXT");
    const QString pasta = m_dir->filePath("conferir/xmls");
    QVERIFY(QDir().mkpath(pasta));
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(MontaArquivoSped(CorpoSpedValido()));
        QFile xml(pasta + "/quebrado.xml");
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write("<nfeProc><NFe>");
    }
    QSignalSpy leu(w.get(), &TT_Principal::validacaoTerminada);
    QStringList dialogos;
    const auto escolhe = [&](const QString &caminho) {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dialogos << dlg->objectName();
        dlg->selectFile(caminho);
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    };
    QTimer::singleShot(0, this, [&] {
        escolhe(arquivo);
        QTimer::singleShot(50, this, [&] { escolhe(pasta); });
    });
    Filho<QAction>(w.get(), "actConferirXml")->trigger();
    QVERIFY(leu.wait(30000));
    QCOMPARE(dialogos, (QStringList{"dlgConferirArquivo", "dlgConferirPasta"}));
    auto *lista = Filho<TListaValidacao>(w.get(), "grpValidacao");
    QVERIFY2(lista->title().startsWith(QString::fromUtf8(" Conferência com os XMLs: 0 erros, ")), qPrintable(lista->title()));
    QStringList regras;
    for (int i = 0; i < lista->Lista()->model()->rowCount(); ++i)
        regras << lista->Lista()->model()->index(i, 1).data().toString();
    QVERIFY2(regras.contains("XML-20") && regras.contains("XML-15"), qPrintable(regras.join(u' ')));
    QCOMPARE(lista->Arquivo(), arquivo);
}

// While a run goes on, nothing else can start: the menu's actions wait.
void TstJanela::acoesDuranteExecucao()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    EsperaNoLog espera;
    QVERIFY(GeraJaneiroRetido(w.get(), espera));
    for (const char *acao : {"actGerar", "actValidarArquivo", "actLivros", "actConfiguracoes"})
        QVERIFY2(!Filho<QAction>(w.get(), acao)->isEnabled(), acao);
    QVERIFY(Filho<QAction>(w.get(), "actSair")->isEnabled());
    QVERIFY(Filho<QAction>(w.get(), "actSobre")->isEnabled());
    espera.segue.release();
    QVERIFY(fim.wait(120000));
    for (const char *acao : {"actGerar", "actValidarArquivo", "actLivros", "actConfiguracoes"})
        QVERIFY2(Filho<QAction>(w.get(), acao)->isEnabled(), acao);
}

// Ctrl+G runs, Ctrl+F filters the list being worked in, Ctrl+Q asks to close.
void TstJanela::atalhos()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    m1->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QTRY_VERIFY(m1->hasFocus());
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    QTest::keyClick(m1, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(w->EmExecucao());
    QVERIFY(fim.wait(120000));

    auto *erros = Filho<QTreeView>(w.get(), "tvwListaErro");
    auto *validacao = Filho<QTreeView>(w.get(), "tvwValidacao");
    validacao->setFocus();
    QTRY_VERIFY(validacao->hasFocus());
    QTest::keyClick(validacao, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(Filho<QLineEdit>(w.get(), "txtFiltroValidacao")->hasFocus());
    erros->setFocus();
    QTRY_VERIFY(erros->hasFocus());
    QTest::keyClick(erros, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(Filho<QLineEdit>(w.get(), "txtFiltroErros")->hasFocus());
    // From elsewhere: the list last worked in.
    m1->setFocus();
    QTRY_VERIFY(m1->hasFocus());
    validacao->setFocus();
    m1->setFocus();
    QTest::keyClick(m1, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(Filho<QLineEdit>(w.get(), "txtFiltroValidacao")->hasFocus());

    m_caixas.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(Textos(), QStringList{QString::fromUtf8("Confirma Saída do Sistema ?")});
    QVERIFY(w->isVisible());
    m_resposta = QMessageBox::Yes;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!w->isVisible());
}

void TstJanela::focoAposExecucao_data()
{
    QTest::addColumn<bool>("limpa");
    QTest::addColumn<QString>("foco");
    QTest::newRow("ERP problems: the error list") << false << "tvwListaErro";
    QTest::newRow("nothing to correct: the outcome's line") << true << "lblDesfecho";
}

// After a run the keyboard rests where Space and Enter start nothing.
void TstJanela::focoAposExecucao()
{
    QFETCH(bool, limpa);
    QFETCH(QString, foco);
    CriaErp();
    if (limpa) {
        m_erp->Executa("UPDATE PARAMETR SET FONE = '(65) 3321-4567' WHERE CODIGO = 1");
        m_erp->Executa("UPDATE PARAMETR SET CGC = '11.222.333/0001-81', INSCRICAO = '13.123.456-0' WHERE CODIGO = 1");
    }
    auto w = AbrePrincipal();
    QVERIFY(w);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Space); // the way a user starts it from the keyboard
    QVERIFY(w->EmExecucao());
    QVERIFY(fim.wait(120000));
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    QWidget *focado = QApplication::focusWidget();
    QVERIFY(focado);
    QCOMPARE(focado->objectName(), foco);
    QVERIFY(!qobject_cast<QAbstractButton *>(focado));
    QVERIFY(Filho<QLabel>(w.get(), "lblDesfecho")->isVisible());

    QSignalSpy estados(w->findChild<RetornoJanela *>("RetornoJanela"), &RetornoJanela::Botao);
    for (Qt::Key tecla : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), tecla);
        QVERIFY(!w->EmExecucao());
        QWidget *agora = QApplication::focusWidget();
        QVERIFY2(!qobject_cast<QAbstractButton *>(agora), qPrintable(agora ? Nome(agora) : QString()));
    }
    QApplication::processEvents();
    QVERIFY(!w->EmExecucao());
    QCOMPARE(estados.size(), 0);
    QVERIFY(!fim.wait(200));
}

// Closing during a run: the real box, with "Não" as the answer Enter gives.
void TstJanela::naoEhOPadraoDuranteExecucao()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    EsperaNoLog espera;
    QVERIFY(GeraJaneiroRetido(w.get(), espera));
    // Whatever fails below, the run is let go (an extra release is harmless).
    const std::unique_ptr<QSemaphore, void (*)(QSemaphore *)> solta(&espera.segue, [](QSemaphore *s) { s->release(); });

    DefineCaixaMensagem({}); // the real boxes
    QString padrao;
    QString escape;
    QString texto;
    QTimer responde;
    connect(&responde, &QTimer::timeout, this, [&] {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa)
            return;
        responde.stop();
        texto = caixa->text();
        padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
        escape = caixa->escapeButton() ? caixa->escapeButton()->text() : QString();
        QTest::keyClick(caixa, Qt::Key_Return);
    });
    responde.start(5);
    w->close();
    Prepara(); // the recorded boxes again
    QVERIFY(texto.endsWith(QString::fromUtf8("Confirma Saída do Sistema ?")));
    QVERIFY(texto.startsWith(QString::fromUtf8("A geração em andamento será cancelada")));
    QCOMPARE(padrao, QString::fromUtf8("&Não"));
    QCOMPARE(escape, QString::fromUtf8("&Não"));
    // Enter said "Não": the run goes on and writes its file.
    QVERIFY(w->isVisible());
    QVERIFY(w->EmExecucao());
    espera.segue.release();
    QVERIFY(fim.wait(120000));
    QVERIFY(w->UltimoResultado().gerado());
    QVERIFY(w->isVisible());
}

// ---------------------------------------------------------------- the rest

// The company, the period and its layout, following what is typed.
void TstJanela::barraDeEstado()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoEmpresa")->text(), QString::fromUtf8("Empresa: LOJA1 — Loja Teste Ltda"));
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoPeriodo")->text(), QString::fromUtf8("Período: 01/01/2024 a 31/01/2024"));
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoLeiaute")->text(), QStringLiteral("Leiaute 018"));
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/03/2025");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/03/2025");
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoPeriodo")->text(), QString::fromUtf8("Período: 01/03/2025 a 31/03/2025"));
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoLeiaute")->text(), QStringLiteral("Leiaute 019"));
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/02/2025");
    QCOMPARE(Filho<QLabel>(w.get(), "lblEstadoPeriodo")->text(), QString::fromUtf8("Período: incompleto"));
    // Before a company is chosen.
    TT_Principal semEmpresa;
    QCOMPARE(Filho<QLabel>(&semEmpresa, "lblEstadoEmpresa")->text(), QStringLiteral("Nenhuma empresa"));
}

// Every control the keyboard reaches has a name a screen reader says.
void TstJanela::nomesAcessiveis()
{
    auto w = AbreComExecucao();
    QVERIFY(w);
    QStringList semNome;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (!c->isVisible() || c->focusPolicy() == Qt::NoFocus || c->window() != w.get() || qobject_cast<QScrollBar *>(c))
            continue;
        if (auto *l = qobject_cast<QLabel *>(c); l && l->text().isEmpty())
            continue; // nothing to read
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(c);
        if (!i || i->text(QAccessible::Name).trimmed().isEmpty())
            semNome << Nome(c);
    }
    QVERIFY2(semNome.isEmpty(), qPrintable(semNome.join(u'\n')));
}

// The February rule says what it did, beside the option, and what it undid.
void TstJanela::avisoDaRegraDeFevereiro()
{
    CriaErp();
    auto w = AbrePrincipal(QDate(2024, 5, 20)); // proposes April
    QVERIFY(w);
    auto *aviso = Filho<QLabel>(w.get(), "lblRegraInventario");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    QVERIFY(!aviso->isVisible());
    const auto deixaFim = [&](const QString &fim) {
        m2->setFocus();
        QTRY_VERIFY(m2->hasFocus());
        m2->setText(fim);
        QTest::keyClick(m2, Qt::Key_Tab);
        QTRY_VERIFY(!m2->hasFocus());
    };
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/02/2024");
    deixaFim("29/02/2024");
    QVERIFY(Filho<QRadioButton>(w.get(), "btnConsiderarInventario")->isChecked());
    QVERIFY(aviso->isVisible());
    QCOMPARE(aviso->text(), QString::fromUtf8("Inventário Físico: \"Considerar\" marcado por ser fevereiro, o mês cujo "
                                              "arquivo leva o inventário de 31 de dezembro."));
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/03/2024");
    deixaFim("31/03/2024");
    QVERIFY(Filho<QRadioButton>(w.get(), "btnNaoIncluirInventario")->isChecked());
    QCOMPARE(aviso->text(), QString::fromUtf8("Inventário Físico: de volta a \"Não Incluir\", o período não é mais de fevereiro."));
    // The user's own choice: the notice goes.
    Filho<QRadioButton>(w.get(), "btnConsiderarInventario")->click();
    QVERIFY(!aviso->isVisible());
    QVERIFY(m_caixas.isEmpty());
}

// Tab goes from the period to the profile, as the groups stand.
void TstJanela::ordemDoTeclado()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    QTRY_VERIFY(m1->hasFocus());
    QTest::keyClick(m1, Qt::Key_Tab);
    QTRY_VERIFY(Filho<QLineEdit>(w.get(), "MaskEdit2")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Filho<QWidget>(w.get(), "btnPerfilA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Filho<QWidget>(w.get(), "RadioButton1"));
}

QTEST_MAIN(TstJanela)
#include "tst_janela.moc"
