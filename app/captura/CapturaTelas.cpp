// Pictures of the windows for checking the layout by eye (scripts/screenshots):
// the program's own windows, driven by a timer on a demo company, each saved
// as a PNG. A separate program: the shipped one has no such mode.
//   captura-telas <folder>
#include "app/Interface.h"
#include "app/TT_Configuracao.h"
#include "app/TT_Data.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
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
        DefineCaixaMensagem([](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons b) {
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

    void Passo()
    {
        switch (m_etapa) {
        case 0: { // the company dialog, with its list read
            auto *dlg = qobject_cast<TT_Data *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->bAcessoOk)
                return;
            Salva(dlg, QStringLiteral("01-empresa.png"));
            auto *cfg = new TT_Configuracao(dlg);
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
            if (auto *dlg = qobject_cast<TT_Data *>(QApplication::activeModalWidget()))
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
        default: // the run's summary and its chart
            Salva(&m_janela, QStringLiteral("05-principal-resumo.png"));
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
