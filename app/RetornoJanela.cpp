#include "app/RetornoJanela.h"

#include <QThread>

RetornoJanela::RetornoJanela(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("RetornoJanela"));
    connect(this, &RetornoJanela::LogPendente, this, &RetornoJanela::DescarregaLog, Qt::QueuedConnection);
}

RetornoJanela::~RetornoJanela() = default;

void RetornoJanela::AdicionarLinhaLog(const QString &AMensagem)
{
    bool primeira = false;
    {
        QMutexLocker trava(&m_trava);
        primeira = m_logPendente.isEmpty();
        m_logPendente.append(AMensagem);
    }
    if (primeira)
        emit LogPendente();
}

void RetornoJanela::DescarregaLog()
{
    QStringList linhas;
    {
        QMutexLocker trava(&m_trava);
        linhas.swap(m_logPendente);
    }
    if (!linhas.isEmpty())
        emit LinhaLog(linhas.join(u'\n'));
}

void RetornoJanela::AdicionarErro(const QString &aMensagem, const QString &aDica)
{
    emit Erro(aMensagem, aDica);
}

void RetornoJanela::MostraProgresso(const QString &aTexto, const QString &aReg)
{
    emit Progresso(aTexto, aReg);
}

void RetornoJanela::MostraAndamento(const TAndamento &aAndamento)
{
    emit Andamento(aAndamento);
}

void RetornoJanela::ExecucaoIniciada()
{
    // The window's own caption while the run goes on.
    emit Botao(QStringLiteral("Aguarde o Fim do Processo"), false);
}

void RetornoJanela::MostraMensagem(Gravidade aGravidade, const QString &aTexto)
{
    if (m_silencioso.load())
        return;
    // A blocking queued call from the window's own thread would wait for itself.
    if (QThread::currentThread() == thread())
        emit MensagemLocal(int(aGravidade), aTexto);
    else
        emit Mensagem(int(aGravidade), aTexto);
}
