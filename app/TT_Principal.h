#pragma once

#include "generation/TGeracaoSped.h"
#include "generation/TOpcoesGeracao.h"
#include "validation/TValidadorSped.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QVariant>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTreeWidget;
class RetornoJanela;
class TPainelAndamento;
class TPainelApuracaoIcms;
class TPainelResumo;
class TListaValidacao;
class TCadastroEmpresas;
class TTrabalhoGeracao;

// The main window: period, options, accountant's data, the button that starts
// a generation run, the error list and the progress labels. The run itself
// goes on in a worker thread and reports back through RetornoJanela.
class TT_Principal : public QWidget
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
    // Fiscal-printer flag; cleared when the window starts.
    // The register last reported by the run.
    QString Reg;

    bool Iniciada() const { return m_iniciada; }
    bool EmExecucao() const { return m_trabalho != nullptr; }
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

    void btnGerarSpedClick();
    // "Livros fiscais (PDF)…": chooses a file (the last one written proposed)
    // and writes its fiscal books into the output folder.
    void LivrosFiscaisClick();
    // "Configurações…": the settings dialog; the folders, telephone and
    // credentials saved there serve the next runs.
    void AbreConfiguracoes();
    // The date checks; the window runs them itself when the focus leaves or
    // enters the fields.
    void MaskEdit1Exit();
    void MaskEdit2Enter();
    void MaskEdit2Exit();
    void ComboBox1CloseUp();
    void ZeraContadores();

signals:
    // The company is connected and its parameters are shown.
    void iniciada();
    // A run ended and the window shows its outcome.
    void execucaoTerminada();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void MontaTela();
    QWidget *MontaCabecalho();
    QGroupBox *MontaPeriodo();
    QGroupBox *MontaOpcao(const QString &titulo, QRadioButton *&a, const QString &nomeA, const QString &textoA,
                          QRadioButton *&b, const QString &nomeB, const QString &textoB);
    QGroupBox *MontaPerfil();
    QGroupBox *MontaBloco1();
    QGroupBox *MontaMedicamentos();
    QGroupBox *MontaGerar();
    QGroupBox *MontaErros();
    QGroupBox *MontaContador();
    QWidget *MontaResultados(QGroupBox *erros);

    void Inicia();
    void MostraBanner();
    // The ERP connection answers, or was opened again; false (after a message)
    // when it cannot be reached.
    bool GaranteConexao();
    // The accountant fields take the lengths of their PARAMETRO2 columns.
    void LeTamanhosContador();
    void AbreParametros();
    void MostraEmpresa();
    void MostraCodigoMunicipio();
    void PropoePeriodo();
    void PosicionaCodigoMunicipio();
    void FimExecucao();
    // The run's one outcome box, once the file written has been validated.
    void MostraDesfecho(const TResultadoValidacao &validacao);
    void Cancela();
    QList<QPair<QString, QVariant>> DadosContadorEditados();
    int ColunaParam2(const QString &coluna) const;
    void FocaSemEventos(QWidget *w);
    bool DataInicialValida() const;
    bool DataFinalValida() const;
    void AplicaRegraFevereiro();
    void RecusaData(QLineEdit *campo);

    std::unique_ptr<TCadastroEmpresas> m_dtmLUMA;
    RetornoJanela *m_retorno = nullptr;

    QString m_pastaBase;
    QString m_pastaSaida;
    QString m_telefone;
    bool m_telefoneDefinido = false;
    QString m_usuario;
    QString m_senha;
    QDate m_hoje;
    TParametrosConexao m_erp;

    bool m_mostrou = false;
    bool m_iniciada = false;
    bool m_fechando = false;
    bool m_fecharAoTerminar = false;
    int m_ignorarFoco = 0;
    QString m_captionOcioso;

    // The run in progress, as a job the window listens to.
    std::unique_ptr<TTrabalhoGeracao> m_trabalho;
    TResultadoGeracao m_resultado;
    bool m_anteriorExiste = false;   // SPED.TXT was there when the run started

    // Parameter queries: one row each, columns by name.
    QStandardItemModel *qryParam1 = nullptr;
    QStandardItemModel *qryParam2 = nullptr;
    QDataWidgetMapper *dtsParam2 = nullptr;
    QHash<QString, QVariant> m_param2Lido; // qryParam2 as read, to tell the edits apart
    bool m_tamanhosLidos = false;          // once per connection

    // Controls.
    QLineEdit *txtNomeEmpresa = nullptr;
    QPushButton *bbtn_sair = nullptr;
    QPushButton *btnConfiguracoes = nullptr; // disabled while a run goes on
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLineEdit *MaskEdit1 = nullptr;
    QLineEdit *MaskEdit2 = nullptr;
    QRadioButton *btnPerfilA = nullptr;
    QRadioButton *btnPerfilB = nullptr;
    QRadioButton *btnPerfilC = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *btnAtividadeIndustrial = nullptr;
    QRadioButton *btnAtividadeOutros = nullptr;
    QRadioButton *btnConsiderarInventario = nullptr;
    QRadioButton *btnNaoIncluirInventario = nullptr;
    bool m_inventarioPeloPeriodo = false; // "Considerar" was set by a February period, not by the user
    QCheckBox *Cb1100 = nullptr;
    QCheckBox *Cb1200 = nullptr;
    QCheckBox *Cb1300 = nullptr;
    QCheckBox *Cb1400 = nullptr;
    QCheckBox *Cb1500 = nullptr;
    QCheckBox *Cb1600 = nullptr;
    QCheckBox *Cb1700 = nullptr;
    QCheckBox *Cb1800 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QPushButton *btnGerarSped = nullptr;
    QPushButton *btnCancelar = nullptr; // enabled while a run goes on
    QPushButton *btnLivros = nullptr;   // the fiscal books of a file
    QLabel *Lbtxt = nullptr;
    QLabel *LbReg = nullptr;
    QTreeWidget *tvwListaErro = nullptr;
    TListaValidacao *lstValidacao = nullptr;
    TPainelAndamento *pnlAndamento = nullptr;
    // The error list and the findings on one page, the run summary on another.
    QTabWidget *tabResultado = nullptr;
    TPainelResumo *grpResumo = nullptr;
    QPlainTextEdit *mLog = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QWidget *pnlCodigoMunicipio = nullptr;
    QLabel *lblCOD_MUNICIPIO = nullptr;
    QLabel *lblAvisoContador = nullptr;
    QLabel *lblBanner = nullptr;
    QLabel *lblAno = nullptr;
    // Layout version and year of the period typed, shown in the banner; they
    // keep the last readable period's while the dates are being typed.
    QString m_versaoBanner; // of the period typed; none before a company is chosen
    int m_anoBanner = 0;
    QString m_arquivoGerado; // the file the last run wrote, until the period changes
    QTabWidget *PageControl2 = nullptr;
    QPlainTextEdit *txtMemo = nullptr;
    TPainelApuracaoIcms *grpApuracaoIcms = nullptr;
};
