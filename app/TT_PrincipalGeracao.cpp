// The main window's run: the options, the worker thread, its end, and the
// displays the run reports to.
#include "app/TT_Principal.h"

#include "common/ErroSped.h"
#include "app/Interface.h"
#include "erp/ParametrosErp.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/DialogoConfiguracao.h"
#include "app/TPainelAndamento.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/TPainelResumo.h"
#include "app/TListaValidacao.h"
#include "generation/TTrabalhoGeracao.h"

#include <QGroupBox>
#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTreeWidget>

#include <utility>


// ---------------------------------------------------------------- the run

QList<QPair<QString, QVariant>> TT_Principal::DadosContadorEditados()
{
    dtsParam2->submit();
    QList<QPair<QString, QVariant>> r;
    if (qryParam2->rowCount() == 0)
        return r;
    for (const QString &coluna : ParametrosErp::ColunasContador()) {
        const int c = ColunaParam2(coluna);
        if (c < 0)
            continue;
        const QString atual = qryParam2->index(0, c).data(Qt::EditRole).toString();
        if (atual != m_param2Lido.value(coluna).toString())
            r.append({coluna, atual});
    }
    return r;
}

TOpcoesGeracao TT_Principal::Opcoes()
{
    TOpcoesGeracao o;
    o.DataInicial = MaskEdit1->text();
    o.DataFinal = MaskEdit2->text();
    o.Perfil = btnPerfilB->isChecked() ? u'B' : u'A';
    o.Substituto = RadioButton2->isChecked();
    o.Industrial = btnAtividadeIndustrial->isChecked();
    o.Inventario = btnConsiderarInventario->isChecked();
    o.Medicamentos = RadioButton5->isChecked();
    o.Cb1100 = Cb1100->isChecked();
    o.Cb1200 = Cb1200->isChecked();
    o.Cb1300 = Cb1300->isChecked();
    o.Cb1400 = Cb1400->isChecked();
    o.Cb1500 = Cb1500->isChecked();
    o.Cb1600 = Cb1600->isChecked();
    o.Cb1700 = Cb1700->isChecked();
    o.Cb1800 = Cb1800->isChecked();
    o.PastaSaida = PastaSaida();
    o.PastaBase = PastaBase();
    o.TelefoneSuporte = TelefoneSuporte();
    o.Erp = m_erp;
    o.DadosContador = DadosContadorEditados();
    o.StagingsGuardados = TConfiguracao().StagingsGuardados();
    o.StagingsMaximoMb = TConfiguracao().StagingsMaximoMb();
    grpApuracaoIcms->Preenche(o);
    return o;
}

void TT_Principal::btnGerarSpedClick()
{
    if (m_trabalho || !m_iniciada)
        return;
    if (!grpApuracaoIcms->Valido()) {
        CaixaMensagem(this, QMessageBox::Warning, QStringLiteral("Saldo credor anterior inválido"));
        return;
    }
    // A period no file can be made for is refused here, with the run's own words.
    if (const QString motivo = TGeracaoSped::MotivoRecusaPeriodo(TGeracaoSped::LeData(MaskEdit1->text()),
                                                                 TGeracaoSped::LeData(MaskEdit2->text()));
        !motivo.isEmpty()) {
        CaixaMensagem(this, QMessageBox::Critical, motivo);
        return;
    }
    m_captionOcioso = btnGerarSped->text();
    // While the run goes on, the keyboard rests on the error list: a key
    // meant for somewhere else must not rewrite the accountant's data.
    tvwListaErro->setFocus(Qt::OtherFocusReason);
    btnGerarSped->setEnabled(false);
    btnCancelar->setEnabled(true);
    btnLivros->setEnabled(false);
    btnConfiguracoes->setEnabled(false);
    if (auto *contador = findChild<QGroupBox *>(QStringLiteral("grpContador")))
        contador->setEnabled(false);

    mLog->clear();
    tvwListaErro->clear();
    lstValidacao->Limpa();
    grpResumo->Limpa();
    pnlAndamento->Limpa();
    ZeraContadores();
    PageControl1->setCurrentIndex(0);
    TabSheet1->setEnabled(true);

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
    TTrabalhoGeracao *t = m_trabalho.get();
    RetornoJanela *retorno = m_retorno;
    connect(t, &TTrabalhoGeracao::LinhaLog, retorno, &RetornoJanela::AdicionarLinhaLog, Qt::DirectConnection);
    connect(t, &TTrabalhoGeracao::Erro, retorno, &RetornoJanela::AdicionarErro, Qt::DirectConnection);
    connect(t, &TTrabalhoGeracao::Progresso, retorno, &RetornoJanela::MostraProgresso, Qt::DirectConnection);
    connect(t, &TTrabalhoGeracao::Andamento, retorno, &RetornoJanela::MostraAndamento, Qt::DirectConnection);
    connect(t, &TTrabalhoGeracao::Mensagem, retorno, &RetornoJanela::MostraMensagem, Qt::DirectConnection);
    connect(t, &TTrabalhoGeracao::Iniciada, retorno, &RetornoJanela::ExecucaoIniciada, Qt::DirectConnection);
    connect(
        t, &TTrabalhoGeracao::Validando, this,
        [this] {
            Lbtxt->setText(QStringLiteral("Validação do arquivo"));
            pnlAndamento->Valida();
        },
        Qt::QueuedConnection);
    connect(t, &TTrabalhoGeracao::Terminado, this, &TT_Principal::FimExecucao, Qt::QueuedConnection);
    t->Inicia();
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
    btnCancelar->setEnabled(false);
    btnLivros->setEnabled(true);
    btnConfiguracoes->setEnabled(true);
    if (auto *contador = findChild<QGroupBox *>(QStringLiteral("grpContador")))
        contador->setEnabled(true);
    btnGerarSped->setFocus(Qt::OtherFocusReason);
    if (m_resultado.gerado() && m_resultado.apuracao)
        grpApuracaoIcms->MostraResultado(*m_resultado.apuracao);
    AbreParametros();
    ZeraContadores();
    MostraEmpresa();
    m_arquivoGerado = m_resultado.gerado() ? m_resultado.arquivo : QString();
    MostraBanner();
    if (m_resultado.gerado()) {
        pnlAndamento->Conclui(m_resultado.duracaoMs);
        if (m_resultado.resumo)
            grpResumo->Mostra(*m_resultado.resumo);
    }
    // The findings go to the list; the box needs only their counts.
    TResultadoValidacao contagem;
    contagem.lido = validacao.lido;
    contagem.falha = validacao.falha;
    contagem.qtdErros = validacao.qtdErros;
    contagem.qtdAdvertencias = validacao.qtdAdvertencias;
    if (m_resultado.gerado())
        lstValidacao->Mostra(std::move(validacao), m_resultado.arquivo);
    MostraDesfecho(contagem);
    emit execucaoTerminada();
}

namespace {

QString Quantidade(qint64 n, const char *singular, const char *plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? singular : plural));
}

} // namespace

void TT_Principal::MostraDesfecho(const TResultadoValidacao &validacao)
{
    const TResultadoGeracao &r = m_resultado;
    const QString semArquivo = m_anteriorExiste ? QStringLiteral("Nenhum arquivo gerado; o arquivo anterior foi mantido.")
                                                : QStringLiteral("Nenhum arquivo gerado.");
    const QString nl = QStringLiteral("\r\n");
    switch (r.situacao) {
    case TResultadoGeracao::Situacao::PeriodoRecusado:
        return; // the run's own box said why
    case TResultadoGeracao::Situacao::Cancelado:
        CaixaMensagem(this, QMessageBox::Warning, r.mensagem + nl + semArquivo);
        return;
    case TResultadoGeracao::Situacao::Falha:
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
            texto += nl + Quantidade(validacao.qtdAdvertencias, "advertência da validação do arquivo",
                                     "advertências da validação do arquivo");
        CaixaMensagem(this, QMessageBox::Information, texto);
        return;
    }
    QString texto = TGeracaoSped::MensagemGerado(true) + nl + arquivo + nl
                    + Quantidade(r.qtdErros, "problema nos dados do ERP", "problemas nos dados do ERP") + nl;
    if (validacao.lido)
        texto += Quantidade(achados, "apontamento da validação do arquivo", "apontamentos da validação do arquivo")
                 + QStringLiteral(" (%1, %2)")
                       .arg(Quantidade(validacao.qtdErros, "erro", "erros"),
                            Quantidade(validacao.qtdAdvertencias, "advertência", "advertências"));
    else
        texto += QStringLiteral("O arquivo não pôde ser validado: ") + validacao.falha;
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
    for (int n = 0, pos = int(AMensagem.size()); pos > 0; ) {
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
    auto *no = new QTreeWidgetItem(tvwListaErro, {aMensagem});
    no->setToolTip(0, aMensagem);
    if (!aDica.trimmed().isEmpty()) {
        auto *filho = new QTreeWidgetItem(no, {aDica});
        filho->setToolTip(0, aDica);
    }
    no->setExpanded(false);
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
    Lbtxt->setText(aAndamento.etapa);
    LbReg->clear();
    pnlAndamento->Mostra(aAndamento);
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
    btnGerarSped->setText(aCaption);
    btnGerarSped->setEnabled(aHabilitado);
}
