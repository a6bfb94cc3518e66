// Pictures of the windows for checking the layout by eye (scripts/screenshots):
// the program's own windows, driven by a timer on a demo company, each saved
// as a PNG. A separate program: the shipped one has no such mode. The boxes
// of the run's outcome and of a refused folder are shown for a moment and
// pictured with the screen behind them.
//   captura-telas <folder>
#include "app/Interface.h"
#include "app/DialogoConfiguracao.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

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
        connect(&m_relogio, &QTimer::timeout, this, &TCaptura::Passo);
        connect(&janela, &TT_Principal::iniciada, this, [this] { m_etapa = 2; });
        connect(&janela, &TT_Principal::execucaoTerminada, this, [this] { m_etapa = 4; });
        m_relogio.start(300);
    }

private:
    void Salva(QWidget *w, const QString &nome)
    {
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
        case 0: { // the company dialog, with its list read
            auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->bAcessoOk)
                return;
            Salva(dlg, QStringLiteral("01-empresa.png"));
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
            if (auto *e = m_janela.findChild<QLineEdit *>(QStringLiteral("MaskEdit1")))
                e->setText(QStringLiteral("01/01/2026"));
            if (auto *e = m_janela.findChild<QLineEdit *>(QStringLiteral("MaskEdit2")))
                e->setText(QStringLiteral("31/01/2026"));
            if (auto *c = m_janela.findChild<QCheckBox *>(QStringLiteral("CbApurarIcms")))
                c->setChecked(true);
            // The run's outcome box is pictured over the window.
            m_proximaCaixa = QStringLiteral("06-desfecho.png");
            if (auto *b = m_janela.findChild<QPushButton *>(QStringLiteral("btnGerarSped")))
                b->click();
            m_etapa = 3;
            return;
        case 3: // the run goes on
            return;
        case 4: // after the run, with its error list
            Salva(&m_janela, QStringLiteral("04-principal-gerado.png"));
            if (auto *t = m_janela.findChild<QTabWidget *>(QStringLiteral("tabResultado")))
                t->setCurrentIndex(1);
            m_etapa = 5;
            return;
        case 5: // the run's summary and its chart, then the settings from the main window
            Salva(&m_janela, QStringLiteral("05-principal-resumo.png"));
            m_etapa = 6;
            if (auto *b = m_janela.findChild<QPushButton *>(QStringLiteral("btnConfiguracoes")))
                QTimer::singleShot(0, b, &QPushButton::click);
            return;
        case 6: { // the settings dialog over the main window; an output folder it refuses
            auto *cfg = qobject_cast<TDialogoConfiguracao *>(QApplication::activeModalWidget());
            if (!cfg)
                return;
            m_etapa = 7;
            SalvaTela(QStringLiteral("07-configuracao-principal.png"));
            if (auto *e = cfg->findChild<QLineEdit *>(QStringLiteral("txtPastaSaida")))
                e->setText(QDir::toNativeSeparators(m_arquivo.fileName() + QStringLiteral("/SPED")));
            m_proximaCaixa = QStringLiteral("08-pasta-recusada.png");
            if (auto *b = cfg->findChild<QPushButton *>(QStringLiteral("btnGravar")))
                b->click();
            cfg->reject();
            return;
        }
        case 7: // waiting for the dialog to close
            if (QApplication::activeModalWidget())
                return;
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
