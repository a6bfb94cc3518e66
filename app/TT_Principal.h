#pragma once

#include "generation/TGeracaoSped.h"
#include "generation/TOpcoesGeracao.h"
#include "validation/TValidadorSped.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QThread;
class QTabWidget;
class RetornoJanela;
class TCadastroEmpresas;
class TListaErros;
class TListaValidacao;
class TPainelApuracaoIcms;
class TPainelResumo;
class TParametrosEmpresa;
class TTrabalhoGeracao;
class TVistaCabecalho;
class TVistaContador;
class TVistaDesfecho;
class TVistaExecucao;
class TVistaLista;
class TVistaOpcoes;
class TVistaPeriodo;

// The main window: it composes the views (period, options, ICMS assessment,
// accountant's data in a column; the run, its outcome and the two lists
// beside it), holds the menu and the status bar, starts a run's job and
// listens to it. The run goes on in the job's own thread and reports back
// through RetornoJanela.
class TT_Principal : public QMainWindow
{
    Q_OBJECT

public:
    explicit TT_Principal(QWidget *parent = nullptr);
    ~TT_Principal() override;

    // Set before the window is first shown. Without them the values come
    // from TConfiguracao when they are needed.
    void setPastaBase(const QString &pasta);
    void setPastaSaida(const QString &pasta);
    void setTelefoneSuporte(const QString &telefone);
    void setCredenciais(const QString &usuario, const QString &senha);
    // The day the proposed period is computed from (invalid: today).
    void setDataHoje(const QDate &hoje);

    // Lines the run log keeps on the window (the whole log of each run is
    // saved beside its staging file).
    static constexpr int kLinhasLog = 10000;

    QString PastaBase() const;
    QString PastaSaida() const; // the company's own folder under it with "Uma pasta por empresa"
    QString TelefoneSuporte() const;

    // Whether the company dialog ended with a connection.
    bool bAcessoOk = false;
    // The register last reported by the run.
    QString Reg;

    bool Iniciada() const { return m_iniciada; }
    bool EmExecucao() const { return m_trabalho != nullptr; }
    bool Validando() const { return m_validando; }
    const TResultadoGeracao &UltimoResultado() const { return m_resultado; }
    // The run's options as the controls hold them now.
    TOpcoesGeracao Opcoes();
    TCadastroEmpresas &dtmLUMA() { return *m_dtmLUMA; }

public slots:
    // SIGINT/SIGTERM: the run under way is cancelled (its previous files kept)
    // and the window closes without asking.
    void EncerraPorSinal();
    // The run's displays (called through RetornoJanela, queued).
    void AdicionarLinhaLog(const QString &AMensagem);
    void AdicionarErro(const QString &aMensagem, const QString &aDica);
    void MostraProgresso(const QString &aTexto, const QString &aReg);
    void MostraAndamento(const TAndamento &aAndamento);
    void MostraMensagem(int aTipo, const QString &aTexto);
    void EstadoBotao(const QString &aCaption, bool aHabilitado);

    // "Gerar" (the button, Ctrl+G): a run of the period and options shown.
    void Gera();
    // "Livros fiscais (PDF)…": chooses a file (the last one written proposed)
    // and writes its fiscal books into the output folder.
    void LivrosFiscais();
    // "Validar arquivo…": any EFD ICMS/IPI file chosen, its findings in the
    // validation list.
    void EscolheArquivoParaValidar();
    void ValidaArquivo(const QString &arquivo);
    // "Conferir com XMLs…": an EFD file (the last one written proposed) and
    // a folder of NF-e/NFC-e XMLs chosen, the comparison's findings in the
    // validation list.
    void EscolheConferenciaXml();
    void ConfereXml(const QString &arquivo, const QString &pasta);
    // "Configurações…": the settings dialog; the folders, telephone and
    // credentials saved there serve the next runs.
    void AbreConfiguracoes();
    // "Sobre": the program's version and the layouts it knows.
    void MostraSobre();
    // The keyboard into the filter of the list being worked in (Ctrl+F).
    void FiltraLista();
    void ZeraContadores();

signals:
    // The company is connected and its parameters are shown.
    void iniciada();
    // A run ended and the window shows its outcome.
    void execucaoTerminada();
    // A file chosen in "Validar arquivo…" was validated and is in the list.
    void validacaoTerminada();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    // Layout (TT_PrincipalTela.cpp).
    void MontaTela();
    QWidget *MontaColuna();
    QWidget *MontaResultados();
    void MontaMenus();
    void MontaBarraDeEstado();
    void AplicaGeometria();
    void DimensionaDivisores();
    // The two lists side by side when there is width for both, else one
    // over the other.
    void OrientaListas();
    void GuardaGeometria();

    // Start-up and the company's parameters.
    void Inicia();
    void CarregaParametros();
    void MostraEmpresa();
    void MostraBanner();
    void MostraEstado();
    void GravaMunicipio(int codigo);

    // The run (TT_PrincipalGeracao.cpp).
    void LigaTrabalho(TTrabalhoGeracao *t);
    void FimExecucao();
    // The run's one outcome box, once the file written has been validated.
    void MostraDesfecho(const TResultadoValidacao &validacao);
    void DescansaTeclado();
    void Cancela();
    void Trava(bool emExecucao);

    std::unique_ptr<TCadastroEmpresas> m_dtmLUMA;
    std::unique_ptr<TParametrosEmpresa> m_parametros;
    RetornoJanela *m_retorno = nullptr;

    QString m_pastaBase;
    QString m_pastaSaida;
    QString m_telefone;
    bool m_telefoneDefinido = false;
    QString m_usuario;
    QString m_senha;
    QDate m_hoje;

    bool m_mostrou = false;
    bool m_iniciada = false;
    bool m_fechando = false;
    bool m_fecharAoTerminar = false;
    bool m_validando = false;
    // Reads `arquivo` in a thread of its own with `le` and shows what it gave
    // in the validation list (Validar arquivo, Conferir com XMLs).
    // `nome` titles the counts ("Validação", "Conferência com os XMLs").
    void LeNaLista(const QString &arquivo, const QString &aviso, const QString &nome,
                   std::function<TResultadoValidacao()> le);
    QString m_captionOcioso;
    QString m_alias;

    // The run in progress, as a job the window listens to.
    std::unique_ptr<TTrabalhoGeracao> m_trabalho;
    TResultadoGeracao m_resultado;
    bool m_anteriorExiste = false; // SPED.TXT was there when the run started
    // A file of "Validar arquivo…" being read, and what it gave.
    std::unique_ptr<QThread> m_threadValidacao;
    std::unique_ptr<TResultadoValidacao> m_validacaoLida;

    // Layout version and year of the period typed, shown in the banner; they
    // keep the last readable period's while the dates are being typed.
    QString m_versaoBanner; // of the period typed; none before a company is chosen
    int m_anoBanner = 0;
    QString m_arquivoGerado; // the file the last run wrote, until the period changes

    // Views.
    TVistaCabecalho *m_cabecalho = nullptr;
    TVistaPeriodo *m_periodo = nullptr;
    TVistaOpcoes *m_opcoes = nullptr;
    TPainelApuracaoIcms *grpApuracaoIcms = nullptr;
    TVistaContador *m_contador = nullptr;
    TVistaExecucao *m_execucao = nullptr;
    TVistaDesfecho *m_desfecho = nullptr;
    TListaErros *m_erros = nullptr;
    TListaValidacao *lstValidacao = nullptr;
    TPainelResumo *grpResumo = nullptr;
    QTabWidget *tabResultado = nullptr;
    QSplitter *m_divisorPrincipal = nullptr;
    QSplitter *m_divisorListas = nullptr;
    TVistaLista *m_ultimaLista = nullptr; // the list Ctrl+F filters when none has the keyboard
    QPlainTextEdit *mLog = nullptr;
    QPlainTextEdit *txtMemo = nullptr;
    QLabel *lblEstadoEmpresa = nullptr;
    QLabel *lblEstadoPeriodo = nullptr;
    QLabel *lblEstadoLeiaute = nullptr;
    QAction *m_acaoGerar = nullptr;
    QAction *m_acaoValidar = nullptr;
    QAction *m_acaoConferir = nullptr;
    QAction *m_acaoLivros = nullptr;
    QAction *m_acaoConfiguracoes = nullptr;
};
