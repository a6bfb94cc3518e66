#include "Interface.h"

#include "Sinais.h"

#include "TConfiguracao.h"
#include "TT_Configuracao.h"
#include "TT_Data.h"
#include "TT_Principal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

QString &Titulo()
{
    static QString titulo = QStringLiteral("Gerador de Sped Fiscal - Sistema  LUMA  ver. 2.0");
    return titulo;
}

TFnCaixa &FnCaixa()
{
    static TFnCaixa fn;
    return fn;
}

// Screenshot mode (SPED_CAPTURA=<folder>): the program walks through its own
// windows, saves a picture of each into the folder and ends. Boxes answer by
// themselves there.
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
                e->setText(QStringLiteral("01/01/2024"));
            if (auto *e = m_janela.findChild<QLineEdit *>(QStringLiteral("MaskEdit2")))
                e->setText(QStringLiteral("31/01/2024"));
            if (auto *c = m_janela.findChild<QCheckBox *>(QStringLiteral("CbApurarIcms")))
                c->setChecked(true);
            if (auto *b = m_janela.findChild<QPushButton *>(QStringLiteral("btnGerarSped")))
                b->click();
            m_etapa = 3;
            return;
        case 3: // the run goes on
            return;
        default: // after the run, with its error list
            Salva(&m_janela, QStringLiteral("04-principal-gerado.png"));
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

QString TituloAplicacao()
{
    return Titulo();
}

void DefineCaixaMensagem(TFnCaixa fn)
{
    FnCaixa() = std::move(fn);
}

QMessageBox::StandardButton CaixaMensagem(QWidget *pai, QMessageBox::Icon icone, const QString &texto,
                                          QMessageBox::StandardButtons botoes)
{
    if (FnCaixa())
        return FnCaixa()(pai, icone, texto, botoes);
    QMessageBox caixa(icone, TituloAplicacao(), texto, botoes, pai);
    if (botoes.testFlag(QMessageBox::Yes))
        caixa.setDefaultButton(QMessageBox::Yes);
    if (botoes.testFlag(QMessageBox::No))
        caixa.setEscapeButton(QMessageBox::No);
    if (QAbstractButton *b = caixa.button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Sim"));
    if (QAbstractButton *b = caixa.button(QMessageBox::No))
        b->setText(QStringLiteral("&Não"));
    return QMessageBox::StandardButton(caixa.exec());
}

std::optional<QString> SenhaConexoes(QWidget *pai)
{
    if (auto senha = TConfiguracao::SenhaAmbiente())
        return senha;
    if (TConfiguracao::CofreDisponivel()) {
        if (auto senha = TConfiguracao::SenhaGuardada())
            return senha;
        return TConfiguracao::SenhaPadrao();
    }
    bool ok = false;
    const QString senha =
        QInputDialog::getText(pai, TituloAplicacao(), QStringLiteral("Senha do Firebird (usuário %1):")
                                                          .arg(TConfiguracao().Usuario()),
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return senha;
}

int ExecutaInterface(QApplication &app)
{
    Titulo() = QStringLiteral("Gerador de Sped Fiscal - Sistema  LUMA  ver. 2.0");
    // Dates are typed and shown as day/month/year.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setQuitOnLastWindowClosed(true);

    const std::optional<QString> senha = SenhaConexoes();
    if (!senha)
        return 0;

    const TConfiguracao cfg;
    TT_Principal janela;
    janela.setCredenciais(cfg.Usuario(), *senha);
    janela.setPastaBase(cfg.PastaBase());

    const QString captura = qEnvironmentVariable("SPED_CAPTURA");
    if (!captura.isEmpty())
        new TCaptura(captura, janela);

    Sinais::DefineAcao([&janela](int) {
        QMetaObject::invokeMethod(&janela, &TT_Principal::EncerraPorSinal, Qt::QueuedConnection);
    });
    janela.show();
    const int r = app.exec();
    Sinais::DefineAcao({});
    return Sinais::Recebido() ? 128 + Sinais::Recebido() : r;
}
