#include "generation/TGeracaoSped.h"

#include "generation/families/Abertura.h"
#include "generation/families/ApuracaoIcms.h"
#include "generation/families/Bloco1.h"
#include "generation/families/Cartoes.h"
#include "generation/families/Compras.h"
#include "generation/families/Ecf.h"
#include "generation/families/Inventario.h"
#include "generation/families/Saidas.h"
#include "generation/families/Transferencias.h"

#include "generation/families/Cadastros.h"
#include "generation/TTravaGeracao.h"
#include "common/ErroSped.h"
#include "erp/LeitorErp.h"
#include "writer/TArquivoSped.h"
#include "writer/TEscritorSped.h"
#include "common/TSistemaArquivos.h"
#include "staging/BancoTrabalho.h"

#include <QDir>
#include <QFileInfo>

struct TGeracaoSped::Familias
{
    explicit Familias(TContextoRun &ctx)
        : abertura(ctx), cartoes(ctx), saidas(ctx, cartoes), compras(ctx), transferencias(ctx), ecf(ctx, cartoes),
          apuracao(ctx), inventario(ctx), bloco1(ctx)
    {
    }
    TAbertura abertura;
    TCartoes cartoes;
    TSaidas saidas;
    TCompras compras;
    TTransferencias transferencias;
    TEcf ecf;
    TApuracaoIcms apuracao;
    TInventario inventario;
    TBloco1 bloco1;
};

TGeracaoSped::TGeracaoSped(TOpcoesGeracao opcoes, IRetornoGeracao &retorno)
    : m_opcoes(std::move(opcoes)),
      m_ctx(m_opcoes, retorno),
      m_f(std::make_unique<Familias>(m_ctx))
{
}

TAbertura &TGeracaoSped::Abertura() { return m_f->abertura; }
TSaidas &TGeracaoSped::Saidas() { return m_f->saidas; }
TCompras &TGeracaoSped::Compras() { return m_f->compras; }
TCartoes &TGeracaoSped::Cartoes() { return m_f->cartoes; }
TTransferencias &TGeracaoSped::Transferencias() { return m_f->transferencias; }
TEcf &TGeracaoSped::Ecf() { return m_f->ecf; }
TApuracaoIcms &TGeracaoSped::Apuracao() { return m_f->apuracao; }
TInventario &TGeracaoSped::Inventario() { return m_f->inventario; }
TBloco1 &TGeracaoSped::Bloco1() { return m_f->bloco1; }

QString TGeracaoSped::CodigoVersao(const QDate &inicio, const QDate &fim)
{
    return TAbertura::CodigoVersao(inicio, fim);
}

QString TGeracaoSped::MotivoRecusaPeriodo(const QDate &inicio, const QDate &fim)
{
    return TAbertura::MotivoRecusaPeriodo(inicio, fim);
}

TGeracaoSped::~TGeracaoSped() = default;

TCadastros &TGeracaoSped::Cadastros()
{
    return m_ctx.Cadastros();
}

namespace {

// The lines a run's staged rows make, with the block openers, closers and
// block 9 (about sixty lines).
qint64 LinhasPrevistas(TBancoTrabalho &staging)
{
    static const char *const tabelas[] = {
        "0000", "0005", "0015", "0100", "0150", "0190", "0200", "C100", "C101", "C140", "C141", "C170",
        "C173", "C180", "C185", "C190", "C400", "C405", "C420", "C425", "C460", "C470", "C490", "E100",
        "E110", "E116", "H005", "H010", "1010", "1600", "1601"};
    QString sql = QStringLiteral("SELECT 60");
    for (const char *t : tabelas)
        sql += QStringLiteral("+(SELECT COUNT(*) FROM REG_%1)").arg(QLatin1String(t));
    return staging.ContaLinhas(sql);
}

} // namespace

QString TGeracaoSped::MotivoPasta(const QString &pasta)
{
    bool criacao = false;
    const QString motivo = TSistemaArquivos::MotivoPasta(pasta, &criacao);
    if (motivo.isEmpty())
        return motivo;
    QString caminho = QDir::toNativeSeparators(QDir(pasta).absolutePath());
    if (!caminho.endsWith(QDir::separator()))
        caminho += QDir::separator();
    return (criacao ? QStringLiteral("Falha ao tentar criar o caminho: \"%1\"")
                    : QStringLiteral("Não é possível gravar na pasta \"%1\""))
               .arg(caminho)
        + QStringLiteral(" (") + motivo + u')';
}

QString TGeracaoSped::MensagemGuardado(const QString &caminho)
{
    return QStringLiteral("O arquivo anterior de outra empresa ou período foi guardado como %1")
        .arg(QFileInfo(caminho).fileName());
}

bool TGeracaoSped::Extrai()
{
    if (!m_f->abertura.GravaREG_0000())
        return false;
    m_f->abertura.GravaREG_0005();
    m_f->abertura.GravaREG_0015();
    m_f->abertura.GravaREG_0100();
    // Each family counted in its documents opens a progress stage; it ends
    // with the family.
    const auto familia = [this](auto &&grava) {
        grava();
        m_ctx.ConcluiEtapa();
    };
    familia([this] { m_f->saidas.GravaREG_C100_DIVERSOS(); });
    familia([this] { m_f->saidas.GravaREG_C100_SAIDAS(); });
    familia([this] { m_f->compras.GravaREG_C100_COMPRA(); });
    familia([this] { m_f->transferencias.GravaREG_C100_TRANSFENTRA(); });
    familia([this] { m_f->ecf.GravaREG_C400(); });
    m_f->apuracao.GravaREG_E100();
    familia([this] { m_f->inventario.GravaREG_H005(); });
    familia([this] { m_f->bloco1.GravaREG_1601_NFE(); });
    m_f->bloco1.GravaREG_1601_NFSE();
    m_f->bloco1.GravaREG_1601_OUTROS();
    m_f->bloco1.GravaREG_1010();
    return true;
}

void TGeracaoSped::Escreve(TResultadoGeracao &r)
{
    const QString pasta = m_opcoes.PastaSaida;
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta)) {
        QString caminho = QDir::toNativeSeparators(QDir(pasta).absolutePath());
        if (!caminho.endsWith(QDir::separator()))
            caminho += QDir::separator();
        m_ctx.Retorno().MostraMensagem(IRetornoGeracao::Gravidade::Aviso,
                                       QStringLiteral("Falha ao tentar criar o caminho: \"%1\"").arg(caminho));
    }
    TArquivoSped arquivo(pasta);
    arquivo.Abre();
    TContextoEscrita contexto;
    contexto.Perfil = m_opcoes.Perfil;
    contexto.Cb1600 = m_opcoes.Cb1600;
    contexto.ComE116 = m_opcoes.ApurarIcms;
    contexto.Progresso = [this, &arquivo](const QString &reg) {
        m_ctx.DefineReg(reg);
        m_ctx.MostraProgresso(QStringLiteral("G"));
        m_ctx.DefineFeitosEtapa(arquivo.QtdLinhas());
    };
    // Counted in lines: the staged rows and the framing, until the writer
    // knows the exact count at its end.
    m_ctx.IniciaEtapa(QStringLiteral("Gravação do arquivo"), LinhasPrevistas(m_ctx.Staging()));
    TEscritorSped escritor(std::move(contexto), m_ctx.Staging(), arquivo);
    escritor.Escreve();
    m_ctx.DefineFeitosEtapa(arquivo.QtdLinhas());
    m_ctx.ConcluiEtapa();

    // Nothing replaces the previous file unless everything the run keeps is on disk.
    m_ctx.ConfirmaTrabalho();
    arquivo.Conclui();
    r.arquivo = arquivo.Arquivo();
    r.anteriorGuardado = arquivo.Guardado();
    if (!r.anteriorGuardado.isEmpty())
        m_ctx.AdicionarLinhaLog(QStringLiteral("- ") + MensagemGuardado(r.anteriorGuardado));

    // The summary is read from the committed rows once the file is in place:
    // a failure to read it costs the summary, never the file.
    try {
        TResumoGeracao resumo = TResumoGeracao::Le(m_ctx.Staging());
        for (const auto &[reg, quantidade] : escritor.Registros9900())
            resumo.registros.append({reg, quantidade});
        resumo.linhas = arquivo.QtdLinhas();
        resumo.leiaute = m_ctx.CodigoVersao();
        r.resumo = std::move(resumo);
    } catch (const ESpedErro &e) {
        m_ctx.AdicionarLinhaLog(QStringLiteral("- resumo da geração não lido: ") + e.mensagem());
    }
}

void TGeracaoSped::RemoveStagingsAntigos(const TResultadoGeracao &r)
{
    // Only a run that wrote the file makes room: a failed run's log is what
    // explains it, and the older files stay beside it.
    if (r.bancoTrabalho.isEmpty())
        return;
    const qint64 maximo = m_opcoes.StagingsMaximoMb > 0 ? qint64(m_opcoes.StagingsMaximoMb) * 1024 * 1024 : -1;
    const QStringList falhas = TBancoTrabalho::RemoveAntigos(QFileInfo(r.bancoTrabalho).absolutePath(),
                                                             m_opcoes.Erp.Alias, m_opcoes.StagingsGuardados,
                                                             r.bancoTrabalho, maximo);
    for (const QString &f : falhas)
        m_ctx.AdicionarLinhaLog(QStringLiteral("- arquivo de trabalho antigo não removido: ")
                                + QDir::toNativeSeparators(f));
}

void TGeracaoSped::RemoveTemporarios()
{
    // With the folder held by this run, its temporaries are those of runs
    // that were killed.
    QStringList falhas;
    for (const QString &f : TArquivoSped::RemoveTemporarios(m_opcoes.PastaSaida, &falhas))
        m_ctx.AdicionarLinhaLog(QStringLiteral("- temporário de uma geração interrompida removido: ")
                                + QDir::toNativeSeparators(f));
    for (const QString &f : std::as_const(falhas))
        m_ctx.AdicionarLinhaLog(QStringLiteral("- temporário de uma geração interrompida não removido: ")
                                + QDir::toNativeSeparators(f));
}

void TGeracaoSped::DescartaStaging(const TResultadoGeracao &r)
{
    // A run that wrote no file keeps only its log, which ends saying so.
    const QStringList falhas = TBancoTrabalho::Descarta(r.bancoTrabalho);
    QString linha;
    switch (r.situacao) {
    case TResultadoGeracao::Situacao::Cancelado:
        linha = QStringLiteral("- fim: geração cancelada (%1)").arg(r.mensagem);
        break;
    case TResultadoGeracao::Situacao::PeriodoRecusado:
        linha = QStringLiteral("- fim: período recusado");
        break;
    default:
        linha = QStringLiteral("- fim: a geração falhou: ") + r.mensagem;
        break;
    }
    linha += QStringLiteral("; nenhum arquivo gerado; ");
    QStringList nativos;
    for (const QString &f : falhas)
        nativos.append(QDir::toNativeSeparators(f));
    linha += falhas.isEmpty() ? QStringLiteral("arquivo de trabalho removido")
                              : QStringLiteral("arquivo de trabalho não removido: ") + nativos.join(QStringLiteral(", "));
    m_ctx.AcrescentaAoLog(linha);
}

bool TGeracaoSped::Trava(std::unique_ptr<TTravaGeracao> &propria, TResultadoGeracao &r)
{
    if (m_trava && m_trava->Travada())
        return true;
    propria = std::make_unique<TTravaGeracao>(m_opcoes);
    const TTravaGeracao::Resultado travada = propria->Trava(
        m_opcoes.EsperaSegundos, [this] { return m_ctx.Cancelado(); },
        [this](const QString &texto) { m_ctx.AdicionarLinhaLog(QStringLiteral("- ") + texto); });
    if (travada == TTravaGeracao::Resultado::Travada)
        return true;
    if (travada == TTravaGeracao::Resultado::Parada) {
        r.situacao = TResultadoGeracao::Situacao::Cancelado;
        r.mensagem = ESpedCancelado().mensagem();
    } else {
        r.mensagem = propria->Motivo();
        r.ocupado = travada == TTravaGeracao::Resultado::Ocupada;
    }
    m_ctx.AdicionarLinhaLog(QStringLiteral("- ") + r.mensagem);
    if (m_mensagemFinal)
        m_ctx.Retorno().MostraMensagem(travada == TTravaGeracao::Resultado::Parada ? IRetornoGeracao::Gravidade::Aviso
                                                                                   : IRetornoGeracao::Gravidade::Erro,
                                       r.mensagem);
    return false;
}

TResultadoGeracao TGeracaoSped::Executa()
{
    TResultadoGeracao r;
    IRetornoGeracao &retorno = m_ctx.Retorno();
    m_ctx.AdicionarLinhaLog(QStringLiteral("- Inicio LOG_sped.txt"));
    // Folders that cannot take the file or the staging database, or that
    // another run holds, stop the run before anything is read or written.
    // The locks go with `propria` (or the caller's), whatever happens below.
    std::unique_ptr<TTravaGeracao> propria;
    if (!Trava(propria, r))
        return r;
    RemoveTemporarios();
    bool periodoAceito = false;
    try {
        periodoAceito = Extrai();
        m_ctx.DescarregaProgresso();
        if (periodoAceito)
            Escreve(r);
        m_ctx.DescarregaProgresso();
    } catch (const ESpedCancelado &e) {
        r.situacao = TResultadoGeracao::Situacao::Cancelado;
        r.mensagem = e.mensagem();
        m_ctx.AdicionarLinhaLog(QStringLiteral("- ") + e.mensagem());
    } catch (const ESpedErro &e) {
        r.mensagem = e.mensagem();
    } catch (const std::exception &e) {
        r.mensagem = QString::fromLocal8Bit(e.what());
    }

    // The staged rows stay in the file, whatever happened; the next run gets a new one.
    if (m_ctx.StagingAberto()) {
        r.bancoTrabalho = m_ctx.Staging().ArquivoBanco();
        r.arquivoLog = m_ctx.FechaLog();
    }
    try {
        r.execucoesErp = m_ctx.ExecucoesErp();
        m_ctx.Libera();
    } catch (const ESpedErro &e) {
        if (r.mensagem.isEmpty() && r.arquivo.isEmpty())
            r.mensagem = e.mensagem();
    }

    r.qtdErros = m_ctx.QtdErros();
    r.duracaoMs = m_ctx.DecorridoMs();
    if (r.resumo)
        r.resumo->duracaoMs = r.duracaoMs;
    r.apuracao = m_f->apuracao.Resultado();
    if (!r.arquivo.isEmpty()) {
        r.situacao = TResultadoGeracao::Situacao::Gerado;
        RemoveStagingsAntigos(r);
        if (m_mensagemFinal)
            retorno.MostraMensagem(r.qtdErros == 0 ? IRetornoGeracao::Gravidade::Informacao
                                                   : IRetornoGeracao::Gravidade::Erro,
                                   MensagemGerado(r.qtdErros != 0));
    } else if (r.situacao == TResultadoGeracao::Situacao::Cancelado) {
        if (m_mensagemFinal)
            retorno.MostraMensagem(IRetornoGeracao::Gravidade::Aviso, r.mensagem);
    } else if (!periodoAceito && r.mensagem.isEmpty()) {
        r.situacao = TResultadoGeracao::Situacao::PeriodoRecusado;
    } else {
        r.situacao = TResultadoGeracao::Situacao::Falha;
        if (m_mensagemFinal)
            retorno.MostraMensagem(IRetornoGeracao::Gravidade::Erro, r.mensagem);
    }
    if (!r.gerado() && !r.bancoTrabalho.isEmpty())
        DescartaStaging(r);
    return r;
}
