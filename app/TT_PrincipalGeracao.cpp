// The main window's run: the options, the worker thread, its end, and the
// displays the run reports to.
#include "app/TT_Principal.h"

#include "common/ErroSped.h"
#include "app/Interface.h"
#include "erp/ParametrosErp.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/TPainelAndamento.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/TPainelResumo.h"
#include "app/TListaValidacao.h"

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
    grpApuracaoIcms->Preenche(o);
    return o;
}

void TT_Principal::btnGerarSpedClick()
{
    if (m_thread || !m_iniciada)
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
    grpApuracaoIcms->ExecucaoIniciada(TGeracaoSped::LeData(opcoes.DataInicial));
    {
        QMutexLocker trava(&m_mutexGeracao);
        m_cancelarPedido = false;
        m_geracao = nullptr;
    }
    m_resultado = TResultadoGeracao();
    m_retorno->Silencia(false);

    // The run, its connections and its staging database all live in the worker.
    m_thread = QThread::create([this, opcoes] {
        TResultadoGeracao r;
        try {
            TGeracaoSped geracao(opcoes, *m_retorno);
            struct Registro
            {
                TT_Principal *j;
                ~Registro()
                {
                    QMutexLocker trava(&j->m_mutexGeracao);
                    j->m_geracao = nullptr;
                }
            } registro{this};
            {
                QMutexLocker trava(&m_mutexGeracao);
                m_geracao = &geracao;
                if (m_cancelarPedido)
                    geracao.Cancelar();
            }
            r = geracao.Executa();
        } catch (const ESpedErro &e) {
            r.situacao = TResultadoGeracao::Situacao::Falha;
            r.mensagem = e.mensagem();
        } catch (const std::exception &e) {
            r.situacao = TResultadoGeracao::Situacao::Falha;
            r.mensagem = QString::fromLocal8Bit(e.what());
        }
        // The file just written, checked as the tax authority's validator would.
        TResultadoValidacao validacao;
        if (r.gerado() && !m_retorno->Silencioso()) {
            QMetaObject::invokeMethod(pnlAndamento, &TPainelAndamento::Valida, Qt::QueuedConnection);
            validacao = TValidadorSped::ValidaArquivo(r.arquivo);
        }
        QMutexLocker trava(&m_mutexGeracao);
        m_resultado = r;
        m_validacao = std::move(validacao);
    });
    m_thread->setObjectName(QStringLiteral("GeracaoSped"));
    connect(m_thread, &QThread::finished, this, &TT_Principal::FimExecucao, Qt::QueuedConnection);
    m_thread->start();
}

void TT_Principal::EncerraPorSinal()
{
    if (m_thread) {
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
    QMutexLocker trava(&m_mutexGeracao);
    m_cancelarPedido = true;
    if (m_geracao)
        m_geracao->Cancelar();
}

void TT_Principal::FimExecucao()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;

    if (m_fecharAoTerminar) {
        m_fechando = true;
        close();
        return;
    }

    // The button reads as it did before the run, whatever the run's outcome.
    EstadoBotao(m_captionOcioso, true);
    btnCancelar->setEnabled(false);
    btnLivros->setEnabled(true);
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
        lstValidacao->Mostra(std::exchange(m_validacao, TResultadoValidacao()), m_resultado.arquivo);
        pnlAndamento->Conclui(m_resultado.duracaoMs);
        if (m_resultado.resumo)
            grpResumo->Mostra(*m_resultado.resumo);
    }
    emit execucaoTerminada();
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
    Reg = aReg;
    Lbtxt->setText(aTexto);
    LbReg->setText(aReg);
}

void TT_Principal::MostraAndamento(const TAndamento &aAndamento)
{
    pnlAndamento->Mostra(aAndamento);
}

void TT_Principal::MostraMensagem(int aTipo, const QString &aTexto)
{
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (IRetornoGeracao::TipoCaixa(aTipo)) {
    case IRetornoGeracao::TipoCaixa::Informacao:
        icone = QMessageBox::Information;
        break;
    case IRetornoGeracao::TipoCaixa::Aviso:
        icone = QMessageBox::Warning;
        break;
    case IRetornoGeracao::TipoCaixa::Erro:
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
