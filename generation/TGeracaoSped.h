#pragma once

#include "generation/CalculoIcms.h"
#include "generation/ContextoRun.h"
#include "generation/IRetornoGeracao.h"
#include "generation/ResumoGeracao.h"
#include "generation/TOpcoesGeracao.h"

#include <QString>

#include <memory>
#include <optional>

class TAbertura;
class TApuracaoIcms;
class TBloco1;
class TCadastros;
class TCartoes;
class TCompras;
class TEcf;
class TInventario;
class TSaidas;
class TTransferencias;
class TTravaGeracao;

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
    QString anteriorGuardado; // the older SPED_.TXT of another company or period, kept under this name
    QString bancoTrabalho; // the run's staging file (removed when the run wrote no file)
    QString arquivoLog;    // the run's whole log, beside the staging file; it stays
    int qtdErros = 0;     // error-list entries
    QString mensagem;     // the failure, when there was one
    bool ocupado = false; // another run held the output folder or the company: nothing was touched
    qint64 execucoesErp = 0; // ERP statements executed by the run
    std::optional<TCalculoIcms::Totais> apuracao; // the ICMS assessment, when asked for
    std::optional<TResumoGeracao> resumo; // what the file holds, when it was written
    qint64 duracaoMs = 0; // the whole run

    bool gerado() const { return situacao == Situacao::Gerado; }
};

// One generation run: it checks the period, calls the register families in
// their fixed order to fill the staging database from the ERP, then hands the
// staging database to the writer. Create one per run, on the thread that runs it.
class TGeracaoSped
{
public:
    TGeracaoSped(TOpcoesGeracao opcoes, IRetornoGeracao &retorno);
    ~TGeracaoSped();

    TGeracaoSped(const TGeracaoSped &) = delete;
    TGeracaoSped &operator=(const TGeracaoSped &) = delete;

    TResultadoGeracao Executa();

    // Asks the run to stop at its next progress step or ERP row (any thread).
    void Cancelar() { m_ctx.Cancelar(); }
    // Whether the run ends with its own message box (the outcome, the failure
    // or the cancellation). The window tells the outcome itself once it has
    // validated the file, and turns it off.
    void setMensagemFinal(bool mostrar) { m_mensagemFinal = mostrar; }
    // Minimum time between two progress reports (0: report every step).
    void setIntervaloProgresso(int ms) { m_ctx.setIntervaloProgresso(ms); }
    // The locks of the run's folders, when the caller took them before
    // preparing the run (the command line does, before it connects to the
    // ERP). Without them Executa takes its own first, waiting as long as the
    // options say; either way nothing is touched before they are held.
    void UsaTrava(TTravaGeracao &trava) { m_trava = &trava; }

    // The run's context and its register families, for driving one family alone.
    TContextoRun &Contexto() { return m_ctx; }
    TAbertura &Abertura();
    TCadastros &Cadastros();
    TSaidas &Saidas();
    TCompras &Compras();
    TCartoes &Cartoes();
    TTransferencias &Transferencias();
    TEcf &Ecf();
    TApuracaoIcms &Apuracao();
    TInventario &Inventario();
    TBloco1 &Bloco1();

    // Period rules: the layout code of a period, empty when no version fits.
    static QString CodigoVersao(const QDate &inicio, const QDate &fim);
    // Why a period is refused, empty when a file can be made for it.
    static QString MotivoRecusaPeriodo(const QDate &inicio, const QDate &fim);
    static QDate LeData(const QString &texto) { return TContextoRun::LeData(texto); }
    // Why a folder of the run (the output folder, the staging folder) cannot
    // receive its files, empty when it can; a missing folder is created:
    // "Falha ao tentar criar o caminho: ..." or "Não é possível gravar na
    // pasta ...", with the reason.
    static QString MotivoPasta(const QString &pasta);

    // The message a run that wrote the file ends with (MostraMensagem).
    static QString MensagemGerado(bool comErros)
    {
        return comErros ? QStringLiteral("Arquivo gerado com ERRO") : QStringLiteral("Arquivo gerado com SUCESSO");
    }
    // The line that tells where the older SPED_.TXT of another company or
    // period was kept (the window and the command line show it).
    static QString MensagemGuardado(const QString &caminho);

private:
    bool Extrai(); // false when the period was refused
    void Escreve(TResultadoGeracao &r);
    void RemoveStagingsAntigos(const TResultadoGeracao &r);
    // Takes the run's own locks unless the caller's are held; false (with
    // the outcome in `r`) when the run cannot go on.
    bool Trava(std::unique_ptr<TTravaGeracao> &propria, TResultadoGeracao &r);
    void RemoveTemporarios();
    void DescartaStaging(const TResultadoGeracao &r);

    const TOpcoesGeracao m_opcoes;
    bool m_mensagemFinal = true;
    TTravaGeracao *m_trava = nullptr; // the caller's, when given
    TContextoRun m_ctx;
    // The register families, in the order the run calls them.
    struct Familias;
    std::unique_ptr<Familias> m_f;
};
