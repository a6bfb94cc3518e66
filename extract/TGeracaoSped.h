#pragma once

#include "IRetornoGeracao.h"
#include "TLogGeracao.h"
#include "TOpcoesGeracao.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class TdtmSPED;
class TdtmLUMA;
class TEscritorSped;

struct TResultadoGeracao
{
    enum class Situacao {
        Gerado,          // SPED.TXT written
        PeriodoRecusado, // the period was refused; nothing written
        Falha,           // the run stopped on an error; nothing written
        Cancelado,       // the user cancelled; nothing written
    };
    Situacao situacao = Situacao::Falha;
    QString arquivo;      // SPED.TXT when written
    QString bancoTrabalho; // the run's staging file
    QString arquivoLog;    // the run's whole log, beside the staging file
    int qtdErros = 0;     // error-list entries
    QString mensagem;     // the failure, when there was one

    bool gerado() const { return situacao == Situacao::Gerado; }
};

// One generation run: the extraction routines fill the staging database from
// the ERP, then the writer turns it into SPED.TXT. Create one per run, on the
// thread that runs it.
class TGeracaoSped
{
public:
    TGeracaoSped(TOpcoesGeracao opcoes, IRetornoGeracao &retorno);
    ~TGeracaoSped();

    TResultadoGeracao Executa();

    // Asks the run to stop at its next progress step (any thread).
    void Cancelar() { m_cancelar.store(true); }
    // Minimum time between two progress reports (0: report every step).
    void setIntervaloProgresso(int ms) { m_intervaloProgresso = ms; }

    // Layout version as a number; raises "Versão do LEIAUTE invalida".
    int VersaoLeiaute() const;

    // Feedback used by every routine and by the writer.
    void AdicionarLinhaLog(const QString &AMensagem);
    void AdicionarErro(const QString &aMensagem, const QString &aDica);
    void MostraProgresso(const QString &aTipo);

    const TOpcoesGeracao &Opcoes() const { return m_opcoes; }
    TdtmSPED &dtmSPED();
    TdtmLUMA &dtmLUMA();
    int QtdErros() const { return int(m_erros.size()); }
    const QList<QPair<QString, QString>> &Erros() const { return m_erros; }

    // Run state shared by the routines and the writer.
    QString Reg;
    QString sCOD_VER;
    QString Cod_Fin;
    QString Ind_Perfil;
    QString Ind_Ativ;
    qint64 iIDNIVEL1 = 0;
    qint64 iIDNIVEL2 = 0;
    qint64 iIDNIVEL3 = 0;
    qint64 iIDNIVEL4 = 0;
    qint64 iID405 = 0;
    qint64 iIDTEMP = 0;
    bool TemEcf = false;

    // Extraction routines, in the order the run calls them. GravaREG_0000
    // returns false when it refused the period.
    bool GravaREG_0000();
    void GravaREG_0005();
    void GravaREG_0015();
    void GravaREG_0100();
    void GravaREG_C100_DIVERSOS();
    void GravaREG_C100_SAIDAS();
    void GravaREG_C100_COMPRA();
    void GravaREG_C100_TRANSFENTRA();
    void GravaREG_C400();
    void GravaREG_E100();
    void GravaREG_H005();
    void GravaREG_1601_NFE();
    void GravaREG_1601_NFSE();
    void GravaREG_1601_OUTROS();
    void GravaREG_1010();

    // Registration services, called as documents name participants, items
    // and units: each registers its object once per run.
    void Grava0150(const QString &codigoParticipante);
    QString Grava0200(qint64 produto); // the item code, also for a missing product
    QString Grava0190(const QString &unidade); // the unit code

    // Steps of the outgoing documents, per document.
    void GravaREG_C101(int nnf, const QString &modelo, const QString &serie);
    void GravaREG_C185(int nnf, const QString &modelo, const QString &serie);
    void GravaREG_C190(int nnf, const QString &modelo, const QString &serie);
    // Card installments of a sale added to its administrator's 1600 row.
    void GravaREG_1600(int venda);

    // Period rules: the layout code of a period, empty when no version fits.
    static QString CodigoVersao(const QDate &inicio, const QDate &fim);
    static QDate LeData(const QString &texto);

private:
    bool Extrai(); // false when the period was refused
    void Escreve(TResultadoGeracao &r);
    // The staging rows and the log are on disk; raises when they are not.
    void ConfirmaTrabalho();
    void Entrou(const QString &rotina, const QString &reg);
    void SalvaContador();
    // Sends the progress report the throttle held back, if any.
    void DescarregaProgresso();
    // :DTINI / :DTFIM as the first day at 00:00:00 and the last at 23:59:59.
    void PeriodoComoDataHora(QSqlQuery &q);

    // The company (PARAMETR) and accountant (PARAMETRO2) rows, read once per
    // run: every column as text, "" for null.
    const QHash<QString, QString> &Param1();
    const QHash<QString, QString> &Param2();
    QString UfEmpresa() { return Param1().value(QStringLiteral("UF")).trimmed(); }
    std::optional<QHash<QString, QString>> m_param1;
    std::optional<QHash<QString, QString>> m_param2;
    bool m_c185Consultado = false;

    TOpcoesGeracao m_opcoes;
    IRetornoGeracao &m_retorno;
    std::unique_ptr<TdtmSPED> m_dtmSPED;
    std::unique_ptr<TdtmLUMA> m_dtmLUMA;
    TLogGeracao m_log;
    QList<QPair<QString, QString>> m_erros;
    std::atomic<bool> m_cancelar{false};
    int m_intervaloProgresso = 100;
    QElapsedTimer m_relogioProgresso;
    std::optional<QPair<QString, QString>> m_progressoPendente;
};
