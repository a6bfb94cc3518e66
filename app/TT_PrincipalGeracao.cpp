// The main window's run: the options, the job it starts and listens to, its
// end and its outcome, and the displays the run reports to.
#include "app/TT_Principal.h"
#include "common/TStr.h"

#include "app/DialogoConfiguracao.h"
#include "app/Interface.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/TListaValidacao.h"
#include "app/TPainelAndamento.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/TPainelResumo.h"
#include "app/janela/TListaErros.h"
#include "app/janela/TModeloErros.h"
#include "app/janela/TParametrosEmpresa.h"
#include "app/janela/TVistaCabecalho.h"
#include "app/janela/TVistaContador.h"
#include "app/janela/TVistaDesfecho.h"
#include "app/janela/TVistaExecucao.h"
#include "app/janela/TVistaOpcoes.h"
#include "app/janela/TVistaPeriodo.h"
#include "generation/TTrabalhoGeracao.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <utility>

// ---------------------------------------------------------------- the run

TOpcoesGeracao TT_Principal::Opcoes()
{
    TOpcoesGeracao o;
    o.DataInicial = m_periodo->TextoInicio();
    o.DataFinal = m_periodo->TextoFim();
    m_opcoes->Preenche(o);
    o.PastaSaida = PastaSaida();
    o.PastaBase = PastaBase();
    o.TelefoneSuporte = TelefoneSuporte();
    if (m_parametros)
        o.Erp = m_parametros->Conexao();
    o.DadosContador = m_contador->Editados();
    o.StagingsGuardados = TConfiguracao().StagingsGuardados();
    o.StagingsMaximoMb = TConfiguracao().StagingsMaximoMb();
    grpApuracaoIcms->Preenche(o);
    return o;
}

void TT_Principal::Trava(bool emExecucao)
{
    // While a run goes on nothing else starts, and the accountant's data
    // (which the run saves) stays as it was given.
    m_execucao->EmExecucao(emExecucao);
    m_cabecalho->BotaoConfiguracoes()->setEnabled(!emExecucao);
    for (QAction *a : {m_acaoGerar, m_acaoValidar, m_acaoConferir, m_acaoLivros, m_acaoConfiguracoes})
        a->setEnabled(!emExecucao);
    m_contador->setEnabled(!emExecucao);
}

void TT_Principal::Gera()
{
    if (m_trabalho || !m_iniciada || m_validando)
        return;
    if (!grpApuracaoIcms->Valido()) {
        CaixaMensagem(this, QMessageBox::Warning, QStringLiteral("Saldo credor anterior inválido"));
        return;
    }
    // A period no file can be made for is refused here, with the run's own words.
    if (const QString motivo = TGeracaoSped::MotivoRecusaPeriodo(m_periodo->Inicio(), m_periodo->Fim());
        !motivo.isEmpty()) {
        CaixaMensagem(this, QMessageBox::Critical, motivo);
        return;
    }
    m_captionOcioso = m_execucao->BotaoGerar()->text();
    // While the run goes on, the keyboard rests on the error list: a key
    // meant for somewhere else must not rewrite the accountant's data.
    tabResultado->setCurrentIndex(0);
    m_erros->Lista()->setFocus(Qt::OtherFocusReason);
    Trava(true);

    mLog->clear();
    m_erros->Limpa();
    lstValidacao->Limpa();
    grpResumo->Limpa();
    m_desfecho->Limpa();
    m_execucao->Andamento()->Inicia();
    ZeraContadores();

    const TOpcoesGeracao opcoes = Opcoes();
    m_anteriorExiste = QFileInfo::exists(QDir(opcoes.PastaSaida).filePath(QStringLiteral("SPED.TXT")));
    grpApuracaoIcms->ExecucaoIniciada(TGeracaoSped::LeData(opcoes.DataInicial));
    m_resultado = TResultadoGeracao();
    m_retorno->Silencia(false);

    // The run, its connections and its staging database all live in the job's
    // thread; what it reports reaches the window through RetornoJanela.
    TTrabalhoGeracao::Pedido pedido;
    pedido.opcoes = opcoes;
    m_trabalho = std::make_unique<TTrabalhoGeracao>(pedido);
    LigaTrabalho(m_trabalho.get());
    m_trabalho->Inicia();
}

void TT_Principal::LigaTrabalho(TTrabalhoGeracao *t)
{
    t->Repassa(*m_retorno);
    connect(
        t, &TTrabalhoGeracao::Validando, this,
        [this] {
            m_execucao->MostraEtapa(QStringLiteral("Validação do arquivo"));
            m_execucao->Andamento()->Valida();
        },
        Qt::QueuedConnection);
    connect(t, &TTrabalhoGeracao::Terminado, this, &TT_Principal::FimExecucao, Qt::QueuedConnection);
}

void TT_Principal::Cancela()
{
    if (m_trabalho)
        m_trabalho->Cancela();
}

void TT_Principal::FimExecucao()
{
    if (!m_trabalho)
        return;
    m_trabalho->Espera();
    m_resultado = m_trabalho->Resultado();
    TResultadoValidacao validacao = m_trabalho->Validacao();
    m_trabalho.reset();

    if (m_fecharAoTerminar) {
        m_fechando = true;
        close();
        return;
    }

    // The button reads as it did before the run, whatever the run's outcome.
    EstadoBotao(m_captionOcioso, true);
    Trava(false);
    m_erros->Descarrega();
    if (m_resultado.gerado() && m_resultado.apuracao)
        grpApuracaoIcms->MostraResultado(*m_resultado.apuracao);
    CarregaParametros();
    ZeraContadores();
    MostraEmpresa();
    m_arquivoGerado = m_resultado.gerado() ? m_resultado.arquivo : QString();
    MostraBanner();
    switch (m_resultado.situacao) {
    case TResultadoGeracao::Situacao::Gerado:
        m_execucao->Andamento()->Conclui(m_resultado.duracaoMs);
        if (m_resultado.resumo)
            grpResumo->Mostra(*m_resultado.resumo);
        break;
    case TResultadoGeracao::Situacao::Cancelado:
        m_execucao->Andamento()->Cancela();
        break;
    default:
        m_execucao->Andamento()->Interrompe();
        break;
    }
    // The findings go to the list; the box needs only their counts.
    TResultadoValidacao contagem;
    contagem.lido = validacao.lido;
    contagem.falha = validacao.falha;
    contagem.qtdErros = validacao.qtdErros;
    contagem.qtdAdvertencias = validacao.qtdAdvertencias;
    if (m_resultado.gerado())
        lstValidacao->Mostra(std::move(validacao), m_resultado.arquivo);
    DescansaTeclado();
    MostraDesfecho(contagem);
    emit execucaoTerminada();
}

void TT_Principal::DescansaTeclado()
{
    // After a run the keyboard rests where no key starts anything: on the
    // list with something to read, else on the outcome's line.
    tabResultado->setCurrentIndex(0);
    if (m_erros->Lista()->model()->rowCount() > 0)
        m_erros->Lista()->setFocus(Qt::OtherFocusReason);
    else if (lstValidacao->Lista()->model()->rowCount() > 0)
        lstValidacao->Lista()->setFocus(Qt::OtherFocusReason);
    else
        m_desfecho->Texto()->setFocus(Qt::OtherFocusReason);
}

void TT_Principal::MostraDesfecho(const TResultadoValidacao &validacao)
{
    const TResultadoGeracao &r = m_resultado;
    const QString semArquivo = m_anteriorExiste ? QStringLiteral("Nenhum arquivo gerado; o arquivo anterior foi mantido.")
                                                : QStringLiteral("Nenhum arquivo gerado.");
    const QString nl = QStringLiteral("\r\n");
    const auto linha = [](const QString &texto) { return QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral(" — ")); };
    switch (r.situacao) {
    case TResultadoGeracao::Situacao::PeriodoRecusado:
        return; // the run's own box said why
    case TResultadoGeracao::Situacao::Cancelado:
        m_desfecho->MostraExecucao(TVistaDesfecho::Tipo::Aviso, linha(r.mensagem + nl + semArquivo), QString());
        CaixaMensagem(this, QMessageBox::Warning, r.mensagem + nl + semArquivo);
        return;
    case TResultadoGeracao::Situacao::Falha:
        m_desfecho->MostraExecucao(TVistaDesfecho::Tipo::Falha, linha(r.mensagem + nl + semArquivo), QString());
        CaixaMensagem(this, QMessageBox::Critical, r.mensagem + nl + semArquivo);
        return;
    case TResultadoGeracao::Situacao::Gerado:
        break;
    }
    QString arquivo = QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(r.arquivo);
    if (!r.anteriorGuardado.isEmpty())
        arquivo += nl + TGeracaoSped::MensagemGuardado(r.anteriorGuardado);
    const int achados = validacao.qtdErros + validacao.qtdAdvertencias;
    // Warnings alone leave a file the official validator signs.
    if (r.qtdErros == 0 && validacao.qtdErros == 0 && validacao.lido) {
        QString texto = TGeracaoSped::MensagemGerado(false) + nl + arquivo;
        if (validacao.qtdAdvertencias > 0)
            texto += nl + TStr::Quantidade(validacao.qtdAdvertencias, "advertência da validação do arquivo",
                                     "advertências da validação do arquivo");
        m_desfecho->MostraExecucao(TVistaDesfecho::Tipo::Sucesso, linha(texto), r.arquivo);
        CaixaMensagem(this, QMessageBox::Information, texto);
        return;
    }
    QString texto = TGeracaoSped::MensagemGerado(true) + nl + arquivo + nl
                    + TStr::Quantidade(r.qtdErros, "problema nos dados do ERP", "problemas nos dados do ERP") + nl;
    if (validacao.lido)
        texto += TStr::Quantidade(achados, "apontamento da validação do arquivo", "apontamentos da validação do arquivo")
                 + QStringLiteral(" (%1, %2)")
                       .arg(TStr::Quantidade(validacao.qtdErros, "erro", "erros"),
                            TStr::Quantidade(validacao.qtdAdvertencias, "advertência", "advertências"));
    else
        texto += QStringLiteral("O arquivo não pôde ser validado: ") + validacao.falha;
    m_desfecho->MostraExecucao(TVistaDesfecho::Tipo::Aviso, linha(texto), r.arquivo);
    CaixaMensagem(this, QMessageBox::Warning, texto);
}

void TT_Principal::AbreConfiguracoes()
{
    if (m_trabalho)
        return;
    TDialogoConfiguracao dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // What was saved serves the next runs of this window.
    const TConfiguracao cfg;
    m_pastaSaida = cfg.PastaSaida();
    m_pastaBase = cfg.PastaBase();
    m_telefone = cfg.TelefoneSuporte();
    m_telefoneDefinido = true;
    m_usuario = cfg.Usuario();
    if (!TConfiguracao::SenhaAmbiente() && !dlg.SenhaDigitada().isEmpty())
        m_senha = dlg.SenhaDigitada();
    MostraBanner(); // where the next file goes
}

// ---------------------------------------------------------------- displays

void TT_Principal::AdicionarLinhaLog(const QString &AMensagem)
{
    // The lines come in batches; of a batch longer than the window keeps, only
    // its end is added (the display drops the oldest lines by itself).
    qsizetype inicio = 0;
    for (int n = 0, pos = int(AMensagem.size()); pos > 0;) {
        pos = int(AMensagem.lastIndexOf(u'\n', pos - 1));
        if (pos < 0)
            break;
        if (++n == kLinhasLog) {
            inicio = pos + 1;
            break;
        }
    }
    mLog->appendPlainText(inicio > 0 ? AMensagem.mid(inicio) : AMensagem);
}

void TT_Principal::AdicionarErro(const QString &aMensagem, const QString &aDica)
{
    m_erros->Acrescenta(aMensagem, aDica);
}

void TT_Principal::MostraProgresso(const QString &aTexto, const QString &aReg)
{
    // The register is kept for the window's own use; the user is shown what
    // is being read or written by its stage (MostraAndamento), never "Lendo
    // Registro : C100-2".
    Q_UNUSED(aTexto);
    Reg = aReg;
}

void TT_Principal::MostraAndamento(const TAndamento &aAndamento)
{
    m_execucao->MostraEtapa(aAndamento.etapa);
    m_execucao->Andamento()->Mostra(aAndamento);
}

void TT_Principal::MostraMensagem(int aTipo, const QString &aTexto)
{
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (IRetornoGeracao::Gravidade(aTipo)) {
    case IRetornoGeracao::Gravidade::Informacao:
        icone = QMessageBox::Information;
        break;
    case IRetornoGeracao::Gravidade::Aviso:
        icone = QMessageBox::Warning;
        break;
    case IRetornoGeracao::Gravidade::Erro:
        icone = QMessageBox::Critical;
        break;
    }
    CaixaMensagem(this, icone, aTexto);
}

void TT_Principal::EstadoBotao(const QString &aCaption, bool aHabilitado)
{
    m_execucao->EstadoBotao(aCaption, aHabilitado);
}
