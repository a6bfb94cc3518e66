// Pictures of the windows for checking the layout by eye (scripts/screenshots):
// the program's own windows, driven by a timer on a demo company, each saved
// as a PNG. A separate program: the shipped one has no such mode. The boxes
// of the run's outcome and of a refused folder are shown for a moment and
// pictured with the screen behind them.
//   captura-telas <folder>
#include "app/Interface.h"
#include "app/DialogoConfiguracao.h"
#include "app/DialogoEmpresa.h"
#include "app/RetornoJanela.h"
#include "app/TT_Principal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

// Walks through the program's windows, saves a picture of each into the
// folder and ends. Boxes answer by themselves here.
class TCaptura : public QObject
{
public:
    TCaptura(const QString &pasta, TT_Principal &janela)
        : QObject(&janela), m_pasta(pasta), m_janela(janela)
    {
        QDir().mkpath(pasta);
        m_arquivo.open(); // a file where the refused folder's parent should be
        DefineCaixaMensagem([this](QWidget *pai, QMessageBox::Icon icone, const QString &texto,
                                   QMessageBox::StandardButtons b) {
            if (!m_proximaCaixa.isEmpty())
                SalvaCaixa(pai, icone, texto, b, std::exchange(m_proximaCaixa, QString()));
            return b.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // Nothing is opened on the desktop here.
        DefineAbreNoSistema([](const QUrl &) { return true; });
        connect(&m_relogio, &QTimer::timeout, this, &TCaptura::Passo);
        connect(&janela, &TT_Principal::iniciada, this, [this] { m_etapa = 2; });
        connect(&janela, &TT_Principal::execucaoTerminada, this, [this] { ++m_etapa; });
        connect(&janela, &TT_Principal::validacaoTerminada, this, [this] { ++m_etapa; });
        // The window in the middle of the run, at its first report of the writing.
        connect(janela.findChild<RetornoJanela *>(QStringLiteral("RetornoJanela")), &RetornoJanela::Andamento, this,
                [this](const TAndamento &a) {
                    if (m_emExecucao || a.etapa != QStringLiteral("Recebimentos do período"))
                        return;
                    m_emExecucao = true;
                    QTimer::singleShot(0, this, [this] { Salva(&m_janela, QStringLiteral("04a-principal-em-execucao.png")); });
                },
                Qt::QueuedConnection);
        m_relogio.start(300);
    }

private:
    template<class T>
    T *Filho(const char *nome) const
    {
        return m_janela.findChild<T *>(QLatin1String(nome));
    }

    void Salva(QWidget *w, const QString &nome)
    {
        QApplication::processEvents(); // the layouts settled, as the user sees them
        w->grab().save(QDir(m_pasta).filePath(nome));
    }

    // The whole screen, with whatever window is on top.
    void SalvaTela(const QString &nome)
    {
        Espera(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(m_pasta).filePath(nome));
    }

    static void Espera(int ms)
    {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec();
    }

    // A box as the program shows it, on the screen for its picture.
    void SalvaCaixa(QWidget *pai, QMessageBox::Icon icone, const QString &texto, QMessageBox::StandardButtons b,
                    const QString &nome)
    {
        QMessageBox caixa(icone, TituloAplicacao(), texto, b, pai);
        caixa.show();
        SalvaTela(nome);
        caixa.close();
    }

    void Passo()
    {
        switch (m_etapa) {
        case 0: { // the company dialog, with its list read, then searched
            auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->bAcessoOk)
                return;
            Salva(dlg, QStringLiteral("01-empresa.png"));
            if (auto *p = dlg->findChild<QLineEdit *>(QStringLiteral("txtPesquisa"))) {
                p->setText(QStringLiteral("dem"));
                Salva(dlg, QStringLiteral("01b-empresa-pesquisa.png"));
                p->clear();
            }
            auto *cfg = new TDialogoConfiguracao(dlg);
            cfg->setAttribute(Qt::WA_DeleteOnClose);
            cfg->show();
            m_configuracao = cfg;
            m_etapa = 1;
            return;
        }
        case 1: { // the settings dialog, then into the first company
            if (m_configuracao) {
                Salva(m_configuracao, QStringLiteral("02-configuracao.png"));
                m_configuracao->close();
            }
            if (auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget()))
                dlg->EntrarNoSistema();
            return;
        }
        case 2: // the main window as it starts, then a run on a period the layout knows
            Salva(&m_janela, QStringLiteral("03-principal.png"));
            if (auto *e = Filho<QLineEdit>("MaskEdit1"))
                e->setText(QStringLiteral("01/01/2026"));
            if (auto *e = Filho<QLineEdit>("MaskEdit2"))
                e->setText(QStringLiteral("31/01/2026"));
            if (auto *c = Filho<QCheckBox>("CbApurarIcms"))
                c->setChecked(true);
            // The run's outcome box is pictured over the window.
            m_proximaCaixa = QStringLiteral("06-desfecho.png");
            m_etapa = 3;
            if (auto *b = Filho<QPushButton>("btnGerarSped"))
                b->click();
            return;
        case 3: // the run goes on
            return;
        case 4: { // after the run, with its lists; then a rule chosen and a row's menu
            Salva(&m_janela, QStringLiteral("04-principal-gerado.png"));
            if (auto *c = Filho<QComboBox>("cmbGrupoValidacao"); c && c->count() > 1)
                c->setCurrentIndex(1);
            if (auto *t = Filho<QTreeView>("tvwListaErro"); t && t->model()->rowCount() > 0)
                t->setCurrentIndex(t->model()->index(0, 1));
            Salva(&m_janela, QStringLiteral("04b-listas-filtro-e-detalhe.png"));
            if (auto *t = Filho<QTreeView>("tvwListaErro"); t && t->model()->rowCount() > 0) {
                const QRect r = t->visualRect(t->model()->index(0, 1));
                QTimer::singleShot(0, this, [this] {
                    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                        SalvaTela(QStringLiteral("04c-menu-da-lista.png"));
                        menu->close();
                    }
                });
                emit t->customContextMenuRequested(r.center());
            }
            if (auto *c = Filho<QComboBox>("cmbGrupoValidacao"))
                c->setCurrentIndex(0);
            if (auto *t = Filho<QTabWidget>("tabResultado"))
                t->setCurrentIndex(1);
            m_etapa = 5;
            return;
        }
        case 5: // the run's summary and its chart; then "Sobre"
            Salva(&m_janela, QStringLiteral("05-principal-resumo.png"));
            if (auto *t = Filho<QTabWidget>("tabResultado"))
                t->setCurrentIndex(0);
            if (auto *a = Filho<QAction>("actSobre"))
                a->trigger();
            m_etapa = 6;
            return;
        case 6: // "Sobre" over the window; then the fiscal books of the file written
            if (auto *sobre = m_janela.findChild<QDialog *>(QStringLiteral("dlgSobre"))) {
                SalvaTela(QStringLiteral("09-sobre.png"));
                sobre->close();
            }
            m_etapa = 7;
            m_proximaCaixa = QStringLiteral("10-livros-caixa.png");
            if (auto *b = Filho<QPushButton>("btnLivros"))
                QTimer::singleShot(0, b, &QPushButton::click);
            return;
        case 7: // the books' file dialog answered with the file proposed
            if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                SalvaTela(QStringLiteral("10a-livros-arquivo.png"));
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
                m_etapa = 8;
            }
            return;
        case 8: // the books written: their line under the run, with Abrir and Abrir pasta
            if (QApplication::activeModalWidget())
                return;
            Salva(&m_janela, QStringLiteral("11-livros-gravados.png"));
            m_etapa = 9;
            m_janela.ValidaArquivo(QDir(QDir::tempPath()).filePath(QStringLiteral("nao-existe.txt")));
            return;
        case 9: // "Validar arquivo…" of a file that is not there: the reason in the list
            return;
        case 10: // then a run cancelled at once
            Salva(&m_janela, QStringLiteral("12-validar-arquivo.png"));
            m_etapa = 11;
            m_proximaCaixa = QStringLiteral("13a-cancelada-caixa.png");
            if (auto *b = Filho<QPushButton>("btnGerarSped"))
                b->click();
            if (auto *b = Filho<QPushButton>("btnCancelar"))
                b->click();
            return;
        case 11: // the run goes on until it stops
            return;
        case 12: // cancelled; then the settings from the main window
            Salva(&m_janela, QStringLiteral("13-cancelada.png"));
            m_etapa = 13;
            if (auto *b = Filho<QPushButton>("btnConfiguracoes"))
                QTimer::singleShot(0, b, &QPushButton::click);
            return;
        case 13: { // the settings dialog over the main window; an output folder it refuses
            auto *cfg = qobject_cast<TDialogoConfiguracao *>(QApplication::activeModalWidget());
            if (!cfg)
                return;
            m_etapa = 14;
            SalvaTela(QStringLiteral("07-configuracao-principal.png"));
            if (auto *e = cfg->findChild<QLineEdit *>(QStringLiteral("txtPastaSaida")))
                e->setText(QDir::toNativeSeparators(m_arquivo.fileName() + QStringLiteral("/SPED")));
            m_proximaCaixa = QStringLiteral("08-pasta-recusada.png");
            if (auto *b = cfg->findChild<QPushButton *>(QStringLiteral("btnGravar")))
                b->click();
            cfg->reject();
            return;
        }
        case 14: // waiting for the dialog to close; then the window over the whole screen
            if (QApplication::activeModalWidget())
                return;
            if (QScreen *tela = m_janela.screen()) {
                m_janela.setGeometry(tela->availableGeometry());
                m_janela.showMaximized();
            }
            m_etapa = 15;
            return;
        case 15:
            Salva(&m_janela, QStringLiteral("14-maximizada.png"));
            [[fallthrough]];
        default:
            m_relogio.stop();
            QCoreApplication::exit(0);
            return;
        }
    }

    QString m_pasta;
    TT_Principal &m_janela;
    QTimer m_relogio;
    QPointer<QWidget> m_configuracao;
    int m_etapa = 0;
    bool m_emExecucao = false;
    QString m_proximaCaixa; // the picture the next box is saved as
    QTemporaryFile m_arquivo;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() != 2) {
        std::fprintf(stderr, "uso: captura-telas PASTA\n");
        return 64;
    }
    const QString pasta = argumentos.at(1);
    return ExecutaInterface(app, [&pasta](TT_Principal &janela) { new TCaptura(pasta, janela); });
}
