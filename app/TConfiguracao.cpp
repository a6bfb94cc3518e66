#include "app/TConfiguracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kServico = QStringLiteral("gerador-sped-fiscal");
const QString kChave = QStringLiteral("firebird");

QSettings Configuracoes()
{
    return TConfiguracao::Arquivo();
}

QString Le(const QString &chave, const QString &padrao)
{
    const QString v = Configuracoes().value(chave).toString();
    return v.isEmpty() ? padrao : v;
}

void Grava(const QString &chave, const QString &valor)
{
    QSettings s = Configuracoes();
    if (valor.isEmpty())
        s.remove(chave);
    else
        s.setValue(chave, valor);
}

// Runs a keychain job to its end, with a bound on the wait.
bool Executa(QKeychain::Job &job)
{
    QEventLoop laco;
    QObject::connect(&job, &QKeychain::Job::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(3000, &laco, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start(); // finishes through the event loop
    laco.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

QString TConfiguracao::PathExecutavel()
{
    QString p = QCoreApplication::applicationDirPath();
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString TConfiguracao::PastaSaidaPadrao()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\LUMABASE\\SPED");
#else
    return QDir::home().filePath(QStringLiteral("LUMABASE/SPED"));
#endif
}

QString TConfiguracao::Usuario() const
{
    const QString ambiente = qEnvironmentVariable("ISC_USER");
    return ambiente.isEmpty() ? UsuarioGravado() : ambiente;
}

QString TConfiguracao::UsuarioGravado() const
{
    return Le(QStringLiteral("firebird/usuario"), UsuarioPadrao());
}

void TConfiguracao::setUsuario(const QString &usuario)
{
    Grava(QStringLiteral("firebird/usuario"), usuario);
}

QString TConfiguracao::PastaSaida() const
{
    return Le(QStringLiteral("pastas/saida"), PastaSaidaPadrao());
}

void TConfiguracao::setPastaSaida(const QString &pasta)
{
    Grava(QStringLiteral("pastas/saida"), pasta);
}

bool TConfiguracao::PastaPorEmpresa() const
{
    return Configuracoes().value(QStringLiteral("pastas/por-empresa"), false).toBool();
}

void TConfiguracao::setPastaPorEmpresa(bool porEmpresa)
{
    Grava(QStringLiteral("pastas/por-empresa"), porEmpresa ? QStringLiteral("true") : QString());
}

QString TConfiguracao::PastaBase() const
{
    return Le(QStringLiteral("pastas/base"), PathExecutavel());
}

void TConfiguracao::setPastaBase(const QString &pasta)
{
    Grava(QStringLiteral("pastas/base"), pasta);
}

QString TConfiguracao::TelefoneSuporte() const
{
    return Le(QStringLiteral("suporte/telefone"), QString());
}

void TConfiguracao::setTelefoneSuporte(const QString &telefone)
{
    Grava(QStringLiteral("suporte/telefone"), telefone);
}

int TConfiguracao::StagingsGuardados() const
{
    bool ok = false;
    const int n = Configuracoes().value(QStringLiteral("dbsped/guardados")).toInt(&ok);
    return ok && n >= 1 ? n : StagingsGuardadosPadrao();
}

void TConfiguracao::setStagingsGuardados(int quantidade)
{
    Grava(QStringLiteral("dbsped/guardados"), quantidade >= 1 ? QString::number(quantidade) : QString());
}

int TConfiguracao::StagingsMaximoMb() const
{
    bool ok = false;
    const int n = Configuracoes().value(QStringLiteral("dbsped/maximo-mb")).toInt(&ok);
    return ok && n >= 1 ? n : StagingsMaximoMbPadrao();
}

std::optional<QString> TConfiguracao::SenhaAmbiente()
{
    if (!qEnvironmentVariableIsSet("ISC_PASSWORD"))
        return std::nullopt;
    return qEnvironmentVariable("ISC_PASSWORD");
}

bool TConfiguracao::CofreDisponivel()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // The Secret Service lives on the session bus; without one (a headless
    // machine) there is nothing to ask and nothing to wait for.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#endif
}

std::optional<QString> TConfiguracao::SenhaGuardada()
{
    if (!CofreDisponivel())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(kServico);
    job.setKey(kChave);
    job.setInsecureFallback(false);
    if (!Executa(job))
        return std::nullopt;
    return job.textData();
}

bool TConfiguracao::GuardaSenha(const QString &senha, QString *erro)
{
    if (!CofreDisponivel()) {
        if (erro)
            *erro = QStringLiteral("Nenhum cofre de senhas disponível neste computador");
        return false;
    }
    std::unique_ptr<QKeychain::Job> job;
    if (senha.isEmpty()) {
        auto *d = new QKeychain::DeletePasswordJob(kServico);
        d->setKey(kChave);
        job.reset(d);
    } else {
        auto *w = new QKeychain::WritePasswordJob(kServico);
        w->setKey(kChave);
        w->setTextData(senha);
        job.reset(w);
    }
    job->setInsecureFallback(false);
    const bool ok = Executa(*job);
    if (!ok && erro)
        *erro = job->errorString();
    return ok;
}

QSettings TConfiguracao::Arquivo()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("LUMA Informatica"),
                     QStringLiteral("Gerador de Sped Fiscal"));
}
