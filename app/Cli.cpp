#include "app/Cli.h"

#include "app/CliConferencia.h"
#include "app/CliExecucao.h"
#include "app/CliLivros.h"
#include "app/Sinais.h"

#include "common/Dinheiro.h"
#include "common/ErroSped.h"
#include "app/Periodo.h"
#include "app/TConfiguracao.h"
#include "app/TConfiguracaoEmpresa.h"
#include "generation/TGeracaoSped.h"
#include "common/TSistemaArquivos.h"
#include "validation/TValidadorSped.h"
#include "erp/CadastroEmpresas.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QTranslator>


#include <iostream>

namespace {

// --paralelo N: a whole number from 0 to 256.
bool ParaleloValido(const QCommandLineParser &p, const QCommandLineOption &paralelo)
{
    if (!p.isSet(paralelo))
        return true;
    bool ok = false;
    const int n = p.value(paralelo).trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 256;
}

const char *const kUso =
    "Uso: gerador-sped --empresa ALIAS[,ALIAS...] | --todas [--inicio DD/MM/AAAA] [--fim DD/MM/AAAA]\n"
    "                  [--perfil A|B] [--substituto] [--industrial] [--inventario | --sem-inventario]\n"
    "                  [--medicamentos] [--sem-1600] [--base DIR] [--saida DIR] [--log] [--resumo]\n"
    "                  [--validar] [--paralelo N] [--xml PASTA] [--esperar SEGUNDOS]\n"
    "                  [--apurar-icms [--saldo-credor-anterior VALOR] [--vencimento-icms DIA]\n"
    "                   [--receita-icms CODIGO]]\n"
    "       gerador-sped --validar ARQUIVO [--anterior ARQUIVO_DO_MES_ANTERIOR]\n"
    "       gerador-sped --livros ARQUIVO [--saida DIR] [--numero-livro N]\n"
    "       gerador-sped --conferir-xml PASTA ARQUIVO\n"
    "\n"
    "Gera o SPED Fiscal (EFD ICMS/IPI) das empresas do LUMA.CFG. Sem argumentos abre a janela.\n"
    "\n"
    "  --empresa ALIAS     empresa do arquivo de configuração (coluna Alias); repita a opção ou\n"
    "                      separe por vírgulas para gerar várias empresas, uma após a outra\n"
    "  --todas             gera todas as empresas do LUMA.CFG\n"
    "                      (várias empresas: cada arquivo em SAIDA/ALIAS/ e uma tabela no fim)\n"
    "  --paralelo N        com várias empresas, gera até N ao mesmo tempo (padrão: 1; 0: uma por\n"
    "                      núcleo do processador); as linhas de cada empresa saem juntas quando ela termina\n"
    "  --inicio DATA       data inicial (padrão: primeiro dia do mês anterior)\n"
    "  --fim DATA          data final (padrão: último dia do mês da data inicial)\n"
    "  --perfil A|B        perfil do arquivo fiscal (padrão: A)\n"
    "  --substituto        remessa substituta (padrão: original)\n"
    "  --industrial        atividade industrial (padrão: outros)\n"
    "  --inventario        considerar o inventário físico (sempre em fevereiro)\n"
    "  --sem-inventario    não incluir o inventário, nem em fevereiro\n"
    "  --medicamentos      considerar os registros de medicamentos\n"
    "  --sem-1600          não gerar o registro 1600\n"
    "  --base DIR          pasta do LUMA.CFG e do DBSPED\n"
    "  --saida DIR         pasta do SPED.TXT e do SPED_.TXT\n"
    "  --log               mostra o log da geração na saída de erros\n"
    "  --resumo            mostra o resumo do arquivo gerado (registros, documentos, valores, tempo)\n"
    "  --validar [ARQUIVO] valida o arquivo gerado (junto com --empresa) ou, sozinho, o ARQUIVO dado\n"
    "  --anterior ARQUIVO  com --validar ARQUIVO: compara o contribuinte, o período e os saldos credores\n"
    "                      transportados (E110 e E210 por UF) com o arquivo do mês anterior; depois\n"
    "                      de uma geração ele é procurado na pasta de saída\n"
    "  --xml PASTA         confere o arquivo gerado com os XMLs de NF-e e NFC-e da PASTA (subpastas e ZIPs)\n"
    "  --conferir-xml PASTA ARQUIVO\n"
    "                      confere o ARQUIVO da EFD ICMS/IPI com os XMLs da PASTA, sem o ERP\n"
    "  --esperar SEGUNDOS  se outra geração usa a mesma pasta de saída ou a mesma empresa, espera\n"
    "                      até SEGUNDOS que ela termine (padrão: não espera; recusa com saída 2)\n"
    "  --livros ARQUIVO    grava em PDF os livros fiscais do arquivo da EFD ICMS/IPI (Registro de\n"
    "                      Saídas, de Entradas, de Apuração do ICMS, do IPI para o industrial e, com\n"
    "                      H010, de Inventário), sem o ERP; com --saida DIR, na pasta DIR (padrão: a\n"
    "                      pasta do arquivo); --numero-livro N: o número dos livros nos termos (1)\n"
    "  --apurar-icms       apura o ICMS (E110 e E116) pelos documentos do arquivo\n"
    "  --saldo-credor-anterior VALOR\n"
    "                      saldo credor do mês anterior: 1.234,56, 1234,56 ou 1234.56 (padrão:\n"
    "                      o saldo a transportar que este programa apurou para o mês anterior, ou 0)\n"
    "  --vencimento-icms DIA  dia de vencimento do ICMS no mês seguinte (guardado para a empresa)\n"
    "  --receita-icms CODIGO  código de receita estadual do ICMS (guardado para a empresa)\n"
    "\n"
    "Códigos de saída:\n"
    "  0    arquivo gerado sem erros\n"
    "  1    arquivo gerado com erros listados\n"
    "  2    nenhum arquivo gerado (falha, período recusado, pasta de saída ou empresa em uso por\n"
    "       outra geração)\n"
    "  64   uso inválido, ou sem tela para abrir a janela\n"
    "  130  interrompido por SIGINT (Ctrl+C): a geração em andamento é cancelada, nada é alterado\n"
    "  143  interrompido por SIGTERM, como o 130\n"
    "  --validar ARQUIVO: 0 sem erros; 1 com erros; 2 arquivo que não pode ser lido (um arquivo do\n"
    "       mês anterior que não pode ser lido é só uma advertência).\n"
    "  --conferir-xml: 0 tudo confere; 1 com achados; 2 arquivo ou pasta que não pode ser lido.\n"
    "  --livros ARQUIVO: 0 livros gravados; 2 arquivo ilegível, que não é da EFD ICMS/IPI, ou pasta\n"
    "       inválida.\n"
    "  Várias empresas: 0 todas sem erros; 1 todas geradas, alguma com erros; 2 alguma sem arquivo.\n"
    "Usuário e senha do Firebird: ISC_USER e ISC_PASSWORD, ou os valores configurados.\n"
    "Os arquivos de trabalho ficam em BASE/DBSPED/ALIAS-AAAAMMDD-HHMMSS.sped, com o log ao lado;\n"
    "ficam os 10 mais recentes de cada empresa, até 1024 MB (configurações dbsped/guardados e\n"
    "dbsped/maximo-mb); os de uma geração que não gravou o arquivo são apagados, o log fica.\n";

// What a usage error prints after its reason, instead of the whole usage.
const char *const kVejaAjuda = "Use gerador-sped --help para ver as opções.";

// QCommandLineParser's errors in Portuguese when Qt's catalogue is not
// installed; the same words as the catalogue's.
QString ErroDoInterpretador(const QString &texto)
{
    static const struct
    {
        const char *ingles;
        const char *portugues;
    } kTextos[] = {
        {"^Unknown option '(.*)'\\.$", "Opção desconhecida '%1'."},
        {"^Unknown options: (.*)\\.$", "Opções desconhecidas: %1."},
        {"^Missing value after '(.*)'\\.$", "Faltando valor após '%1'."},
        {"^Unexpected value after '(.*)'\\.$", "Valor inesperado após '%1'."},
    };
    for (const auto &t : kTextos) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(t.ingles)).match(texto);
        if (m.hasMatch())
            return QString::fromUtf8(t.portugues).arg(m.captured(1));
    }
    return texto;
}

// --esperar: whole seconds, from 0 to a day.
std::optional<int> SegundosDeEspera(const QString &texto)
{
    static const QRegularExpression numero(QStringLiteral("^\\d{1,5}$"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch() || t.toInt() > 86400)
        return std::nullopt;
    return t.toInt();
}

} // namespace

bool Cli::InstalaTraducoes()
{
    static QTranslator traducao;
    if (!traducao.isEmpty())
        return true;
    if (!traducao.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&traducao);
}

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
    const QCommandLineOption todas(QStringLiteral("todas"));
    const QCommandLineOption resumo(QStringLiteral("resumo"));
    const QCommandLineOption apurarIcms(QStringLiteral("apurar-icms"));
    const QCommandLineOption saldoAnterior(QStringLiteral("saldo-credor-anterior"), QString(), QStringLiteral("VALOR"));
    const QCommandLineOption vencimentoIcms(QStringLiteral("vencimento-icms"), QString(), QStringLiteral("DIA"));
    const QCommandLineOption receitaIcms(QStringLiteral("receita-icms"), QString(), QStringLiteral("CODIGO"));
    const QCommandLineOption paralelo(QStringLiteral("paralelo"), QString(), QStringLiteral("N"));
    const QCommandLineOption esperar(QStringLiteral("esperar"), QString(), QStringLiteral("SEGUNDOS"));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")});
    p.addOptions({empresa, inicio, fim, perfil, substituto, industrial, inventario, semInventario, medicamentos,
                  sem1600, base, saida, log, todas, resumo, apurarIcms, saldoAnterior, vencimentoIcms, receitaIcms, paralelo,
                  esperar, ajuda});

    if (!p.parse(argumentos)) {
        erro = ErroDoInterpretador(p.errorText());
        return UsoInvalido;
    }
    if (p.isSet(ajuda)) {
        pedido.ajuda = true;
        return Ok;
    }
    const QString valorPerfil = p.value(perfil).trimmed().toUpper();
    // Each alias once, in the order given; "A,B" and "--empresa A --empresa B" alike.
    QStringList aliases;
    bool aliasVazio = false;
    for (const QString &valor : p.values(empresa))
        for (const QString &parte : valor.split(u',')) {
            const QString a = parte.trimmed();
            if (a.isEmpty()) {
                aliasVazio = true;
                continue;
            }
            if (!aliases.contains(a, Qt::CaseInsensitive))
                aliases.append(a);
        }
    if (!p.positionalArguments().isEmpty())
        erro = QStringLiteral("Argumento inesperado: ") + p.positionalArguments().join(u' ');
    else if (p.isSet(todas) && p.isSet(empresa))
        erro = QStringLiteral("Use --empresa ou --todas, não os dois");
    else if (!p.isSet(todas) && (aliases.isEmpty() || aliasVazio))
        erro = QStringLiteral("Informe a empresa com --empresa ALIAS");
    else if (p.isSet(saldoAnterior) && (p.isSet(todas) || aliases.size() > 1))
        erro = QStringLiteral("--saldo-credor-anterior vale para uma empresa só; com várias empresas cada uma usa o "
                              "saldo que este programa apurou para ela no mês anterior");
    else if (p.isSet(inventario) && p.isSet(semInventario))
        erro = QStringLiteral("Use --inventario ou --sem-inventario, não os dois");
    else if (p.isSet(perfil) && valorPerfil != u"A" && valorPerfil != u"B")
        erro = QStringLiteral("Perfil inválido: ") + p.value(perfil);
    else if ((p.isSet(inicio) && p.value(inicio).trimmed().isEmpty()) || (p.isSet(fim) && p.value(fim).trimmed().isEmpty()))
        erro = QStringLiteral("Data vazia");
    else if ((p.isSet(base) && p.value(base).isEmpty()) || (p.isSet(saida) && p.value(saida).isEmpty()))
        erro = QStringLiteral("Pasta vazia");
    else if (!p.isSet(apurarIcms) && (p.isSet(saldoAnterior) || p.isSet(vencimentoIcms) || p.isSet(receitaIcms)))
        erro = QStringLiteral("--saldo-credor-anterior, --vencimento-icms e --receita-icms pedem --apurar-icms");
    else if (p.isSet(saldoAnterior) && !Dinheiro::LeCentavos(p.value(saldoAnterior)))
        erro = QStringLiteral("Saldo credor anterior inválido: %1 (%2)")
                   .arg(p.value(saldoAnterior), Dinheiro::MotivoRecusa(p.value(saldoAnterior)));
    else if (p.isSet(vencimentoIcms) && !(p.value(vencimentoIcms).trimmed().toInt() >= 1
                                          && p.value(vencimentoIcms).trimmed().toInt() <= 31))
        erro = QStringLiteral("Dia de vencimento do ICMS inválido: ") + p.value(vencimentoIcms);
    else if (!ParaleloValido(p, paralelo))
        erro = QStringLiteral("Número de empresas ao mesmo tempo inválido em --paralelo: ") + p.value(paralelo);
    else if (p.isSet(receitaIcms) && p.value(receitaIcms).trimmed().isEmpty())
        erro = QStringLiteral("Código de receita do ICMS vazio");
    else if (p.isSet(esperar) && !SegundosDeEspera(p.value(esperar)))
        erro = QStringLiteral("Tempo de espera inválido em --esperar: \"%1\"; use um número inteiro de segundos")
                   .arg(p.value(esperar).trimmed());
    // A date that is not a day of the calendar in the form DD/MM/AAAA is bad usage.
    for (const QCommandLineOption *opcao : {&inicio, &fim}) {
        if (!erro.isEmpty() || !p.isSet(*opcao))
            continue;
        if (!Periodo::Le(p.value(*opcao)).isValid())
            erro = QStringLiteral("Data inválida em --%1: \"%2\"; use uma data que exista, na forma DD/MM/AAAA")
                       .arg(opcao->names().constFirst(), p.value(*opcao).trimmed());
    }
    if (!erro.isEmpty())
        return UsoInvalido;

    // The period, checked as the window checks it.
    const QString textoInicio = p.isSet(inicio) ? p.value(inicio).trimmed() : Periodo::Formata(Periodo::InicioProposto(hoje));
    const QDate dataInicio = Periodo::Le(textoInicio);
    if (!Periodo::InicioValido(dataInicio)) {
        erro = QStringLiteral("DATA INVÁLIDA");
        return SemArquivo;
    }
    const QString textoFim = p.isSet(fim) ? p.value(fim).trimmed() : Periodo::Formata(Periodo::FimDoMes(dataInicio));
    const QDate dataFim = Periodo::Le(textoFim);
    if (!Periodo::FimValido(dataFim)) {
        erro = QStringLiteral("DATA INVÁLIDA");
        return SemArquivo;
    }

    pedido.aliases = aliases;
    pedido.alias = aliases.value(0);
    pedido.todas = p.isSet(todas);
    pedido.resumo = p.isSet(resumo);
    pedido.pastaBase = p.isSet(base) ? QDir(p.value(base)).absolutePath() : QString();
    pedido.pastaSaida = p.isSet(saida) ? QDir(p.value(saida)).absolutePath() : QString();
    pedido.log = p.isSet(log);
    if (p.isSet(paralelo)) {
        const int n = p.value(paralelo).trimmed().toInt();
        pedido.paralelo = n == 0 ? qMax(1, QThread::idealThreadCount()) : n;
    }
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
    op.EsperaSegundos = p.isSet(esperar) ? *SegundosDeEspera(p.value(esperar)) : 0;
    if (p.isSet(saldoAnterior))
        pedido.saldoCredorAnterior = Dinheiro::LeCentavos(p.value(saldoAnterior));
    if (p.isSet(vencimentoIcms))
        pedido.diaVencimentoIcms = p.value(vencimentoIcms).trimmed().toInt();
    if (p.isSet(receitaIcms))
        pedido.codigoReceitaIcms = p.value(receitaIcms).trimmed();
    return Ok;
}

bool Cli::ExtraiValidacao(QStringList &argumentos, PedidoValidacao &pedido, QString &erro)
{
    bool outros = false;
    bool anterior = false;
    for (qsizetype i = 1; i < argumentos.size();) {
        const QString a = argumentos.at(i);
        if (a == u"--anterior" || a == u"-anterior" || a.startsWith(QStringLiteral("--anterior="))) {
            anterior = true;
            argumentos.removeAt(i);
            if (a.contains(u'='))
                pedido.anterior = a.mid(11);
            else if (i < argumentos.size() && !argumentos.at(i).startsWith(u'-'))
                pedido.anterior = argumentos.takeAt(i);
            if (pedido.anterior.isEmpty()) {
                erro = QStringLiteral("Informe o arquivo do mês anterior: --anterior ARQUIVO");
                return false;
            }
            continue;
        }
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
    if (anterior && pedido.arquivo.isEmpty()) {
        erro = QStringLiteral("--anterior ARQUIVO só vale com --validar ARQUIVO (o arquivo a comparar com o do mês "
                              "anterior); depois de uma geração o arquivo do mês anterior é procurado na pasta de saída");
        return false;
    }
    return true;
}

int Cli::Valida(const QString &arquivo, const QString &anterior)
{
    TOpcoesValidacao opcoes;
    opcoes.anterior = anterior;
    const TResultadoValidacao r = TValidadorSped::ValidaArquivo(arquivo, opcoes);
    if (!r.lido) {
        Erro(r.falha);
        return SemArquivo;
    }
    return ImprimeValidacao(r);
}

int Cli::Executa(const QStringList &argumentosRecebidos, const QDate &hoje)
{
    QStringList argumentos = argumentosRecebidos;
    PedidoConferencia conferencia;
    {
        QString erroConferencia;
        if (!ExtraiConferencia(argumentos, conferencia, erroConferencia)) {
            Erro(erroConferencia);
            std::cerr << kUso;
            return UsoInvalido;
        }
        if (conferencia.Avulsa())
            return ConfereXml(conferencia.pasta, conferencia.arquivo);
    }
    PedidoValidacao validacao;
    {
        QString erroValidacao;
        if (!ExtraiValidacao(argumentos, validacao, erroValidacao)) {
            Erro(erroValidacao);
            Erro(QString::fromUtf8(kVejaAjuda));
            return UsoInvalido;
        }
        if (!validacao.arquivo.isEmpty())
            return Valida(validacao.arquivo, validacao.anterior);
    }
    {
        PedidoLivros livros;
        QString erroLivros;
        if (!ExtraiLivros(argumentos, livros, erroLivros)) {
            Erro(erroLivros);
            Erro(QString::fromUtf8(kVejaAjuda));
            return UsoInvalido;
        }
        if (livros.pedido)
            return Livros(livros);
    }

    Pedido pedido;
    QString erro;
    const int interpretado = Interpreta(argumentos, hoje, pedido, erro);
    if (interpretado == UsoInvalido) {
        Erro(erro);
        Erro(QString::fromUtf8(kVejaAjuda));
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
    pedido.pastaXml = conferencia.pasta;

    TConfiguracao cfg;
    Ambiente ambiente;
    ambiente.pastaBase = pedido.pastaBase.isEmpty() ? cfg.PastaBase() : pedido.pastaBase;
    ambiente.pastaSaida = pedido.pastaSaida.isEmpty() ? cfg.PastaSaida() : pedido.pastaSaida;
    ambiente.usuario = cfg.Usuario();
    ambiente.senha = Senha();
    ambiente.telefoneSuporte = cfg.TelefoneSuporte();
    ambiente.stagingsGuardados = cfg.StagingsGuardados();
    ambiente.stagingsMaximoMb = cfg.StagingsMaximoMb();

    QList<TEmpresa> empresas;
    try {
        TCadastroEmpresas luma;
        empresas = luma.LeEmpresas(ambiente.pastaBase, ambiente.usuario, ambiente.senha);
    } catch (const ESpedErro &e) {
        Erro(e.mensagem().startsWith(QStringLiteral("001-")) ? e.mensagem()
                                                             : QStringLiteral("Houve um erro ao Conectar 1 :\r\n") + e.mensagem());
        return SemArquivo;
    }
    // An alias as written in LUMA.CFG first, then without regard to case.
    const auto procura = [&empresas](const QString &alias) -> const TEmpresa * {
        for (const TEmpresa &e : empresas)
            if (e.Alias.trimmed() == alias)
                return &e;
        for (const TEmpresa &e : empresas)
            if (e.Alias.trimmed().compare(alias, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    };

    if (!VariasEmpresas(pedido)) {
        const TEmpresa *escolhida = procura(pedido.alias);
        if (!escolhida) {
            Erro(QStringLiteral("Empresa não encontrada no LUMA.CFG: ") + pedido.alias);
            return SemArquivo;
        }
        return GeraEmpresa(pedido, *escolhida, ambiente, ambiente.pastaSaida, validacao.pedida, pedido.resumo).codigo;
    }

    QList<const TEmpresa *> alvos;
    QStringList pedidos;
    if (pedido.todas) {
        for (const TEmpresa &e : std::as_const(empresas)) {
            alvos.append(&e);
            pedidos.append(e.Alias.trimmed());
        }
        if (alvos.isEmpty()) {
            Erro(QStringLiteral("Nenhuma empresa no LUMA.CFG"));
            return SemArquivo;
        }
    } else {
        for (const QString &alias : std::as_const(pedido.aliases)) {
            alvos.append(procura(alias));
            pedidos.append(alias);
        }
    }

    // Each company's folder, decided before any run: two aliases that give
    // the same folder name do not share it.
    QStringList pastas;
    for (qsizetype i = 0; i < alvos.size(); ++i) {
        if (!alvos.at(i)) {
            pastas.append(QString());
            continue;
        }
        QString pasta = PastaDaEmpresa(alvos.at(i)->Alias.trimmed());
        for (int n = 2; pastas.contains(pasta, Qt::CaseInsensitive); ++n)
            pasta = PastaDaEmpresa(alvos.at(i)->Alias.trimmed()) + QStringLiteral("_%1").arg(n);
        pastas.append(pasta);
    }
    // One company: its header, then its run's lines as they come.
    const auto gera = [&](qsizetype i) {
        Imprime(QStringLiteral("== Empresa ") + pedidos.at(i));
        std::cout << std::flush;
        if (!alvos.at(i)) {
            Erro(QStringLiteral("Empresa não encontrada no LUMA.CFG: ") + pedidos.at(i));
            ResultadoEmpresa r;
            r.alias = pedidos.at(i);
            r.desfecho = QStringLiteral("Empresa não encontrada");
            return r;
        }
        return GeraEmpresa(pedido, *alvos.at(i), ambiente, QDir(ambiente.pastaSaida).filePath(pastas.at(i)),
                           validacao.pedida, true);
    };
    const QList<std::optional<ResultadoEmpresa>> feitos =
        pedido.paralelo > 1 ? GeraAoMesmoTempo(alvos.size(), pedido.paralelo, gera) : GeraEmSequencia(alvos.size(), gera);
    // Companies a signal kept from running are listed too.
    QList<ResultadoEmpresa> resultados;
    for (qsizetype i = 0; i < feitos.size(); ++i) {
        if (feitos.at(i)) {
            resultados.append(*feitos.at(i));
            continue;
        }
        ResultadoEmpresa r;
        r.alias = pedidos.at(i);
        r.desfecho = QStringLiteral("Não gerada");
        resultados.append(r);
    }
    const int sinal = Sinais::Recebido();
    ImprimeTabela(resultados);
    if (sinal)
        return 128 + sinal;
    return SaidaDasEmpresas(resultados);
}

bool Cli::VariasEmpresas(const Pedido &pedido)
{
    return pedido.todas || pedido.aliases.size() > 1;
}

QString Cli::PastaDaEmpresa(const QString &alias)
{
    return TSistemaArquivos::NomeSeguro(alias);
}
