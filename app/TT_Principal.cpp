// The main window: construction, settings, showing and closing, the start-up
// through the company dialog, the company's parameters and the banner. The
// layout is in TT_PrincipalTela.cpp, the run in TT_PrincipalGeracao.cpp,
// the books, the validation of a file and "Sobre" in TT_PrincipalLivros.cpp.
#include "app/TT_Principal.h"

#include "app/Cli.h"
#include "app/DialogoEmpresa.h"
#include "common/ErroSped.h"
#include "generation/TGeracaoSped.h"
#include "app/Interface.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/TListaValidacao.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/janela/TListaErros.h"
#include "app/janela/TParametrosEmpresa.h"
#include "app/janela/TPreferenciasJanela.h"
#include "app/janela/TVistaCabecalho.h"
#include "app/janela/TVistaContador.h"
#include "app/janela/TVistaExecucao.h"
#include "app/janela/TVistaOpcoes.h"
#include "app/janela/TVistaPeriodo.h"
#include "erp/CadastroEmpresas.h"
#include "generation/TTrabalhoGeracao.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

TT_Principal::TT_Principal(QWidget *parent)
    : QMainWindow(parent), m_dtmLUMA(std::make_unique<TCadastroEmpresas>())
{
    setObjectName(QStringLiteral("T_Principal"));
    setWindowTitle(QStringLiteral("LUMA Informática"));
    m_retorno = new RetornoJanela(this);
    m_retorno->Liga(this);
    MontaTela();
    MontaMenus();
    MontaBarraDeEstado();
    MostraBanner();
    MostraEstado();
    AplicaGeometria();
}

TT_Principal::~TT_Principal()
{
    if (m_trabalho) {
        // Only reached when the program is told to end while a run goes on:
        // no more boxes, stop the run, and drop any box it may already have
        // asked for (that releases the worker) until it is gone.
        m_retorno->Silencia();
        Cancela();
        while (!m_trabalho->Espera(20))
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        m_trabalho.reset();
    }
    if (m_threadValidacao)
        m_threadValidacao->wait();
}

// ---------------------------------------------------------------- settings

void TT_Principal::setPastaBase(const QString &pasta)
{
    m_pastaBase = pasta;
}

void TT_Principal::setPastaSaida(const QString &pasta)
{
    m_pastaSaida = pasta;
    MostraBanner();
}

void TT_Principal::setTelefoneSuporte(const QString &telefone)
{
    m_telefone = telefone;
    m_telefoneDefinido = true;
}

void TT_Principal::setCredenciais(const QString &usuario, const QString &senha)
{
    m_usuario = usuario;
    m_senha = senha;
}

void TT_Principal::setDataHoje(const QDate &hoje)
{
    m_hoje = hoje;
}

QString TT_Principal::PastaBase() const
{
    return m_pastaBase.isEmpty() ? TConfiguracao().PastaBase() : m_pastaBase;
}

QString TT_Principal::PastaSaida() const
{
    const TConfiguracao cfg;
    const QString pasta = m_pastaSaida.isEmpty() ? cfg.PastaSaida() : m_pastaSaida;
    // "Uma pasta por empresa": the company's folder, named as the command line names it.
    if (cfg.PastaPorEmpresa() && !m_alias.trimmed().isEmpty())
        return QDir(pasta).filePath(Cli::PastaDaEmpresa(m_alias.trimmed()));
    return pasta;
}

QString TT_Principal::TelefoneSuporte() const
{
    return m_telefoneDefinido ? m_telefone : TConfiguracao().TelefoneSuporte();
}

// ---------------------------------------------------------------- showing and closing

void TT_Principal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_mostrou)
        return;
    m_mostrou = true;
    DimensionaDivisores();
    // The company dialog runs once the window is on the screen.
    QTimer::singleShot(0, this, &TT_Principal::Inicia);
}

void TT_Principal::closeEvent(QCloseEvent *event)
{
    // Without a company (or once confirmed) the window closes at once.
    if (m_fechando || !m_iniciada) {
        event->accept();
        return;
    }
    if (m_fecharAoTerminar) { // already waiting for the run to stop
        event->ignore();
        return;
    }
    // During a run "Não" is the answer Enter gives: a stray key does not
    // throw the run away.
    const bool emExecucao = m_trabalho != nullptr;
    const QString pergunta = emExecucao ? QStringLiteral("A geração em andamento será cancelada e nenhum arquivo será "
                                                         "gravado.\nConfirma Saída do Sistema ?")
                                        : QStringLiteral("Confirma Saída do Sistema ?");
    if (CaixaMensagem(this, QMessageBox::Question, pergunta, QMessageBox::Yes | QMessageBox::No,
                      emExecucao ? QMessageBox::No : QMessageBox::Yes)
        != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    GuardaGeometria();
    if (m_trabalho) {
        // Stop the run; the window closes when the worker is done.
        m_fecharAoTerminar = true;
        m_retorno->Silencia();
        Cancela();
        setEnabled(false);
        event->ignore();
        return;
    }
    m_fechando = true;
    event->accept();
}

void TT_Principal::EncerraPorSinal()
{
    if (m_trabalho) {
        // The window closes when the worker is done.
        m_fecharAoTerminar = true;
        m_retorno->Silencia();
        Cancela();
        setEnabled(false);
        return;
    }
    m_fechando = true;
    close();
    QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- start-up

void TT_Principal::Inicia()
{
    bAcessoOk = false;
    TParametrosConexao conexao;
    {
        const QString usuario = m_usuario.isEmpty() ? TConfiguracao().Usuario() : m_usuario;
        TDialogoEmpresa dlg(*m_dtmLUMA, PastaBase(), usuario, m_senha, this);
        dlg.exec();
        bAcessoOk = dlg.bAcessoOk && dlg.result() == QDialog::Accepted;
        if (bAcessoOk) {
            conexao = dlg.ParametrosConexao();
            m_pastaBase = dlg.PastaBase();
        }
    }
    if (!bAcessoOk) {
        close();
        return;
    }
    m_alias = conexao.Alias;
    m_parametros = std::make_unique<TParametrosEmpresa>(*m_dtmLUMA, conexao);

    MostraBanner(); // the settings may have changed in the company dialog
    m_execucao->MostraEtapa(QStringLiteral("Processando Registro:"));
    CarregaParametros();
    ZeraContadores();
    MostraEmpresa();

    m_periodo->DefinePeriodo(QString(), QString());
    m_periodo->FocaInicio();
    m_periodo->PropoeMesAnterior(m_hoje.isValid() ? m_hoje : QDate::currentDate());
    grpApuracaoIcms->setEmpresa(m_parametros->Cnpj(), m_periodo->Inicio());

    m_iniciada = true;
    MostraBanner();
    MostraEstado();
    emit iniciada();
}

void TT_Principal::CarregaParametros()
{
    // Without a connection the window keeps what it shows.
    QString erro;
    if (!m_parametros->GaranteConexao(&erro)) {
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Não foi possível conectar ao banco de dados da empresa:") + QStringLiteral("\r\n")
                          + erro);
        return;
    }
    if (!m_parametros->TamanhosLidos())
        if (const QHash<QString, int> tamanhos = m_parametros->TamanhosContador(); !tamanhos.isEmpty())
            m_contador->DefineTamanhos(tamanhos);
    if (!m_parametros->Le(&erro)) {
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Não foi possível ler os parâmetros da empresa:") + QStringLiteral("\r\n") + erro);
        return;
    }
    m_contador->Mostra(m_parametros->Contador(), m_parametros->TemContador());
}

void TT_Principal::MostraEmpresa()
{
    m_cabecalho->MostraEmpresa(m_parametros ? m_parametros->LinhaEmpresa() : QString());
    MostraEstado();
}

void TT_Principal::ZeraContadores()
{
    // The line counters belong to the run; the memo is the window's part.
    txtMemo->clear();
}

void TT_Principal::MostraBanner()
{
    if (m_periodo && m_iniciada) {
        const QDate inicio = m_periodo->Inicio();
        const QDate fim = m_periodo->Fim();
        const QString versao = TGeracaoSped::CodigoVersao(inicio, fim);
        if (!versao.isEmpty()) {
            m_versaoBanner = versao;
            m_anoBanner = fim.year();
        }
    }
    if (m_cabecalho)
        m_cabecalho->MostraBanner(m_versaoBanner, m_anoBanner, m_arquivoGerado,
                                  QDir(PastaSaida()).absoluteFilePath(QStringLiteral("SPED.TXT")));
}

void TT_Principal::MostraEstado()
{
    if (!lblEstadoEmpresa)
        return;
    if (!m_parametros) {
        lblEstadoEmpresa->setText(QStringLiteral("Nenhuma empresa"));
        lblEstadoPeriodo->clear();
        lblEstadoLeiaute->clear();
        return;
    }
    const QString razao = m_parametros->RazaoSocial();
    lblEstadoEmpresa->setText(QStringLiteral("Empresa: %1%2").arg(m_alias.trimmed(), razao.isEmpty() ? QString() : QStringLiteral(" — ") + razao));
    const QDate inicio = m_periodo->Inicio();
    const QDate fim = m_periodo->Fim();
    lblEstadoPeriodo->setText(inicio.isValid() && fim.isValid()
                                  ? QStringLiteral("Período: %1 a %2").arg(inicio.toString(QStringLiteral("dd/MM/yyyy")),
                                                                          fim.toString(QStringLiteral("dd/MM/yyyy")))
                                  : QStringLiteral("Período: incompleto"));
    const QString versao = TGeracaoSped::CodigoVersao(inicio, fim);
    lblEstadoLeiaute->setText(versao.isEmpty() ? QStringLiteral("Leiaute: sem leiaute para o período")
                                               : QStringLiteral("Leiaute %1").arg(versao));
}

void TT_Principal::GravaMunicipio(int codigo)
{
    if (!m_parametros)
        return;
    QVariant gravado;
    QString erro;
    if (!m_parametros->GravaMunicipio(codigo, &gravado, &erro)) {
        CaixaMensagem(this, QMessageBox::Critical, erro);
        return;
    }
    if (gravado.isValid())
        m_contador->MostraMunicipioGravado(gravado);
}
