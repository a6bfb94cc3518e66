#include "app/CliExecucao.h"
#include "common/TStr.h"
#include "app/CliConferencia.h"
#include "app/PosGeracao.h"

#include "app/Sinais.h"

#include "common/ErroSped.h"
#include "app/Periodo.h"
#include "generation/ResumoGeracao.h"
#include "app/TConfiguracao.h"
#include "app/TConfiguracaoEmpresa.h"
#include "generation/TGeracaoSped.h"
#include "generation/TTrabalhoGeracao.h"
#include "generation/TTravaGeracao.h"
#include "validation/TValidadorSped.h"
#include "erp/CadastroEmpresas.h"

#include <QDir>
#include <QThread>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

thread_local Cli::SaidaGuardada *t_saida = nullptr;

// What a signal does to the companies under way: each registers its action
// (cancel its run, stop its wait). While none is registered, a signal has no
// action and ends the program at once.
QMutex g_travaAcoes; // the list; the signal's action runs under it
QMutex g_travaDefine; // the signal's action set or removed; never taken by it
QList<const std::function<void(int)> *> g_acoes;

void AcaoDoSinal(int sinal)
{
    QMutexLocker trava(&g_travaAcoes);
    for (const std::function<void(int)> *a : std::as_const(g_acoes))
        (*a)(sinal);
}

// Runs `f` so that no signal's action runs at the same time.
void SobATrava(const std::function<void()> &f)
{
    QMutexLocker trava(&g_travaAcoes);
    f();
}

class RegistroAcao
{
public:
    explicit RegistroAcao(std::function<void(int)> acao)
        : m_acao(std::move(acao))
    {
        QMutexLocker define(&g_travaDefine);
        qsizetype n = 0;
        {
            QMutexLocker trava(&g_travaAcoes);
            g_acoes.append(&m_acao);
            n = g_acoes.size();
        }
        if (n == 1)
            Sinais::DefineAcao(AcaoDoSinal);
    }
    ~RegistroAcao()
    {
        QMutexLocker define(&g_travaDefine);
        qsizetype n = 0;
        {
            QMutexLocker trava(&g_travaAcoes);
            g_acoes.removeOne(&m_acao);
            n = g_acoes.size();
        }
        if (n == 0)
            Sinais::DefineAcao({});
    }
    RegistroAcao(const RegistroAcao &) = delete;
    RegistroAcao &operator=(const RegistroAcao &) = delete;

private:
    const std::function<void(int)> m_acao;
};

} // namespace

void Cli::Erro(const QString &texto)
{
    if (t_saida) {
        t_saida->Adiciona(true, texto);
        return;
    }
    std::cerr << texto.toLocal8Bit().constData() << std::endl;
}

void Cli::Imprime(const QString &texto)
{
    if (t_saida) {
        t_saida->Adiciona(false, texto);
        return;
    }
    std::cout << texto.toLocal8Bit().constData() << '\n';
}

void Cli::SaidaGuardada::Adiciona(bool erro, const QString &texto)
{
    QMutexLocker trava(&m_trava);
    m_linhas.append({erro, texto});
}

void Cli::SaidaGuardada::Descarrega()
{
    QList<QPair<bool, QString>> linhas;
    {
        QMutexLocker trava(&m_trava);
        linhas.swap(m_linhas);
    }
    for (const auto &[erro, texto] : std::as_const(linhas)) {
        if (erro) {
            std::cout << std::flush;
            std::cerr << texto.toLocal8Bit().constData() << std::endl;
        } else {
            std::cout << texto.toLocal8Bit().constData() << '\n';
        }
    }
    std::cout << std::flush;
}

Cli::DesviaSaida::DesviaSaida(SaidaGuardada *saida)
    : m_anterior(t_saida)
{
    t_saida = saida;
}

Cli::DesviaSaida::~DesviaSaida()
{
    t_saida = m_anterior;
}

Cli::SaidaGuardada *Cli::SaidaAtual()
{
    return t_saida;
}


namespace {

// Reads the password from the terminal without echo.
QString PerguntaSenha()
{
    std::cerr << "Senha do Firebird: " << std::flush;
    termios antes{};
    const bool terminal = tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    std::string linha;
    std::getline(std::cin, linha);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    std::cerr << std::endl;
    return QString::fromLocal8Bit(linha.c_str());
}

int LarguraTerminal()
{
    winsize w{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 10)
        return w.ws_col;
    return 80;
}

// The run's feedback on a terminal: error entries gathered for the end, the
// log on standard error when asked, and one status line (stage, percent,
// elapsed and remaining time) redrawn in place when standard error
// is a terminal.
class RetornoTerminal : public IRetornoGeracao
{
public:
    // `saida`: where the lines go (null: the terminal, where the status line
    // may be drawn); the run calls this from its own thread.
    RetornoTerminal(bool log, Cli::SaidaGuardada *saida)
        : m_log(log), m_saida(saida), m_barra(saida == nullptr && isatty(STDERR_FILENO))
    {
    }

    QList<QPair<QString, QString>> erros;

    void AdicionarLinhaLog(const QString &AMensagem) override
    {
        if (m_log) {
            LimpaBarra();
            Cli::DesviaSaida desvio(m_saida);
            Cli::Erro(AMensagem);
        }
    }
    void AdicionarErro(const QString &aMensagem, const QString &aDica) override { erros.append({aMensagem, aDica}); }
    // The line names the stage being read or written, never the register.
    void MostraProgresso(const QString &, const QString &) override {}
    void MostraAndamento(const TAndamento &a) override
    {
        m_andamento = Cli::LinhaAndamento(a);
        Desenha();
    }
    void MostraMensagem(Gravidade, const QString &aTexto) override
    {
        // The outcome of a run that wrote the file is told once, at the end.
        if (aTexto == TGeracaoSped::MensagemGerado(false) || aTexto == TGeracaoSped::MensagemGerado(true))
            return;
        LimpaBarra();
        Cli::DesviaSaida desvio(m_saida);
        Cli::Erro(aTexto);
    }
    void ExecucaoIniciada() override {}

    void LimpaBarra()
    {
        if (m_ativa) {
            std::cerr << '\r' << QString(m_largura, u' ').toLatin1().constData() << '\r' << std::flush;
            m_ativa = false;
        }
    }

private:
    void Desenha()
    {
        if (!m_barra)
            return;
        // The stage, its percentage and times.
        const int largura = LarguraTerminal() - 1;
        QString t = m_andamento;
        t.truncate(largura);
        std::cerr << '\r' << t.leftJustified(m_largura).toLocal8Bit().constData() << std::flush;
        m_largura = qMax(m_largura, int(t.size()));
        m_ativa = true;
    }

    bool m_log;
    Cli::SaidaGuardada *m_saida;
    bool m_barra;
    bool m_ativa = false;
    int m_largura = 0;
    QString m_andamento;
};

// The assessment's company settings: those given on the line are kept for the
// company, the others and the previous balance come from what was kept.
// Returns the company's CNPJ, under which they are kept.
QString PreparaApuracao(TCadastroEmpresas &luma, const Cli::Pedido &pedido, TOpcoesGeracao &op)
{
    QSqlQuery &q = luma.Consulta(QStringLiteral("SELECT CGC FROM PARAMETR WHERE CODIGO = 1"));
    luma.Executa(q);
    const QString cnpj = q.next() ? q.value(0).toString() : QString();
    // A failed read is not a company without a CNPJ.
    if (q.lastError().isValid())
        throw ESpedErro(q.lastError().text());
    q.finish();
    TConfiguracaoEmpresa empresa(cnpj);
    if (pedido.diaVencimentoIcms)
        empresa.setDiaVencimentoIcms(*pedido.diaVencimentoIcms);
    if (pedido.codigoReceitaIcms)
        empresa.setCodigoReceitaIcms(*pedido.codigoReceitaIcms);
    op.DiaVencimentoIcms = pedido.diaVencimentoIcms.value_or(empresa.DiaVencimentoIcms());
    op.CodigoReceitaIcms = pedido.codigoReceitaIcms.value_or(empresa.CodigoReceitaIcms());
    op.SaldoCredorAnterior =
        pedido.saldoCredorAnterior.value_or(empresa.SaldoCredorAnteriorPadrao(Periodo::Le(op.DataInicial)));
    return cnpj;
}

// The file a generation just wrote: its findings, and the closing line's
// words. A file that cannot be read back counts as a validation error.
int ValidaGerado(const TResultadoValidacao &r, QString &desfecho)
{
    if (!r.lido) {
        Cli::Imprime(r.falha);
        desfecho = QStringLiteral("A validação não conseguiu ler o arquivo gerado");
        return Cli::ComErros;
    }
    desfecho = TStr::Quantidade(r.qtdErros, "erro", "erros") + QStringLiteral(" e ")
               + TStr::Quantidade(r.qtdAdvertencias, "advertência", "advertências") + QStringLiteral(" na validação");
    return Cli::ImprimeValidacao(r, false);
}

// The closing line of a run that wrote no file.
void ImprimeSemArquivo(bool anteriorExiste)
{
    Cli::Imprime(anteriorExiste ? QStringLiteral("Nenhum arquivo gerado; o arquivo anterior foi mantido.")
                                : QStringLiteral("Nenhum arquivo gerado."));
    std::cout << std::flush;
}

} // namespace

QString Cli::Senha()
{
    if (const auto s = TConfiguracao::SenhaAmbiente())
        return *s;
    if (TConfiguracao::CofreDisponivel()) {
        const auto s = TConfiguracao::SenhaGuardada();
        return s && !s->isEmpty() ? *s : TConfiguracao::SenhaPadrao();
    }
    // No credential store: ask when someone is at the terminal.
    if (isatty(STDIN_FILENO))
        return PerguntaSenha();
    return TConfiguracao::SenhaPadrao();
}

QString Cli::LinhaAndamento(const TAndamento &a)
{
    return QStringLiteral("%1: %2% (%3 de %4), decorrido %5, restante %6")
        .arg(a.etapa)
        .arg(a.Percentual())
        .arg(TResumoGeracao::Inteiro(a.feitos), TResumoGeracao::Inteiro(a.total), TResumoGeracao::Tempo(a.decorridoMs),
             a.restanteMs < 0 ? QStringLiteral("--:--:--") : TResumoGeracao::Tempo(a.restanteMs));
}

int Cli::ImprimeValidacao(const TResultadoValidacao &r, bool resumo)
{
    for (const TOcorrencia &o : r.ocorrencias)
        Imprime(o.Texto());
    if (const QString assinatura = r.TextoAssinatura(); !assinatura.isEmpty())
        Imprime(assinatura);
    if (resumo)
        Imprime(r.Resumo());
    std::cout << std::flush;
    return r.qtdErros == 0 ? Ok : ComErros;
}

Cli::ResultadoEmpresa Cli::GeraEmpresa(const Pedido &pedido, const TEmpresa &empresa, const Ambiente &ambiente,
                                       const QString &pastaSaida, bool validar, bool resumo)
{
    ResultadoEmpresa resultado;
    resultado.alias = empresa.Alias.trimmed();

    TOpcoesGeracao op = pedido.opcoes;
    op.PastaBase = ambiente.pastaBase;
    op.StagingsGuardados = ambiente.stagingsGuardados;
    op.StagingsMaximoMb = ambiente.stagingsMaximoMb;
    op.PastaSaida = pastaSaida;
    op.TelefoneSuporte = ambiente.telefoneSuporte;
    op.Erp = TCadastroEmpresas::ParametrosEmpresa(empresa, ambiente.usuario, ambiente.senha);

    // SPED.TXT already there stays when the run writes none.
    const bool anteriorExiste = QFileInfo::exists(QDir(pastaSaida).filePath(QStringLiteral("SPED.TXT")));

    // The output folder and the company are this run's before the ERP is
    // touched: with the embedded engine a second run would otherwise stop on
    // the database another run holds. A signal before the run starts ends
    // the program at once, leaving nothing behind; with several companies at
    // once it stops this one's wait and run, and lets the others end theirs.
    TTravaGeracao trava(op);
    const bool sozinha = SaidaAtual() == nullptr;
    std::atomic<bool> parar{false};
    TTrabalhoGeracao *emCurso = nullptr; // the run going on; changed under the signal's lock
    const RegistroAcao acao([&](int sinal) {
        if (emCurso) {
            emCurso->Cancela();
        } else if (sozinha) {
            trava.Libera();
            _exit(128 + sinal);
        } else {
            parar.store(true);
        }
    });
    const auto parada = [&parar] { return parar.load() || Sinais::Recebido() != 0; };
    if (sozinha && Sinais::Recebido()) {
        trava.Libera();
        _exit(128 + Sinais::Recebido());
    }
    const TTravaGeracao::Resultado travada =
        trava.Trava(op.EsperaSegundos, parada, [](const QString &texto) { Erro(texto); });
    if (travada == TTravaGeracao::Resultado::Parada) {
        resultado.desfecho = QStringLiteral("Geração cancelada");
        resultado.codigo = 128 + Sinais::Recebido();
        ImprimeSemArquivo(anteriorExiste);
        return resultado;
    }
    if (travada != TTravaGeracao::Resultado::Travada) {
        Erro(trava.Motivo());
        resultado.desfecho = travada == TTravaGeracao::Resultado::Ocupada ? QStringLiteral("Em uso por outra geração")
                                                                          : QStringLiteral("Falha na geração");
        ImprimeSemArquivo(anteriorExiste);
        return resultado;
    }

    // Connect exactly as the company dialog does before anything runs.
    QString cnpj;
    try {
        TCadastroEmpresas teste;
        teste.ConectaEmpresa(op.Erp);
        if (op.ApurarIcms)
            cnpj = PreparaApuracao(teste, pedido, op);
    } catch (const ESpedErro &e) {
        Erro(QStringLiteral("Houve um erro ao Conectar 2 :\r\n") + e.mensagem());
        resultado.desfecho = QStringLiteral("Falha na conexão");
        ImprimeSemArquivo(anteriorExiste);
        return resultado;
    }

    // The run is the same job the window starts; what it reports goes where
    // this thread's lines go (the terminal, or the company's kept lines).
    RetornoTerminal retorno(pedido.log, SaidaAtual());
    TTrabalhoGeracao::Pedido pedidoTrabalho;
    pedidoTrabalho.opcoes = op;
    pedidoTrabalho.trava = &trava;
    pedidoTrabalho.validar = validar;
    pedidoTrabalho.mensagemFinal = true;
    if (!cnpj.isEmpty())
        pedidoTrabalho.guardaApuracao = [cnpj](const QDate &inicio, const TCalculoIcms::Totais &totais) {
            return PosGeracao::GuardaApuracao(cnpj, inicio, totais);
        };
    TTrabalhoGeracao trabalho(pedidoTrabalho);
    trabalho.Repassa(retorno);
    // SIGINT/SIGTERM cancel the run; it then ends with 128 + the signal.
    SobATrava([&] { emCurso = &trabalho; });
    if (parada())
        trabalho.Cancela();
    trabalho.Inicia();
    trabalho.Espera();
    SobATrava([&] { emCurso = nullptr; });
    const TResultadoGeracao r = trabalho.Resultado();
    retorno.LimpaBarra();

    resultado.erros = r.qtdErros;
    for (const auto &[mensagem, dica] : std::as_const(retorno.erros)) {
        Imprime(mensagem);
        if (!dica.isEmpty())
            Imprime(QStringLiteral("    ") + dica);
    }
    if (!r.gerado()) {
        ImprimeSemArquivo(anteriorExiste);
        switch (r.situacao) {
        case TResultadoGeracao::Situacao::PeriodoRecusado:
            resultado.desfecho = QStringLiteral("Período recusado");
            break;
        case TResultadoGeracao::Situacao::Cancelado:
            resultado.desfecho = QStringLiteral("Geração cancelada");
            if (Sinais::Recebido())
                resultado.codigo = 128 + Sinais::Recebido();
            break;
        default:
            resultado.desfecho = QStringLiteral("Falha na geração");
            break;
        }
        return resultado;
    }
    if (r.apuracao) {
        if (const QString falha = trabalho.FalhaApuracao(); !falha.isEmpty())
            Erro(falha);
        Imprime(QStringLiteral("Apuração do ICMS"));
        for (const QString &linha : r.apuracao->Resumo())
            Imprime(QStringLiteral("    ") + linha);
    }
    if (resumo && r.resumo)
        for (const QString &linha : r.resumo->Texto())
            Imprime(linha);
    QString desfechoValidacao;
    const int validado = validar ? ValidaGerado(trabalho.Validacao(), desfechoValidacao) : Ok;
    QString desfechoXml;
    const int conferido = pedido.pastaXml.isEmpty() ? Ok : ConfereGerado(r.arquivo, pedido.pastaXml, desfechoXml);
    resultado.arquivo = r.arquivo;
    resultado.documentos = r.resumo ? r.resumo->QtdDocumentos() : -1;
    resultado.desfecho = TGeracaoSped::MensagemGerado(r.qtdErros != 0);
    // The outcome once, at the end: the file, then what is left to look at.
    Imprime(QStringLiteral("Arquivo gerado: ") + QDir::toNativeSeparators(r.arquivo));
    if (!r.anteriorGuardado.isEmpty())
        Imprime(TGeracaoSped::MensagemGuardado(r.anteriorGuardado));
    Imprime(r.qtdErros == 0 ? QStringLiteral("Nenhum problema nos dados do ERP")
                            : TStr::Quantidade(r.qtdErros, "problema nos dados do ERP listado acima",
                                      "problemas nos dados do ERP listados acima"));
    if (validar)
        Imprime(desfechoValidacao);
    if (!pedido.pastaXml.isEmpty())
        Imprime(desfechoXml);
    std::cout << std::flush;
    resultado.codigo = r.qtdErros == 0 && validado == Ok && conferido == Ok ? Ok : ComErros;
    return resultado;
}

QList<std::optional<Cli::ResultadoEmpresa>> Cli::GeraEmSequencia(qsizetype quantas, const GeraUma &gera)
{
    QList<std::optional<ResultadoEmpresa>> feitos(quantas);
    for (qsizetype i = 0; i < quantas && !Sinais::Recebido(); ++i) {
        feitos[i] = gera(i);
        if (feitos[i]->codigo >= 128)
            break;
    }
    return feitos;
}

QList<std::optional<Cli::ResultadoEmpresa>> Cli::GeraAoMesmoTempo(qsizetype quantas, int simultaneas,
                                                                 const GeraUma &gera)
{
    QList<std::optional<ResultadoEmpresa>> feitos(quantas);
    QMutex trava; // the results and the terminal
    std::atomic<qsizetype> proxima{0};
    const auto trabalha = [&] {
        for (;;) {
            if (Sinais::Recebido())
                return;
            const qsizetype i = proxima.fetch_add(1);
            if (i >= quantas)
                return;
            SaidaGuardada linhas;
            ResultadoEmpresa r;
            {
                DesviaSaida desvio(&linhas);
                r = gera(i);
            }
            QMutexLocker bloqueio(&trava);
            linhas.Descarrega();
            feitos[i] = std::move(r);
        }
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype n = 0; n < qMin<qsizetype>(simultaneas, quantas); ++n) {
        threads.emplace_back(QThread::create(trabalha));
        threads.back()->setObjectName(QStringLiteral("Empresa%1").arg(n + 1));
        threads.back()->start();
    }
    for (const auto &t : threads)
        t->wait();
    return feitos;
}

void Cli::ImprimeTabela(const QList<ResultadoEmpresa> &resultados)
{
    const QStringList titulos{QStringLiteral("Empresa"), QStringLiteral("Resultado"), QStringLiteral("Erros"),
                              QStringLiteral("Documentos"), QStringLiteral("Arquivo")};
    QList<QStringList> linhas;
    for (const ResultadoEmpresa &r : resultados)
        linhas.append({r.alias, r.desfecho, r.erros < 0 ? QStringLiteral("-") : QString::number(r.erros),
                       r.documentos < 0 ? QStringLiteral("-") : QString::number(r.documentos),
                       r.arquivo.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(r.arquivo)});
    QList<int> larguras;
    for (const QString &t : titulos)
        larguras.append(int(t.size()));
    for (const QStringList &l : std::as_const(linhas))
        for (int i = 0; i < l.size(); ++i)
            larguras[i] = qMax(larguras[i], int(l[i].size()));
    // Text columns to the left, numbers to the right, the path last as it is.
    const auto formata = [&larguras](const QStringList &l) {
        return (l[0].leftJustified(larguras[0]) + QStringLiteral("  ") + l[1].leftJustified(larguras[1])
                + QStringLiteral("  ") + l[2].rightJustified(larguras[2]) + QStringLiteral("  ")
                + l[3].rightJustified(larguras[3]) + QStringLiteral("  ") + l[4])
            .trimmed();
    };
    Imprime(QString());
    Imprime(formata(titulos));
    for (const QStringList &l : std::as_const(linhas))
        Imprime(formata(l));
    std::cout << std::flush;
}

int Cli::SaidaDasEmpresas(const QList<ResultadoEmpresa> &resultados)
{
    int saida = Ok;
    for (const ResultadoEmpresa &r : resultados) {
        if (r.arquivo.isEmpty())
            return SemArquivo;
        if (r.codigo != Ok)
            saida = ComErros;
    }
    return saida;
}
