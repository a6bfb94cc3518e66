#include "generation/ContextoRun.h"

#include "erp/ColunasErp.h"

#include "generation/families/Cadastros.h"
#include "common/ErroSped.h"
#include "erp/LeitorErp.h"
#include "erp/ParametrosErp.h"
#include "erp/CadastroEmpresas.h"
#include "staging/BancoTrabalho.h"

namespace {

// One row of a parameter query, every column as text ("" for null).
QHash<QString, QString> LeLinha(TLeitorErp &erp, const QString &sql, const QStringList &colunas)
{
    TCursorErp c = erp.Abre(sql);
    QHash<QString, QString> r;
    if (c.Proximo())
        for (const QString &coluna : colunas)
            r.insert(coluna, c.Texto(TNomeColuna(coluna.toLatin1().constData())));
    while (c.Proximo()) {
    }
    return r;
}

// SELECT of the row CODIGO = 1 of a parameter table, its text columns read
// exactly, each under its own name.
QString SqlParametros(const QString &tabela, const QStringList &colunas)
{
    QStringList l;
    for (const QString &c : colunas)
        l << u'{' + tabela + u'.' + c + QStringLiteral("} AS ") + c;
    return QStringLiteral("SELECT\n") + l.join(u',') + QStringLiteral("\nFROM ") + tabela + QStringLiteral("\nWHERE CODIGO = 1");
}

} // namespace

QDate TContextoRun::LeData(const QString &texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

TContextoRun::TContextoRun(const TOpcoesGeracao &opcoes, IRetornoGeracao &retorno)
    : m_opcoes(opcoes), m_retorno(retorno)
{
    m_relogioRun.start();
}

TContextoRun::~TContextoRun() = default;

QDate TContextoRun::Inicio() const
{
    return LeData(m_opcoes.DataInicial);
}

QDate TContextoRun::Fim() const
{
    return LeData(m_opcoes.DataFinal);
}

int TContextoRun::VersaoLeiaute() const
{
    bool ok = false;
    const int v = m_codVer.trimmed().toInt(&ok);
    if (!ok || v < 1)
        throw ESpedErro(QStringLiteral("Versão do LEIAUTE invalida"));
    return v;
}

TBancoTrabalho &TContextoRun::Staging()
{
    if (!m_dtmSPED)
        m_dtmSPED = std::make_unique<TBancoTrabalho>(m_opcoes.PastaBase, m_opcoes.Erp.Alias);
    return *m_dtmSPED;
}

TLeitorErp &TContextoRun::Erp()
{
    if (!m_dtmLUMA)
        m_dtmLUMA = std::make_unique<TCadastroEmpresas>();
    if (!m_dtmLUMA->EmpresaConectada()) {
        if (m_leitor)
            m_execucoesAnteriores += m_leitor->Execucoes();
        m_leitor.reset();
        m_dtmLUMA->ConectaEmpresa(m_opcoes.Erp);
    }
    if (!m_leitor) {
        auto leitor = std::make_unique<TLeitorErp>(*m_dtmLUMA, &m_cancelar);
        // Nothing is read from a database that lacks what the families read.
        if (const QStringList faltam = leitor->Faltantes(TColunasErp::Lidas()); !faltam.isEmpty())
            throw ESpedErro(faltam.join(u'\n'));
        m_leitor = std::move(leitor);
    }
    return *m_leitor;
}

TCadastros &TContextoRun::Cadastros()
{
    if (!m_cadastros)
        m_cadastros = std::make_unique<TCadastros>(*this);
    return *m_cadastros;
}

const QHash<QString, QString> &TContextoRun::Param1()
{
    if (!m_param1)
        m_param1 = LeLinha(Erp(), SqlParametros(QStringLiteral("PARAMETR"), ParametrosErp::ColunasParam1()),
                           ParametrosErp::ColunasParam1());
    return *m_param1;
}

const QHash<QString, QString> &TContextoRun::Param2()
{
    if (!m_param2)
        m_param2 = LeLinha(Erp(), SqlParametros(QStringLiteral("PARAMETRO2"), ParametrosErp::ColunasParam2()),
                           ParametrosErp::ColunasParam2());
    return *m_param2;
}

void TContextoRun::AdicionarLinhaLog(const QString &AMensagem)
{
    m_retorno.AdicionarLinhaLog(AMensagem);
    if (!m_log.Aberto() && m_dtmSPED && m_dtmSPED->Conectado())
        m_log.Abre(m_dtmSPED->ArquivoLog());
    m_log.Adiciona(AMensagem);
}

void TContextoRun::ConfirmaTrabalho()
{
    Staging().Confirma();
    if (!m_log.Aberto())
        m_log.Abre(Staging().ArquivoLog());
    const QString erro = m_log.Fecha();
    if (!erro.isEmpty())
        throw ESpedErro(erro);
}

QString TContextoRun::FechaLog()
{
    if (!m_log.Aberto() && m_dtmSPED && m_dtmSPED->Conectado())
        m_log.Abre(m_dtmSPED->ArquivoLog());
    const QString arquivo = m_log.Arquivo();
    m_log.Fecha();
    return arquivo;
}

void TContextoRun::AcrescentaAoLog(const QString &linha)
{
    m_retorno.AdicionarLinhaLog(linha);
    m_log.Acrescenta(linha);
}

void TContextoRun::AdicionarErro(const QString &aMensagem, const QString &aDica)
{
    ++m_qtdErros;
    m_retorno.AdicionarErro(aMensagem, aDica.trimmed().isEmpty() ? QString() : aDica);
}

void TContextoRun::MostraProgresso(const QString &aTipo)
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
        m_progressoPendente = {texto, m_reg};
        return;
    }
    m_relogioProgresso.start();
    m_progressoPendente.reset();
    m_retorno.MostraProgresso(texto, m_reg);
}

void TContextoRun::DescarregaProgresso()
{
    if (m_progressoPendente) {
        m_retorno.MostraProgresso(m_progressoPendente->first, m_progressoPendente->second);
        m_progressoPendente.reset();
    }
}

void TContextoRun::IniciaEtapa(const QString &etapa, qint64 total)
{
    if (m_cancelar.load(std::memory_order_relaxed))
        throw ESpedCancelado();
    m_andamento = TAndamento();
    m_andamento.etapa = etapa;
    m_andamento.total = qMax<qint64>(0, total);
    m_etapaAberta = true;
    m_relogioEtapa.start();
    ReportaAndamento();
}

void TContextoRun::AvancaEtapa(qint64 quantos)
{
    DefineFeitosEtapa(m_andamento.feitos + quantos);
}

void TContextoRun::DefineFeitosEtapa(qint64 feitos)
{
    if (m_cancelar.load(std::memory_order_relaxed))
        throw ESpedCancelado();
    m_andamento.feitos = feitos;
    // The ERP may gain rows between the count and the read.
    if (feitos > m_andamento.total)
        m_andamento.total = feitos;
    if (m_intervaloProgresso > 0 && m_relogioAndamento.isValid()
        && m_relogioAndamento.elapsed() < m_intervaloProgresso)
        return;
    ReportaAndamento();
}

void TContextoRun::ConcluiEtapa()
{
    if (!m_etapaAberta)
        return;
    // A stage ends complete even when the ERP lost rows since the count.
    m_andamento.total = m_andamento.feitos;
    ReportaAndamento();
    m_etapaAberta = false;
}

void TContextoRun::ReportaAndamento()
{
    m_relogioAndamento.start();
    m_andamento.decorridoMs = m_relogioRun.elapsed();
    const qint64 naEtapa = m_relogioEtapa.elapsed();
    const qint64 faltam = m_andamento.total - m_andamento.feitos;
    if (faltam <= 0)
        m_andamento.restanteMs = 0;
    else if (m_andamento.feitos > 0 && naEtapa > 0)
        m_andamento.restanteMs = faltam * naEtapa / m_andamento.feitos;
    else
        m_andamento.restanteMs = -1;
    m_retorno.MostraAndamento(m_andamento);
}

qint64 TContextoRun::ContaErp(const QString &sql, const QList<QPair<QString, QVariant>> &parametros)
{
    return Erp().Conta(sql, parametros);
}

void TContextoRun::Entrou(const QString &rotina, const QString &reg)
{
    AdicionarLinhaLog(QStringLiteral("- entrou ") + rotina);
    if (!reg.isEmpty()) {
        m_reg = reg;
        MostraProgresso(QStringLiteral("L"));
    }
}

qint64 TContextoRun::ExecucoesErp() const
{
    return m_execucoesAnteriores + (m_leitor ? m_leitor->Execucoes() : 0);
}

void TContextoRun::Libera()
{
    m_cadastros.reset();
    if (m_leitor)
        m_execucoesAnteriores += m_leitor->Execucoes();
    m_leitor.reset();
    m_dtmLUMA.reset();
    if (m_dtmSPED) {
        std::unique_ptr<TBancoTrabalho> dtm = std::move(m_dtmSPED);
        dtm->Fechar();
    }
}
