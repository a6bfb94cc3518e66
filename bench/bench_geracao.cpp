// The whole generation on a synthetic ERP: documents per second and the time
// of each extraction routine and of the writing phase.
//   bench_geracao [--nfe N] [--nfce N] [--itens N] [--compras N] [--itens-compra N] [--transferencias N]
//                 [--ecfs N] [--cupons N] [--perfil A|B] [--ano AAAA] [--tcp] [--erp FILE]
// --tcp reads the ERP through the Firebird server on 127.0.0.1:3099
// (scripts/firebird-servidor start DIR). --erp reuses (or creates once) that
// ERP file instead of a new temporary one.
#include "ApoioBench.h"
#include "GeradorErp.h"
#include "generation/IRetornoGeracao.h"
#include "generation/TGeracaoSped.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

class RetornoCronometro : public IRetornoGeracao
{
public:
    QElapsedTimer relogio;
    QList<QPair<QString, qint64>> marcas; // top-level routine, ms since start
    int erros = 0;

    void AdicionarLinhaLog(const QString &m) override
    {
        static const QString prefixo = QStringLiteral("- entrou GravaREG_");
        if (m.startsWith(prefixo) && m.size() > prefixo.size() + 3) {
            const QString rotina = m.mid(9);
            static const QStringList principais{
                "GravaREG_0000", "GravaREG_0005", "GravaREG_0015", "GravaREG_0100", "GravaREG_C100_DIVERSOS",
                "GravaREG_C100_SAIDAS", "GravaREG_C100_COMPRA", "GravaREG_C100_TRANSFENTRA", "GravaREG_C400",
                "GravaREG_E100", "GravaREG_H005", "GravaREG_1601_NFE", "GravaREG_1601_NFSE", "GravaREG_1601_OUTROS",
                "GravaREG_1010"};
            if (principais.contains(rotina))
                marcas.append({rotina, relogio.elapsed()});
        }
    }
    void AdicionarErro(const QString &, const QString &) override { ++erros; }
    void MostraProgresso(const QString &texto, const QString &) override
    {
        if (!escrevendo && texto.startsWith(QStringLiteral("Gerando"))) {
            escrevendo = true;
            marcas.append({QStringLiteral("(writing)"), relogio.elapsed()});
        }
    }
    bool escrevendo = false;
    void MostraMensagem(Gravidade, const QString &texto) override
    {
        if (!texto.startsWith(QStringLiteral("Arquivo gerado")))
            std::fprintf(stderr, "%s\n", qPrintable(texto));
    }
    void ExecucaoIniciada() override {}
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption nfe("nfe", "NF-e", "N", "20000");
    const QCommandLineOption nfce("nfce", "NFC-e", "N", "30000");
    const QCommandLineOption itens("itens", "items per document", "N", "3");
    const QCommandLineOption compras("compras", "supplier invoices", "N", "0");
    const QCommandLineOption itensCompra("itens-compra", "items per supplier invoice", "N", "10");
    const QCommandLineOption transferencias("transferencias", "incoming transfers", "N", "0");
    const QCommandLineOption ano("ano", "year of the January generated", "AAAA", "2021");
    const QCommandLineOption ecfs("ecfs", "fiscal printers", "N", "0");
    const QCommandLineOption cupons("cupons", "fiscal coupons", "N", "0");
    const QCommandLineOption perfil("perfil", "file profile", "A|B", "A");
    const QCommandLineOption tcp("tcp", "through the server on 127.0.0.1:3099");
    const QCommandLineOption erp("erp", "ERP file to reuse", "FILE");
    p.addOptions({nfe, nfce, itens, compras, itensCompra, transferencias, ano, ecfs, cupons, perfil, tcp, erp});
    p.addHelpOption();
    p.process(app);

    TEscalaErp escala;
    escala.nfe = p.value(nfe).toInt();
    escala.nfce = p.value(nfce).toInt();
    escala.itensPorNota = p.value(itens).toInt();
    escala.transferencias = p.value(transferencias).toInt();
    escala.ano = p.value(ano).toInt();
    escala.compras = p.value(compras).toInt();
    escala.itensPorCompra = p.value(itensCompra).toInt();
    escala.ecfs = p.value(ecfs).toInt();
    escala.cupons = escala.ecfs > 0 ? p.value(cupons).toInt() : 0;

    QTemporaryDir dir;
    const QString arquivo = p.isSet(erp) ? QFileInfo(p.value(erp)).absoluteFilePath() : dir.filePath("ERP.FDB");
    if (!QFileInfo::exists(arquivo)) {
        QElapsedTimer t;
        t.start();
        const qint64 linhas = GeraErpSintetico(arquivo, escala);
        std::printf("synthetic ERP: %lld rows in %.1f s (%s)\n", static_cast<long long>(linhas), t.elapsed() / 1000.0,
                    qPrintable(arquivo));
    }

    TOpcoesGeracao op;
    op.DataInicial = QDate(escala.ano, 1, 1).toString("dd/MM/yyyy");
    op.DataFinal = QDate(escala.ano, 1, 31).toString("dd/MM/yyyy");
    op.PastaBase = dir.filePath("base");
    op.PastaSaida = dir.filePath("saida");
    op.Perfil = p.value(perfil).startsWith(u'B') ? u'B' : u'A';
    op.Erp.Banco = arquivo;
    op.Erp.Usuario = "SYSDBA";
    op.Erp.Senha = qEnvironmentVariable("ISC_PASSWORD", "masterkey");
    if (p.isSet(tcp)) {
        op.Erp.Servidor = "127.0.0.1";
        op.Erp.Porta = "3099";
    }

    RetornoCronometro retorno;
    retorno.relogio.start();
    const TResultadoGeracao r = ExecutaComoTrabalho(op, retorno);
    const qint64 total = retorno.relogio.elapsed();
    if (!r.gerado()) {
        std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
        return 1;
    }

    const int documentos = escala.nfe + escala.nfce;
    std::printf("access: %s\n", p.isSet(tcp) ? "TCP 127.0.0.1:3099" : "embedded");
    std::printf("documents: %d (%d NF-e, %d NFC-e, %d items each), error-list entries: %d\n", documentos,
                escala.nfe, escala.nfce, escala.itensPorNota, retorno.erros);
    if (escala.compras > 0)
        std::printf("purchases: %d invoices, %d items each\n", escala.compras, escala.itensPorCompra);
    if (escala.ecfs > 0)
        std::printf("fiscal printers: %d, coupons: %d, profile %c\n", escala.ecfs, escala.cupons,
                    char(op.Perfil.unicode()));
    std::printf("ERP statement executions: %lld\n", static_cast<long long>(r.execucoesErp));
    for (int i = 0; i < retorno.marcas.size(); ++i) {
        const qint64 fim = i + 1 < retorno.marcas.size() ? retorno.marcas.at(i + 1).second : total;
        const qint64 ms = fim - retorno.marcas.at(i).second;
        if (ms > 0 || i + 1 == retorno.marcas.size())
            std::printf("  %-28s %8lld ms\n", qPrintable(retorno.marcas.at(i).first), static_cast<long long>(ms));
    }
    std::printf("transfers: %d (%d items each); ERP statements executed: %lld\n", escala.transferencias,
                escala.itensPorTransferencia, static_cast<long long>(r.execucoesErp));
    std::printf("total: %lld ms, %.0f documents/s\n", static_cast<long long>(total), documentos * 1000.0 / qMax<qint64>(total, 1));
    std::printf("peak memory: %ld MiB\n", PicoMemoriaKb() / 1024);
    return 0;
}
