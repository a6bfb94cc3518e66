#include "app/Interface.h"

#include "app/Sinais.h"

#include "app/TConfiguracao.h"
#include "app/TT_Principal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>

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

TFnAbre &FnAbre()
{
    static TFnAbre fn;
    return fn;
}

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
                                          QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    if (FnCaixa())
        return FnCaixa()(pai, icone, texto, botoes);
    QMessageBox caixa(icone, TituloAplicacao(), texto, botoes, pai);
    caixa.setObjectName(QStringLiteral("caixaMensagem"));
    if (padrao != QMessageBox::NoButton && botoes.testFlag(padrao))
        caixa.setDefaultButton(padrao);
    else if (botoes.testFlag(QMessageBox::Yes))
        caixa.setDefaultButton(QMessageBox::Yes);
    if (botoes.testFlag(QMessageBox::No))
        caixa.setEscapeButton(QMessageBox::No);
    if (QAbstractButton *b = caixa.button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Sim"));
    if (QAbstractButton *b = caixa.button(QMessageBox::No))
        b->setText(QStringLiteral("&Não"));
    return QMessageBox::StandardButton(caixa.exec());
}

void DefineAbreNoSistema(TFnAbre fn)
{
    FnAbre() = std::move(fn);
}

bool AbreNoSistema(const QUrl &endereco)
{
    if (FnAbre())
        return FnAbre()(endereco);
    return QDesktopServices::openUrl(endereco);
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

int ExecutaInterface(QApplication &app, const std::function<void(TT_Principal &)> &antesDeMostrar)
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

    if (antesDeMostrar)
        antesDeMostrar(janela);

    Sinais::DefineAcao([&janela](int) {
        QMetaObject::invokeMethod(&janela, &TT_Principal::EncerraPorSinal, Qt::QueuedConnection);
    });
    janela.show();
    const int r = app.exec();
    Sinais::DefineAcao({});
    return Sinais::Recebido() ? 128 + Sinais::Recebido() : r;
}
