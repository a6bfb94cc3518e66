#include "Cli.h"

#include "Sinais.h"

#include "ErroSped.h"
#include "Periodo.h"
#include "TConfiguracao.h"
#include "TConfiguracaoEmpresa.h"
#include "TGeracaoSped.h"
#include "TValidadorSped.h"
#include "TdtmLUMA.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

const char *const kUso =
    "Uso: gerador-sped --empresa ALIAS [--inicio DD/MM/AAAA] [--fim DD/MM/AAAA] [--perfil A|B]\n"
    "                  [--substituto] [--industrial] [--inventario | --sem-inventario]\n"
    "                  [--medicamentos] [--sem-1600] [--base DIR] [--saida DIR] [--log]\n"
    "                  [--apurar-icms [--saldo-credor-anterior VALOR] [--vencimento-icms DIA]\n"
    "                   [--receita-icms CODIGO]]\n"
    "\n"
    "Gera o SPED Fiscal (EFD ICMS/IPI) da empresa ALIAS do LUMA.CFG. Sem argumentos abre a janela.\n"
    "\n"
    "  --empresa ALIAS     empresa do arquivo de configuracao (coluna Alias)\n"
    "  --inicio DATA       data inicial (padrao: primeiro dia do mes anterior)\n"
    "  --fim DATA          data final (padrao: ultimo dia do mes da data inicial)\n"
    "  --perfil A|B        perfil do arquivo fiscal (padrao: A)\n"
    "  --substituto        remessa substituta (padrao: original)\n"
    "  --industrial        atividade industrial (padrao: outros)\n"
    "  --inventario        considerar o inventario fisico (sempre em fevereiro)\n"
    "  --sem-inventario    nao incluir o inventario, nem em fevereiro\n"
    "  --medicamentos      considerar os registros de medicamentos\n"
    "  --sem-1600          nao gerar o registro 1600\n"
    "  --base DIR          pasta do LUMA.CFG e do DBSPED\n"
    "  --saida DIR         pasta do SPED.TXT e do SPED_.TXT\n"
    "  --log               mostra o log da geracao na saida de erros\n"
    "  --apurar-icms       apura o ICMS (E110 e E116) pelos documentos do arquivo\n"
    "  --saldo-credor-anterior VALOR\n"
    "                      saldo credor do mes anterior, 1234,56 ou 1234.56 (padrao: o saldo\n"
    "                      a transportar que este programa apurou para o mes anterior, ou 0)\n"
    "  --vencimento-icms DIA  dia de vencimento do ICMS no mes seguinte (guardado para a empresa)\n"
    "  --receita-icms CODIGO  codigo de receita estadual do ICMS (guardado para a empresa)\n"
    "\n"
    "Saida: 0 arquivo gerado sem erros; 1 gerado com erros; 2 nenhum arquivo gerado; 64 uso invalido.\n"
    "Usuario e senha do Firebird: ISC_USER e ISC_PASSWORD, ou os valores configurados.\n";

void Erro(const QString &texto)
{
    std::cerr << texto.toLocal8Bit().constData() << std::endl;
}

void Imprime(const QString &texto)
{
    std::cout << texto.toLocal8Bit().constData() << '\n';
}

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

QString Senha()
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

class RetornoTerminal : public IRetornoGeracao
{
public:
    explicit RetornoTerminal(bool log) : m_log(log), m_barra(isatty(STDERR_FILENO)) {}

    QList<QPair<QString, QString>> erros;

    void AdicionarLinhaLog(const QString &AMensagem) override
    {
        if (m_log) {
            LimpaBarra();
            Erro(AMensagem);
        }
    }
    void AdicionarErro(const QString &aMensagem, const QString &aDica) override { erros.append({aMensagem, aDica}); }
    void MostraProgresso(const QString &aTexto, const QString &aReg) override
    {
        if (!m_barra)
            return;
        const QString t = aTexto + aReg;
        std::cerr << '\r' << t.leftJustified(m_largura).toLocal8Bit().constData() << std::flush;
        m_largura = qMax(m_largura, int(t.size()));
        m_ativa = true;
    }
    void MostraMensagem(TipoCaixa, const QString &aTexto) override
    {
        LimpaBarra();
        Erro(aTexto);
    }
    void EstadoBotao(const QString &, bool) override {}

    void LimpaBarra()
    {
        if (m_ativa) {
            std::cerr << '\r' << QString(m_largura, u' ').toLatin1().constData() << '\r' << std::flush;
            m_ativa = false;
        }
    }

private:
    bool m_log;
    bool m_barra;
    bool m_ativa = false;
    int m_largura = 0;
};

// The assessment's company settings: those given on the line are kept for the
// company, the others and the previous balance come from what was kept.
void PreparaApuracao(TdtmLUMA &luma, Cli::Pedido &pedido, TOpcoesGeracao &op)
{
    QSqlQuery &q = luma.Consulta(QStringLiteral("SELECT CGC FROM PARAMETR WHERE CODIGO = 1"));
    luma.Executa(q);
    pedido.cnpj = q.next() ? q.value(0).toString() : QString();
    q.finish();
    TConfiguracaoEmpresa empresa(pedido.cnpj);
    if (pedido.diaVencimentoIcms)
        empresa.setDiaVencimentoIcms(*pedido.diaVencimentoIcms);
    if (pedido.codigoReceitaIcms)
        empresa.setCodigoReceitaIcms(*pedido.codigoReceitaIcms);
    op.DiaVencimentoIcms = pedido.diaVencimentoIcms.value_or(empresa.DiaVencimentoIcms());
    op.CodigoReceitaIcms = pedido.codigoReceitaIcms.value_or(empresa.CodigoReceitaIcms());
    op.SaldoCredorAnterior =
        pedido.saldoCredorAnterior.value_or(empresa.SaldoCredorAnteriorPadrao(Periodo::Le(op.DataInicial)));
}

} // namespace

int Cli::Interpreta(const QStringList &argumentos, const QDate &hoje, Pedido &pedido, QString &erro)
{
    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption empresa(QStringLiteral("empresa"), QString(), QStringLiteral("ALIAS"));
    const QCommandLineOption inicio(QStringLiteral("inicio"), QString(), QStringLiteral("DATA"));
    const QCommandLineOption fim(QStringLiteral("fim"), QString(), QStringLiteral("DATA"));
    const QCommandLineOption perfil(QStringLiteral("perfil"), QString(), QStringLiteral("A|B"));
    const QCommandLineOption substituto(QStringLiteral("substituto"));
    const QCommandLineOption industrial(QStringLiteral("industrial"));
    const QCommandLineOption inventario(QStringLiteral("inventario"));
    const QCommandLineOption semInventario(QStringLiteral("sem-inventario"));
    const QCommandLineOption medicamentos(QStringLiteral("medicamentos"));
    const QCommandLineOption sem1600(QStringLiteral("sem-1600"));
    const QCommandLineOption base(QStringLiteral("base"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption saida(QStringLiteral("saida"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption log(QStringLiteral("log"));
    const QCommandLineOption apurarIcms(QStringLiteral("apurar-icms"));
    const QCommandLineOption saldoAnterior(QStringLiteral("saldo-credor-anterior"), QString(), QStringLiteral("VALOR"));
    const QCommandLineOption vencimentoIcms(QStringLiteral("vencimento-icms"), QString(), QStringLiteral("DIA"));
    const QCommandLineOption receitaIcms(QStringLiteral("receita-icms"), QString(), QStringLiteral("CODIGO"));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")});
    p.addOptions({empresa, inicio, fim, perfil, substituto, industrial, inventario, semInventario, medicamentos,
                  sem1600, base, saida, log, apurarIcms, saldoAnterior, vencimentoIcms, receitaIcms, ajuda});

    if (!p.parse(argumentos)) {
        erro = p.errorText();
        return UsoInvalido;
    }
    if (p.isSet(ajuda)) {
        pedido.ajuda = true;
        return Ok;
    }
    const QString valorPerfil = p.value(perfil).trimmed().toUpper();
    if (!p.positionalArguments().isEmpty())
        erro = QStringLiteral("Argumento inesperado: ") + p.positionalArguments().join(u' ');
    else if (!p.isSet(empresa) || p.value(empresa).trimmed().isEmpty())
        erro = QStringLiteral("Informe a empresa com --empresa ALIAS");
    else if (p.isSet(inventario) && p.isSet(semInventario))
        erro = QStringLiteral("Use --inventario ou --sem-inventario, nao os dois");
    else if (p.isSet(perfil) && valorPerfil != u"A" && valorPerfil != u"B")
        erro = QStringLiteral("Perfil invalido: ") + p.value(perfil);
    else if ((p.isSet(inicio) && p.value(inicio).trimmed().isEmpty()) || (p.isSet(fim) && p.value(fim).trimmed().isEmpty()))
        erro = QStringLiteral("Data vazia");
    else if ((p.isSet(base) && p.value(base).isEmpty()) || (p.isSet(saida) && p.value(saida).isEmpty()))
        erro = QStringLiteral("Pasta vazia");
    else if (!p.isSet(apurarIcms) && (p.isSet(saldoAnterior) || p.isSet(vencimentoIcms) || p.isSet(receitaIcms)))
        erro = QStringLiteral("--saldo-credor-anterior, --vencimento-icms e --receita-icms pedem --apurar-icms");
    else if (p.isSet(saldoAnterior) && !TCalculoIcms::LeValor(p.value(saldoAnterior)))
        erro = QStringLiteral("Saldo credor anterior invalido: ") + p.value(saldoAnterior);
    else if (p.isSet(vencimentoIcms) && !(p.value(vencimentoIcms).trimmed().toInt() >= 1
                                          && p.value(vencimentoIcms).trimmed().toInt() <= 31))
        erro = QStringLiteral("Dia de vencimento do ICMS invalido: ") + p.value(vencimentoIcms);
    else if (p.isSet(receitaIcms) && p.value(receitaIcms).trimmed().isEmpty())
        erro = QStringLiteral("Codigo de receita do ICMS vazio");
    if (!erro.isEmpty())
        return UsoInvalido;

    // The period, checked as the window checks it.
    const QString textoInicio = p.isSet(inicio) ? p.value(inicio).trimmed() : Periodo::Formata(Periodo::InicioProposto(hoje));
    const QDate dataInicio = Periodo::Le(textoInicio);
    if (!Periodo::InicioValido(dataInicio)) {
        erro = QStringLiteral("DATA INVALIDA");
        return SemArquivo;
    }
    const QString textoFim = p.isSet(fim) ? p.value(fim).trimmed() : Periodo::Formata(Periodo::FimDoMes(dataInicio));
    const QDate dataFim = Periodo::Le(textoFim);
    if (!Periodo::FimValido(dataFim)) {
        erro = QStringLiteral("DATA INVALIDA");
        return SemArquivo;
    }

    pedido.alias = p.value(empresa).trimmed();
    pedido.pastaBase = p.isSet(base) ? QDir(p.value(base)).absolutePath() : QString();
    pedido.pastaSaida = p.isSet(saida) ? QDir(p.value(saida)).absolutePath() : QString();
    pedido.log = p.isSet(log);
    TOpcoesGeracao &op = pedido.opcoes;
    op.DataInicial = textoInicio;
    op.DataFinal = textoFim;
    op.Perfil = valorPerfil == u"B" ? u'B' : u'A';
    op.Substituto = p.isSet(substituto);
    op.Industrial = p.isSet(industrial);
    op.Inventario = !p.isSet(semInventario) && (p.isSet(inventario) || dataFim.month() == 2);
    op.Medicamentos = p.isSet(medicamentos);
    op.Cb1600 = !p.isSet(sem1600);
    op.ApurarIcms = p.isSet(apurarIcms);
    if (p.isSet(saldoAnterior))
        pedido.saldoCredorAnterior = TCalculoIcms::LeValor(p.value(saldoAnterior));
    if (p.isSet(vencimentoIcms))
        pedido.diaVencimentoIcms = p.value(vencimentoIcms).trimmed().toInt();
    if (p.isSet(receitaIcms))
        pedido.codigoReceitaIcms = p.value(receitaIcms).trimmed();
    return Ok;
}

bool Cli::ExtraiValidacao(QStringList &argumentos, PedidoValidacao &pedido, QString &erro)
{
    bool outros = false;
    for (qsizetype i = 1; i < argumentos.size();) {
        const QString a = argumentos.at(i);
        if (a == u"--validar" || a == u"-validar") {
            pedido.pedida = true;
            argumentos.removeAt(i);
            if (i < argumentos.size() && !argumentos.at(i).startsWith(u'-'))
                pedido.arquivo = argumentos.takeAt(i);
            continue;
        }
        if (a.startsWith(QStringLiteral("--validar="))) {
            pedido.pedida = true;
            pedido.arquivo = a.mid(10);
            argumentos.removeAt(i);
            if (pedido.arquivo.isEmpty()) {
                erro = QStringLiteral("Arquivo vazio em --validar");
                return false;
            }
            continue;
        }
        outros = true;
        ++i;
    }
    if (pedido.pedida && pedido.arquivo.isEmpty() && !outros) {
        erro = QStringLiteral("Informe o arquivo a validar: --validar ARQUIVO");
        return false;
    }
    if (!pedido.arquivo.isEmpty() && outros) {
        erro = QStringLiteral("--validar ARQUIVO valida um arquivo sem gerar; para validar o arquivo gerado use "
                              "--validar sem arquivo junto com --empresa");
        return false;
    }
    return true;
}

namespace {

// The findings, one a line, and the summary line; the exit status they give.
int ImprimeValidacao(const TResultadoValidacao &r)
{
    for (const TOcorrencia &o : r.ocorrencias)
        Imprime(o.Texto());
    Imprime(r.Resumo());
    std::cout << std::flush;
    return r.qtdErros == 0 ? Cli::Ok : Cli::ComErros;
}

// The file a generation just wrote: a file that cannot be read back counts
// as a validation error.
int ValidaGerado(const QString &arquivo)
{
    const TResultadoValidacao r = TValidadorSped::ValidaArquivo(arquivo);
    if (!r.lido) {
        Imprime(r.falha);
        return Cli::ComErros;
    }
    return ImprimeValidacao(r);
}

} // namespace

int Cli::Valida(const QString &arquivo)
{
    const TResultadoValidacao r = TValidadorSped::ValidaArquivo(arquivo);
    if (!r.lido) {
        Erro(r.falha);
        return SemArquivo;
    }
    return ImprimeValidacao(r);
}

int Cli::Executa(const QStringList &argumentosRecebidos, const QDate &hoje)
{
    QStringList argumentos = argumentosRecebidos;
    PedidoValidacao validacao;
    {
        QString erroValidacao;
        if (!ExtraiValidacao(argumentos, validacao, erroValidacao)) {
            Erro(erroValidacao);
            std::cerr << kUso;
            return UsoInvalido;
        }
        if (!validacao.arquivo.isEmpty())
            return Valida(validacao.arquivo);
    }

    Pedido pedido;
    QString erro;
    const int interpretado = Interpreta(argumentos, hoje, pedido, erro);
    if (interpretado == UsoInvalido) {
        Erro(erro);
        std::cerr << kUso;
        return interpretado;
    }
    if (interpretado != Ok) {
        Erro(erro);
        return interpretado;
    }
    if (pedido.ajuda) {
        std::cout << kUso;
        return Ok;
    }

    TConfiguracao cfg;
    const QString pastaBase = pedido.pastaBase.isEmpty() ? cfg.PastaBase() : pedido.pastaBase;
    const QString usuario = cfg.Usuario();
    const QString senha = Senha();

    TEmpresa escolhida;
    try {
        TdtmLUMA luma;
        const QList<TEmpresa> empresas = luma.LeEmpresas(pastaBase, usuario, senha);
        const QString &alias = pedido.alias;
        bool achou = false;
        for (const TEmpresa &e : empresas)
            if (e.Alias.trimmed() == alias) {
                escolhida = e;
                achou = true;
                break;
            }
        if (!achou)
            for (const TEmpresa &e : empresas)
                if (e.Alias.trimmed().compare(alias, Qt::CaseInsensitive) == 0) {
                    escolhida = e;
                    achou = true;
                    break;
                }
        if (!achou) {
            Erro(QStringLiteral("Empresa não encontrada no LUMA.CFG: ") + alias);
            return SemArquivo;
        }
    } catch (const ESpedErro &e) {
        Erro(e.mensagem().startsWith(QStringLiteral("001-")) ? e.mensagem()
                                                             : QStringLiteral("Houve um erro ao Conectar 1 :\r\n") + e.mensagem());
        return SemArquivo;
    }

    TOpcoesGeracao op = pedido.opcoes;
    op.PastaBase = pastaBase;
    op.PastaSaida = pedido.pastaSaida.isEmpty() ? cfg.PastaSaida() : pedido.pastaSaida;
    op.TelefoneSuporte = cfg.TelefoneSuporte();
    op.Erp = TdtmLUMA::ParametrosEmpresa(escolhida, usuario, senha);

    // Connect exactly as the company dialog does before anything runs.
    try {
        TdtmLUMA teste;
        teste.ConectaEmpresa(op.Erp);
        if (op.ApurarIcms)
            PreparaApuracao(teste, pedido, op);
    } catch (const ESpedErro &e) {
        Erro(QStringLiteral("Houve um erro ao Conectar 2 :\r\n") + e.mensagem());
        return SemArquivo;
    }

    RetornoTerminal retorno(pedido.log);
    TGeracaoSped run(op, retorno);
    // SIGINT/SIGTERM cancel the run; it then ends with 128 + the signal.
    Sinais::DefineAcao([&run](int) { run.Cancelar(); });
    if (Sinais::Recebido())
        run.Cancelar();
    const TResultadoGeracao r = run.Executa();
    Sinais::DefineAcao({});
    retorno.LimpaBarra();

    for (const auto &[mensagem, dica] : std::as_const(retorno.erros)) {
        Imprime(mensagem);
        if (!dica.isEmpty())
            Imprime(QStringLiteral("    ") + dica);
    }
    if (!r.gerado()) {
        std::cout << std::flush;
        if (r.situacao == TResultadoGeracao::Situacao::Cancelado && Sinais::Recebido())
            return 128 + Sinais::Recebido();
        return SemArquivo;
    }
    if (r.apuracao) {
        TConfiguracaoEmpresa(pedido.cnpj).GuardaApuracao(Periodo::Le(op.DataInicial), *r.apuracao);
        Imprime(QStringLiteral("Apuração do ICMS"));
        for (const QString &linha : r.apuracao->Resumo())
            Imprime(QStringLiteral("    ") + linha);
    }
    const int validado = validacao.pedida ? ValidaGerado(r.arquivo) : Ok;
    Imprime(QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(r.arquivo));
    Imprime(r.qtdErros == 0 ? QStringLiteral("Arquivo gerado com SUCESSO") : QStringLiteral("Arquivo gerado com ERRO"));
    std::cout << std::flush;
    return r.qtdErros == 0 && validado == Ok ? Ok : ComErros;
}
