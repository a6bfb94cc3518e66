#pragma once

#include "generation/IRetornoGeracao.h"
#include "generation/TLogGeracao.h"
#include "generation/TOpcoesGeracao.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class TCadastros;
class TCadastroEmpresas;
class TBancoTrabalho;
class TLeitorErp;

// What a register family sees of its run: the options, the layout version,
// the staging database, the ERP reader, the feedback (log, error list,
// progress, cancellation) and the registrations of block 0. One per run, on
// the run's thread.
class TContextoRun
{
public:
    TContextoRun(const TOpcoesGeracao &opcoes, IRetornoGeracao &retorno);
    ~TContextoRun();

    TContextoRun(const TContextoRun &) = delete;
    TContextoRun &operator=(const TContextoRun &) = delete;

    const TOpcoesGeracao &Opcoes() const { return m_opcoes; }
    // A period date as typed, dd/MM/yyyy; invalid when it cannot be read.
    static QDate LeData(const QString &texto);
    QDate Inicio() const;
    QDate Fim() const;

    // The layout code ("002" ... "020") chosen when the period was accepted.
    const QString &CodigoVersao() const { return m_codVer; }
    void DefineVersao(const QString &codigo) { m_codVer = codigo; }
    // The layout version as a number; raises "Versão do LEIAUTE invalida".
    int VersaoLeiaute() const;

    // Opened on first use; the staging file of the run, the ERP connection.
    TBancoTrabalho &Staging();
    TLeitorErp &Erp();
    bool StagingAberto() const { return bool(m_dtmSPED); }
    TCadastros &Cadastros();

    // The company (PARAMETR) and accountant (PARAMETRO2) rows, read once per
    // run: every column as text, "" for null.
    const QHash<QString, QString> &Param1();
    const QHash<QString, QString> &Param2();
    QString UfEmpresa() { return Param1().value(QStringLiteral("UF")).trimmed(); }

    // Feedback.
    void AdicionarLinhaLog(const QString &AMensagem);
    void AdicionarErro(const QString &aMensagem, const QString &aDica);
    // "L" (reading) or "G" (writing) with the current register label; stops
    // a cancelled run by raising ESpedCancelado.
    void MostraProgresso(const QString &aTipo);
    void DescarregaProgresso();
    // The log line of a routine and, when reg is given, its progress label.
    void Entrou(const QString &rotina, const QString &reg = QString());
    const QString &Reg() const { return m_reg; }
    void DefineReg(const QString &reg) { m_reg = reg; }
    void AcrescentaReg(const QString &marca) { m_reg += marca; }

    // How far the run is: a stage counted in its documents (or lines) before
    // it is read. Every report of a stage goes to MostraAndamento; the first
    // (0 done) and the last are never held back. AvancaEtapa also stops a
    // cancelled run.
    void IniciaEtapa(const QString &etapa, qint64 total);
    void AvancaEtapa(qint64 quantos = 1);
    void DefineFeitosEtapa(qint64 feitos);
    void ConcluiEtapa();
    // The first column of the first row of a COUNT statement on the ERP.
    qint64 ContaErp(const QString &sql, const QList<QPair<QString, QVariant>> &parametros);
    qint64 DecorridoMs() const { return m_relogioRun.elapsed(); }

    int QtdErros() const { return m_qtdErros; }

    void Cancelar() { m_cancelar.store(true); }
    bool Cancelado() const { return m_cancelar.load(); }
    void setIntervaloProgresso(int ms) { m_intervaloProgresso = ms; }

    IRetornoGeracao &Retorno() { return m_retorno; }

    // ERP statements executed so far by the run (all its connections).
    qint64 ExecucoesErp() const;

    // Commits the staging rows and closes the run's whole log (beside the
    // staging file); raises when either did not reach the disk.
    void ConfirmaTrabalho();
    // Closes the log (a failed run already has its message); its path.
    QString FechaLog();
    // The last line of a log already closed (shown like any other line).
    void AcrescentaAoLog(const QString &linha);

    // Releases the staging file (committing what was staged) and the ERP
    // connection. Raises when the commit failed.
    void Libera();

private:
    const TOpcoesGeracao &m_opcoes;
    IRetornoGeracao &m_retorno;
    QString m_codVer;
    QString m_reg;
    std::unique_ptr<TBancoTrabalho> m_dtmSPED;
    TLogGeracao m_log;
    std::unique_ptr<TCadastroEmpresas> m_dtmLUMA;
    std::unique_ptr<TLeitorErp> m_leitor;
    std::unique_ptr<TCadastros> m_cadastros;
    std::optional<QHash<QString, QString>> m_param1;
    std::optional<QHash<QString, QString>> m_param2;
    int m_qtdErros = 0; // error-list entries so far
    std::atomic<bool> m_cancelar{false};
    qint64 m_execucoesAnteriores = 0; // of readers already released
    int m_intervaloProgresso = 100;
    QElapsedTimer m_relogioProgresso;
    std::optional<QPair<QString, QString>> m_progressoPendente;
    QElapsedTimer m_relogioRun;
    QElapsedTimer m_relogioEtapa;
    QElapsedTimer m_relogioAndamento;
    TAndamento m_andamento;
    bool m_etapaAberta = false;
    void ReportaAndamento();
};
