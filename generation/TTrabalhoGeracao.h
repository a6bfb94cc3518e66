#pragma once

#include "generation/IRetornoGeracao.h"
#include "generation/TGeracaoSped.h"
#include "validation/TValidadorSped.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TTravaGeracao;

// One generation run as a job: parameters in, its progress, messages and
// result out as signals, cancel as a request. It owns the thread the run
// and its connections live in, and after the run it validates the file
// written and keeps the ICMS balance it carries on. The window, the command
// line and the benchmarks start this same job.
//
// Nothing is asked from inside the run: the period and the folders are
// settled before the job starts. The signals are emitted from the job's
// thread; connect them queued to show them in a window, or direct to print
// or gather them.
class TTrabalhoGeracao : public QObject, private IRetornoGeracao
{
    Q_OBJECT

public:
    struct Pedido
    {
        TOpcoesGeracao opcoes;
        // The run's locks (output folder and company) when the caller took
        // them already; null: the run takes its own.
        TTravaGeracao *trava = nullptr;
        // Validate the file the run wrote (with what is known of it).
        bool validar = true;
        // The previous month's file of the company; not set: the one the
        // output folder holds, if any.
        std::function<QString(const QString &arquivo)> anterior;
        // Keeps the balance the assessment carries on for the next month;
        // returns why it could not, empty when it did. Not set: not kept.
        std::function<QString(const QDate &inicio, const TCalculoIcms::Totais &)> guardaApuracao;
        // Whether the run ends with its own message (the outcome, the
        // failure): the command line tells the outcome itself.
        bool mensagemFinal = false;
        int intervaloProgressoMs = -1; // -1: the run's own default
    };

    explicit TTrabalhoGeracao(Pedido pedido, QObject *parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~TTrabalhoGeracao() override;

    // Hands every report of the run to `retorno`, called in the job's thread
    // (connect before Inicia).
    void Repassa(IRetornoGeracao &retorno);
    // Starts the run in the job's thread; once only.
    void Inicia();
    // Asks the run to stop at its next step (any thread, any time, also
    // before Inicia).
    void Cancela();
    bool Cancelado() const { return m_cancelar.load(); }
    // Waits for the job to end; false on timeout.
    bool Espera(int ms = -1);
    bool EmExecucao() const;

    // After Terminado.
    TResultadoGeracao Resultado() const;
    TResultadoValidacao Validacao() const;
    QString FalhaApuracao() const; // why the carried balance was not kept

signals:
    void LinhaLog(const QString &linha);
    void Erro(const QString &mensagem, const QString &dica);
    void Progresso(const QString &texto, const QString &registro);
    void Andamento(const TAndamento &andamento);
    void Mensagem(IRetornoGeracao::Gravidade gravidade, const QString &texto);
    // The period was accepted: the run goes on until its result.
    void Iniciada();
    // The file is written and is being validated.
    void Validando();
    // The job ended; Resultado() and Validacao() hold what it did.
    void Terminado();

private:
    void Executa();

    // What the run reports, as signals.
    void AdicionarLinhaLog(const QString &AMensagem) override { emit LinhaLog(AMensagem); }
    void AdicionarErro(const QString &aMensagem, const QString &aDica) override { emit Erro(aMensagem, aDica); }
    void MostraProgresso(const QString &aTexto, const QString &aReg) override { emit Progresso(aTexto, aReg); }
    void MostraAndamento(const TAndamento &aAndamento) override { emit Andamento(aAndamento); }
    void MostraMensagem(Gravidade aGravidade, const QString &aTexto) override { emit Mensagem(aGravidade, aTexto); }
    void ExecucaoIniciada() override { emit Iniciada(); }

    const Pedido m_pedido;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelar{false};
    mutable QMutex m_trava;
    TGeracaoSped *m_geracao = nullptr; // while the run goes on
    TResultadoGeracao m_resultado;
    TResultadoValidacao m_validacao;
    QString m_falhaApuracao;
};
