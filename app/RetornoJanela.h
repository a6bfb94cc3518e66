#pragma once

#include "generation/IRetornoGeracao.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QString>

#include <atomic>

// The run's feedback for the main window. The object lives in the window's
// thread; the run calls it from its worker thread and every call becomes a
// signal that the window receives through its own event loop (queued). A
// message box blocks the worker until the user closed it, so the boxes and
// the run keep their order.
class RetornoJanela : public QObject, public IRetornoGeracao
{
    Q_OBJECT

public:
    explicit RetornoJanela(QObject *parent = nullptr);
    ~RetornoJanela() override;

    // Connects the signals to the window's slots, queued (the message box:
    // blocking queued).
    template<class Janela>
    void Liga(Janela *janela)
    {
        // Log lines are gathered and handed over in batches, in this thread.
        connect(this, &RetornoJanela::LinhaLog, janela, &Janela::AdicionarLinhaLog, Qt::DirectConnection);
        connect(this, &RetornoJanela::Erro, janela, &Janela::AdicionarErro, Qt::QueuedConnection);
        connect(this, &RetornoJanela::Progresso, janela, &Janela::MostraProgresso, Qt::QueuedConnection);
        // Only a receiver that shows how far the run is takes its reports.
        if constexpr (requires { &Janela::MostraAndamento; })
            connect(this, &RetornoJanela::Andamento, janela, &Janela::MostraAndamento, Qt::QueuedConnection);
        connect(this, &RetornoJanela::Botao, janela, &Janela::EstadoBotao, Qt::QueuedConnection);
        connect(this, &RetornoJanela::Mensagem, janela, &Janela::MostraMensagem, Qt::BlockingQueuedConnection);
        connect(this, &RetornoJanela::MensagemLocal, janela, &Janela::MostraMensagem, Qt::DirectConnection);
    }

    // Once set, the run's message boxes are dropped (the window is closing and
    // waits for the worker; a box would keep it waiting).
    void Silencia(bool silenciar = true) { m_silencioso.store(silenciar); }
    bool Silencioso() const { return m_silencioso.load(); }

    void AdicionarLinhaLog(const QString &AMensagem) override;
    void AdicionarErro(const QString &aMensagem, const QString &aDica) override;
    void MostraProgresso(const QString &aTexto, const QString &aReg) override;
    void MostraAndamento(const TAndamento &aAndamento) override;
    void MostraMensagem(Gravidade aGravidade, const QString &aTexto) override;
    void ExecucaoIniciada() override;

signals:
    void LinhaLog(const QString &texto); // one or more lines, "\n" between them
    void LogPendente();
    void Erro(const QString &mensagem, const QString &dica);
    void Progresso(const QString &texto, const QString &reg);
    void Andamento(const TAndamento &andamento);
    void Botao(const QString &caption, bool habilitado);
    void Mensagem(int tipo, const QString &texto);      // from the worker: blocks it
    void MensagemLocal(int tipo, const QString &texto); // from the window's own thread

private:
    // A big run logs several lines per document: they wait here and reach the
    // window a batch at a time instead of one event per line.
    void DescarregaLog();
    QMutex m_trava;
    QStringList m_logPendente;

    std::atomic<bool> m_silencioso{false};
};
