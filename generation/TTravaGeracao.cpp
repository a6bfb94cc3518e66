#include "generation/TTravaGeracao.h"

#include "common/TSistemaArquivos.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <cerrno>

struct TTravaGeracao::Parte
{
    QString pasta;
    QString arquivo;
    // What the other run is doing there, given who it is.
    std::function<QString(const QString &ocupante)> descricao;
    std::unique_ptr<QLockFile> trava;
};

namespace {

QString ComSeparador(const QString &pasta)
{
    QString caminho = QDir::toNativeSeparators(QDir(pasta).absolutePath());
    if (!caminho.endsWith(QDir::separator()))
        caminho += QDir::separator();
    return caminho;
}

// The folders missing on the way to `pasta`, the deepest first.
QStringList Faltantes(const QString &pasta)
{
    QStringList r;
    QString atual = QDir(pasta).absolutePath();
    while (!QFileInfo::exists(atual)) {
        r.append(atual);
        const QString acima = QFileInfo(atual).absolutePath();
        if (acima == atual)
            break;
        atual = acima;
    }
    return r;
}

// A lock file QLockFile cannot read, written a while ago.
bool Ilegivel(const QString &arquivo)
{
    constexpr qint64 kIdadeMinimaMs = 30000;
    qint64 pid = 0;
    QString computador;
    QString programa;
    if (QLockFile(arquivo).getLockInfo(&pid, &computador, &programa))
        return false;
    const QDateTime escrito = QFileInfo(arquivo).lastModified();
    return escrito.isValid() && escrito.msecsTo(QDateTime::currentDateTime()) > kIdadeMinimaMs;
}

QString Maiuscula(QString texto)
{
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toUpper();
    return texto;
}

} // namespace

TTravaGeracao::TTravaGeracao(const TOpcoesGeracao &opcoes)
    : m_pasta(std::make_unique<Parte>()), m_empresa(std::make_unique<Parte>())
{
    m_pasta->pasta = opcoes.PastaSaida;
    m_pasta->arquivo = ArquivoPasta(opcoes.PastaSaida);
    m_pasta->descricao = [pasta = ComSeparador(opcoes.PastaSaida)](const QString &ocupante) {
        return QStringLiteral("outra geração está em andamento na pasta de saída \"%1\" (%2)").arg(pasta, ocupante);
    };
    const QString alias = opcoes.Erp.Alias.trimmed();
    m_empresa->pasta = TBancoTrabalho::PastaDe(opcoes.PastaBase);
    m_empresa->arquivo = ArquivoEmpresa(opcoes.PastaBase, alias);
    m_empresa->descricao = [alias, pasta = ComSeparador(m_empresa->pasta)](const QString &ocupante) {
        return alias.isEmpty()
                   ? QStringLiteral("outra geração está em andamento com os arquivos de trabalho em \"%1\" (%2)")
                         .arg(pasta, ocupante)
                   : QStringLiteral("outra geração da empresa %1 está em andamento (%2)").arg(alias, ocupante);
    };
}

TTravaGeracao::~TTravaGeracao()
{
    Libera();
}

QString TTravaGeracao::ArquivoPasta(const QString &pastaSaida)
{
    return QDir(pastaSaida).absoluteFilePath(QStringLiteral("gerador-sped.lock"));
}

QString TTravaGeracao::ArquivoEmpresa(const QString &pastaBase, const QString &alias)
{
    return QDir(TBancoTrabalho::PastaDe(pastaBase))
        .absoluteFilePath(TSistemaArquivos::NomeSeguro(alias) + QStringLiteral(".lock"));
}

QString TTravaGeracao::Ocupante(const QString &arquivoTrava)
{
    qint64 pid = 0;
    QString computador;
    QString programa;
    if (!QLockFile(arquivoTrava).getLockInfo(&pid, &computador, &programa))
        return QStringLiteral("outro programa");
    QString r = programa.isEmpty() ? QStringLiteral("outro programa") : programa;
    if (!computador.isEmpty())
        r += QStringLiteral(" no computador ") + computador;
    r += QStringLiteral(", processo %1").arg(pid);
    const QDateTime desde = QFileInfo(arquivoTrava).lastModified();
    if (desde.isValid())
        r += QStringLiteral(", desde ") + desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return r;
}

bool TTravaGeracao::Travada() const
{
    QMutexLocker trava(&m_mutex);
    return m_pasta->trava && m_pasta->trava->isLocked() && m_empresa->trava && m_empresa->trava->isLocked();
}

TTravaGeracao::Resultado TTravaGeracao::Trava(int esperaSegundos, const std::function<bool()> &parar,
                                              const std::function<void(const QString &)> &aguardando)
{
    Libera();
    m_motivo.clear();
    // Folders that cannot take the run's files stop it before any lock.
    for (const Parte *t : {m_pasta.get(), m_empresa.get()}) {
        const QStringList faltantes = Faltantes(t->pasta);
        const QString motivo = TGeracaoSped::MotivoPasta(t->pasta);
        {
            QMutexLocker trava(&m_mutex);
            for (auto f = faltantes.crbegin(); f != faltantes.crend(); ++f)
                if (QFileInfo(*f).isDir())
                    m_criadas.append(*f);
        }
        if (!motivo.isEmpty()) {
            m_motivo = motivo;
            Libera();
            return Resultado::PastaRecusada;
        }
    }
    QElapsedTimer relogio;
    relogio.start();
    const qint64 esperaMs = qint64(qMax(esperaSegundos, 0)) * 1000;
    for (Parte *t : {m_pasta.get(), m_empresa.get()}) {
        const Resultado r = TravaUma(*t, esperaSegundos, esperaMs - relogio.elapsed(), parar, aguardando);
        if (r != Resultado::Travada) {
            Libera();
            return r;
        }
    }
    return Resultado::Travada;
}

TTravaGeracao::Resultado TTravaGeracao::TravaUma(Parte &t, int esperaSegundos, qint64 restanteMs,
                                                 const std::function<bool()> &parar,
                                                 const std::function<void(const QString &)> &aguardando)
{
    {
        QMutexLocker trava(&m_mutex);
        t.trava = std::make_unique<QLockFile>(t.arquivo);
        // A run may take hours: only a holder that no longer exists makes a lock stale.
        t.trava->setStaleLockTime(0);
    }
    QElapsedTimer relogio;
    relogio.start();
    bool avisou = false;
    for (;;) {
        QLockFile::LockError erro = QLockFile::NoError;
        {
            QMutexLocker trava(&m_mutex);
            if (t.trava->tryLock(0))
                return Resultado::Travada;
            erro = t.trava->error();
        }
        if (erro == QLockFile::LockFailedError && Ilegivel(t.arquivo)) {
            // Not a lock anyone holds: QLockFile writes its lines as it
            // creates the file, so one still without them long after was
            // left half written (a crash, a full disk).
            QMutexLocker trava(&m_mutex);
            if (t.trava->removeStaleLockFile())
                continue;
        }
        if (erro != QLockFile::LockFailedError) {
            m_motivo = QStringLiteral("Não foi possível criar a trava %1: %2")
                           .arg(QDir::toNativeSeparators(t.arquivo),
                                erro == QLockFile::PermissionError ? TSistemaArquivos::Motivo(EACCES)
                                                                   : QStringLiteral("erro desconhecido"));
            return Resultado::PastaRecusada;
        }
        const QString ocupada = t.descricao(Ocupante(t.arquivo));
        if (parar && parar())
            return Resultado::Parada;
        const qint64 falta = restanteMs - relogio.elapsed();
        if (falta <= 0) {
            m_motivo = Maiuscula(ocupada)
                       + (esperaSegundos > 0
                              ? QStringLiteral("; ela não terminou em %1 s de espera").arg(esperaSegundos)
                              : QStringLiteral("; tente de novo quando ela terminar"));
            return Resultado::Ocupada;
        }
        if (!avisou && aguardando)
            aguardando(QStringLiteral("Aguardando até %1 s: ").arg(esperaSegundos) + ocupada);
        avisou = true;
        QThread::msleep(quint32(qMin<qint64>(falta, 100)));
    }
}

void TTravaGeracao::Libera()
{
    QMutexLocker trava(&m_mutex);
    for (Parte *t : {m_empresa.get(), m_pasta.get()})
        t->trava.reset(); // unlocks and removes its file
    // The last created first: a folder's own folders before it.
    for (auto pasta = m_criadas.crbegin(); pasta != m_criadas.crend(); ++pasta)
        QDir().rmdir(*pasta); // only when empty
    m_criadas.clear();
}
