#include "TGeracaoSped.h"

#include "ErroSped.h"
#include "TArquivoSped.h"
#include "TEscritorSped.h"
#include "TdtmLUMA.h"
#include "TdtmSPED.h"

#include <QDir>

TGeracaoSped::TGeracaoSped(TOpcoesGeracao opcoes, IRetornoGeracao &retorno)
    : m_opcoes(std::move(opcoes)), m_retorno(retorno)
{
}

TGeracaoSped::~TGeracaoSped() = default;

TdtmSPED &TGeracaoSped::dtmSPED()
{
    if (!m_dtmSPED)
        m_dtmSPED = std::make_unique<TdtmSPED>(m_opcoes.PastaBase);
    return *m_dtmSPED;
}

TdtmLUMA &TGeracaoSped::dtmLUMA()
{
    if (!m_dtmLUMA)
        m_dtmLUMA = std::make_unique<TdtmLUMA>();
    if (!m_dtmLUMA->EmpresaConectada())
        m_dtmLUMA->ConectaEmpresa(m_opcoes.Erp);
    return *m_dtmLUMA;
}

// ---------------------------------------------------------------- feedback

void TGeracaoSped::AdicionarLinhaLog(const QString &AMensagem)
{
    m_retorno.AdicionarLinhaLog(AMensagem);
    if (!m_log.Aberto() && m_dtmSPED && m_dtmSPED->Conectado())
        m_log.Abre(m_dtmSPED->ArquivoLog());
    m_log.Adiciona(AMensagem);
}

void TGeracaoSped::AdicionarErro(const QString &aMensagem, const QString &aDica)
{
    m_erros.append({aMensagem, aDica});
    m_retorno.AdicionarErro(aMensagem, aDica.trimmed().isEmpty() ? QString() : aDica);
}

void TGeracaoSped::MostraProgresso(const QString &aTipo)
{
    if (m_cancelar.load(std::memory_order_relaxed))
        throw ESpedCancelado();
    QString texto;
    if (aTipo == u"L")
        texto = QStringLiteral("Lendo Registro : ");
    else if (aTipo == u"G")
        texto = QStringLiteral("Gerando Registro : ");
    else
        return;
    // A big month writes a million lines: report a few times a second at most,
    // and keep the last one back so the display ends on the register reached.
    if (m_intervaloProgresso > 0 && m_relogioProgresso.isValid()
        && m_relogioProgresso.elapsed() < m_intervaloProgresso) {
        m_progressoPendente = {texto, Reg};
        return;
    }
    m_relogioProgresso.start();
    m_progressoPendente.reset();
    m_retorno.MostraProgresso(texto, Reg);
}

void TGeracaoSped::DescarregaProgresso()
{
    if (m_progressoPendente) {
        m_retorno.MostraProgresso(m_progressoPendente->first, m_progressoPendente->second);
        m_progressoPendente.reset();
    }
}

void TGeracaoSped::Entrou(const QString &rotina, const QString &reg)
{
    AdicionarLinhaLog(QStringLiteral("- entrou ") + rotina);
    if (!reg.isEmpty()) {
        Reg = reg;
        MostraProgresso(QStringLiteral("L"));
    }
}

int TGeracaoSped::VersaoLeiaute() const
{
    bool ok = false;
    const int v = sCOD_VER.trimmed().toInt(&ok);
    if (!ok || v < 1)
        throw ESpedErro(QStringLiteral("Versão do LEIAUTE invalida"));
    return v;
}

// ---------------------------------------------------------------- the run

bool TGeracaoSped::Extrai()
{
    if (!GravaREG_0000())
        return false;
    GravaREG_0005();
    GravaREG_0015();
    GravaREG_0100();
    GravaREG_C100_DIVERSOS();
    GravaREG_C100_SAIDAS();
    GravaREG_C100_COMPRA();
    GravaREG_C100_TRANSFENTRA();
    GravaREG_C400();
    GravaREG_E100();
    GravaREG_H005();
    GravaREG_1601_NFE();
    GravaREG_1601_NFSE();
    GravaREG_1601_OUTROS();
    GravaREG_1010();
    return true;
}

void TGeracaoSped::Escreve(TResultadoGeracao &r)
{
    const QString pasta = m_opcoes.PastaSaida;
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta)) {
        QString caminho = QDir::toNativeSeparators(QDir(pasta).absolutePath());
        if (!caminho.endsWith(QDir::separator()))
            caminho += QDir::separator();
        m_retorno.MostraMensagem(IRetornoGeracao::TipoCaixa::Aviso,
                                 QStringLiteral("Falha ao tentar criar o caminho: \"%1\"").arg(caminho));
    }
    TArquivoSped arquivo(pasta);
    arquivo.Abre();
    TEscritorSped escritor(*this, dtmSPED(), arquivo);
    escritor.ZeraContadores();
    escritor.Escreve();
    // Nothing replaces the previous file unless everything the run keeps is on disk.
    ConfirmaTrabalho();
    arquivo.Conclui();
    r.arquivo = arquivo.Arquivo();
}

void TGeracaoSped::ConfirmaTrabalho()
{
    dtmSPED().Confirma();
    if (!m_log.Aberto())
        m_log.Abre(dtmSPED().ArquivoLog());
    const QString erro = m_log.Fecha();
    if (!erro.isEmpty())
        throw ESpedErro(erro);
}

TResultadoGeracao TGeracaoSped::Executa()
{
    TResultadoGeracao r;
    m_erros.clear();
    AdicionarLinhaLog(QStringLiteral("- Inicio LOG_sped.txt"));
    bool periodoAceito = false;
    try {
        periodoAceito = Extrai();
        DescarregaProgresso();
        if (periodoAceito)
            Escreve(r);
        DescarregaProgresso();
    } catch (const ESpedCancelado &e) {
        r.situacao = TResultadoGeracao::Situacao::Cancelado;
        r.mensagem = e.mensagem();
    } catch (const ESpedErro &e) {
        r.mensagem = e.mensagem();
    } catch (const std::exception &e) {
        r.mensagem = QString::fromLocal8Bit(e.what());
    }

    // The staged rows stay in the file, whatever happened; the next run gets a new one.
    if (m_dtmSPED) {
        r.bancoTrabalho = m_dtmSPED->ArquivoBanco();
        if (!m_log.Aberto() && m_dtmSPED->Conectado())
            m_log.Abre(m_dtmSPED->ArquivoLog());
        r.arquivoLog = m_log.Arquivo();
        m_log.Fecha(); // a run that failed already has its message
        try {
            m_dtmSPED->Fechar();
        } catch (const ESpedErro &e) {
            if (r.mensagem.isEmpty() && r.arquivo.isEmpty())
                r.mensagem = e.mensagem();
        }
    }
    m_dtmLUMA.reset();

    r.qtdErros = QtdErros();
    if (!r.arquivo.isEmpty()) {
        r.situacao = TResultadoGeracao::Situacao::Gerado;
        if (m_erros.isEmpty())
            m_retorno.MostraMensagem(IRetornoGeracao::TipoCaixa::Informacao, QStringLiteral("Arquivo gerado com SUCESSO"));
        else
            m_retorno.MostraMensagem(IRetornoGeracao::TipoCaixa::Erro, QStringLiteral("Arquivo gerado com ERRO"));
    } else if (r.situacao == TResultadoGeracao::Situacao::Cancelado) {
        m_retorno.MostraMensagem(IRetornoGeracao::TipoCaixa::Aviso, r.mensagem);
    } else if (!periodoAceito && r.mensagem.isEmpty()) {
        r.situacao = TResultadoGeracao::Situacao::PeriodoRecusado;
    } else {
        r.situacao = TResultadoGeracao::Situacao::Falha;
        m_retorno.MostraMensagem(IRetornoGeracao::TipoCaixa::Erro, r.mensagem);
    }
    return r;
}
