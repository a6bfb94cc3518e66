// The fiscal books (PDF) of a synthetic month at two scales: time and peak
// memory of the books alone, each scale in a process of its own (the
// generation of the month runs first, in this process).
//   bench_livros [--escalas 10000,50000] [--compras N] [--inventario] [--guardar DIR]
//   bench_livros --arquivo SPED.TXT --saida DIR   (one measurement: the child)
// Memory must not grow with the documents: the two peaks are printed side by side.
#include "ApoioBench.h"
#include "GeradorErp.h"
#include "TGeracaoSped.h"
#include "TLivrosFiscais.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int Mede(const QString &arquivo, const QString &saida)
{
    const long antes = PicoMemoriaKb();
    QElapsedTimer t;
    t.start();
    const TResultadoLivros r = LivrosFiscais::Gera(arquivo, saida);
    const qint64 ms = t.elapsed();
    if (!r.Ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.erro));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString &a : r.arquivos)
        bytes += QFileInfo(a).size();
    std::printf("books: %lld ms, %lld PDFs, %lld KiB of PDF; peak memory %ld KiB (%ld KiB at start)\n",
                static_cast<long long>(ms), static_cast<long long>(r.arquivos.size()),
                static_cast<long long>(bytes / 1024), PicoMemoriaKb(), antes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption escalas("escalas", "documents per month (NF-e 40%, NFC-e 60%)", "N,N", "10000,50000");
    const QCommandLineOption compras("compras", "supplier invoices", "N", "2000");
    const QCommandLineOption arquivo("arquivo", "measure the books of this file only", "FILE");
    const QCommandLineOption saida("saida", "folder of the PDFs", "DIR");
    const QCommandLineOption guardar("guardar", "keep the generated files and PDFs here", "DIR");
    p.addOptions({escalas, compras, arquivo, saida, guardar});
    p.addHelpOption();
    p.process(app);

    if (p.isSet(arquivo))
        return Mede(p.value(arquivo), p.value(saida));

    QTemporaryDir dir;
    const QString base = p.isSet(guardar) ? QDir(p.value(guardar)).absolutePath() : dir.path();
    for (const QString &e : p.value(escalas).split(u',')) {
        const int docs = e.toInt();
        TEscalaErp escala;
        escala.nfe = docs * 2 / 5;
        escala.nfce = docs - escala.nfe;
        escala.compras = p.value(compras).toInt();
        const QString pasta = QDir(base).filePath(QStringLiteral("livros-%1").arg(docs));
        QDir().mkpath(pasta);
        const QString erp = QDir(pasta).filePath(QStringLiteral("ERP.FDB"));
        if (!QFileInfo::exists(erp))
            GeraErpSintetico(erp, escala);
        TOpcoesGeracao op;
        op.DataInicial = QDate(escala.ano, 1, 1).toString("dd/MM/yyyy");
        op.DataFinal = QDate(escala.ano, 1, 31).toString("dd/MM/yyyy");
        op.PastaBase = QDir(pasta).filePath("base");
        op.PastaSaida = QDir(pasta).filePath("saida");
        op.Erp.Banco = erp;
        op.Erp.Usuario = "SYSDBA";
        op.Erp.Senha = qEnvironmentVariable("ISC_PASSWORD", "masterkey");
        RetornoMudo retorno;
        TGeracaoSped run(op, retorno);
        const TResultadoGeracao r = run.Executa();
        if (!r.gerado()) {
            std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
            return 1;
        }
        std::printf("%d documents (%d NF-e, %d NFC-e, %d purchases): file of %lld KiB\n", docs, escala.nfe, escala.nfce,
                    escala.compras, static_cast<long long>(QFileInfo(r.arquivo).size() / 1024));
        std::fflush(stdout);
        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedChannels);
        filho.start(QCoreApplication::applicationFilePath(),
                    {"--arquivo", r.arquivo, "--saida", QDir(pasta).filePath(QStringLiteral("livros"))});
        if (!filho.waitForFinished(-1) || filho.exitCode() != 0)
            return 1;
    }
    return 0;
}
