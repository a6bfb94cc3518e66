#include "generation/TTrabalhoGeracao.h"

#include "common/ErroSped.h"
#include "validation/TComparacaoPeriodos.h"

#include <QThread>

TTrabalhoGeracao::TTrabalhoGeracao(Pedido pedido, QObject *parent)
    : QObject(parent),
      m_pedido(std::move(pedido))
{
}

TTrabalhoGeracao::~TTrabalhoGeracao()
{
    if (m_thread) {
        Cancela();
        m_thread->wait();
    }
}

void TTrabalhoGeracao::Repassa(IRetornoGeracao &retorno)
{
    IRetornoGeracao *r = &retorno;
    const auto liga = [this](auto sinal, auto faz) { connect(this, sinal, this, faz, Qt::DirectConnection); };
    liga(&TTrabalhoGeracao::LinhaLog, [r](const QString &l) { r->AdicionarLinhaLog(l); });
    liga(&TTrabalhoGeracao::Erro, [r](const QString &m, const QString &d) { r->AdicionarErro(m, d); });
    liga(&TTrabalhoGeracao::Progresso, [r](const QString &t, const QString &reg) { r->MostraProgresso(t, reg); });
    liga(&TTrabalhoGeracao::Andamento, [r](const TAndamento &a) { r->MostraAndamento(a); });
    liga(&TTrabalhoGeracao::Mensagem, [r](IRetornoGeracao::Gravidade g, const QString &t) { r->MostraMensagem(g, t); });
    liga(&TTrabalhoGeracao::Iniciada, [r] { r->ExecucaoIniciada(); });
}

void TTrabalhoGeracao::Inicia()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { Executa(); }));
    m_thread->setObjectName(QStringLiteral("GeracaoSped"));
    connect(m_thread.get(), &QThread::finished, this, &TTrabalhoGeracao::Terminado, Qt::DirectConnection);
    m_thread->start();
}

void TTrabalhoGeracao::Cancela()
{
    m_cancelar.store(true);
    QMutexLocker trava(&m_trava);
    if (m_geracao)
        m_geracao->Cancelar();
}

bool TTrabalhoGeracao::Espera(int ms)
{
    if (!m_thread)
        return true;
    return ms < 0 ? m_thread->wait() : m_thread->wait(QDeadlineTimer(ms));
}

bool TTrabalhoGeracao::EmExecucao() const
{
    return m_thread && m_thread->isRunning();
}

TResultadoGeracao TTrabalhoGeracao::Resultado() const
{
    QMutexLocker trava(&m_trava);
    return m_resultado;
}

TResultadoValidacao TTrabalhoGeracao::Validacao() const
{
    QMutexLocker trava(&m_trava);
    return m_validacao;
}

QString TTrabalhoGeracao::FalhaApuracao() const
{
    QMutexLocker trava(&m_trava);
    return m_falhaApuracao;
}

void TTrabalhoGeracao::Executa()
{
    TResultadoGeracao r;
    try {
        // The run, its connections and its staging database live in this thread.
        TGeracaoSped geracao(m_pedido.opcoes, *this);
        geracao.setMensagemFinal(m_pedido.mensagemFinal);
        if (m_pedido.trava)
            geracao.UsaTrava(*m_pedido.trava);
        if (m_pedido.intervaloProgressoMs >= 0)
            geracao.setIntervaloProgresso(m_pedido.intervaloProgressoMs);
        {
            QMutexLocker trava(&m_trava);
            m_geracao = &geracao;
            if (m_cancelar.load())
                geracao.Cancelar();
        }
        struct Solta
        {
            TTrabalhoGeracao *t;
            ~Solta()
            {
                QMutexLocker trava(&t->m_trava);
                t->m_geracao = nullptr;
            }
        } solta{this};
        r = geracao.Executa();
    } catch (const ESpedErro &e) {
        r.situacao = TResultadoGeracao::Situacao::Falha;
        r.mensagem = e.mensagem();
    } catch (const std::exception &e) {
        r.situacao = TResultadoGeracao::Situacao::Falha;
        r.mensagem = QString::fromLocal8Bit(e.what());
    }

    // After the file: the balance carried on, then the file checked as the
    // tax authority's validator would.
    QString falhaApuracao;
    if (r.gerado() && r.apuracao && m_pedido.guardaApuracao)
        falhaApuracao = m_pedido.guardaApuracao(TGeracaoSped::LeData(m_pedido.opcoes.DataInicial), *r.apuracao);
    TResultadoValidacao validacao;
    if (r.gerado() && m_pedido.validar && m_cancelar.load()) {
        validacao.falha = QStringLiteral("A validação foi cancelada");
    } else if (r.gerado() && m_pedido.validar) {
        emit Validando();
        TOpcoesValidacao opcoes;
        opcoes.semApuracao = !m_pedido.opcoes.ApurarIcms;
        // The company's file of the month before, when the output folder has it.
        opcoes.anterior = m_pedido.anterior ? m_pedido.anterior(r.arquivo) : TComparacaoPeriodos::ProcuraAnterior(r.arquivo);
        validacao = TValidadorSped::ValidaArquivo(r.arquivo, opcoes);
    }
    QMutexLocker trava(&m_trava);
    m_resultado = std::move(r);
    m_validacao = std::move(validacao);
    m_falhaApuracao = falhaApuracao;
}
