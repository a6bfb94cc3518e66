// The fiscal books (PDF) of a synthetic month at two scales: time and peak
// memory of the books alone. Each generation and each measurement runs in a
// child process of its own: a child's ru_maxrss starts from its parent's
// resident size at the fork, so the parent stays small and generates nothing.
//   bench_livros [--escalas 10000,50000] [--compras N] [--guardar DIR]
//   bench_livros --arquivo SPED.TXT --saida DIR   (one measurement)
//   bench_livros --gerar N --pasta DIR            (one month: DIR/saida/SPED.TXT)
// Memory must not grow with the documents: the peaks are printed side by side,
// and beside the books' time the generation's of the same month.
#include "ApoioBench.h"
#include "GeradorErp.h"
#include "generation/TGeracaoSped.h"
#include "livros/TLivrosFiscais.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The high-water mark of this process's own memory (reset by exec, unlike ru_maxrss).
long VmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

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
    const long depois = PicoMemoriaKb();
    std::printf("books: %lld ms, %lld PDFs, %lld KiB of PDF; peak memory (ru_maxrss) %ld KiB, %ld KiB before the "
                "books; VmHWM %ld KiB\n",
                static_cast<long long>(ms), static_cast<long long>(r.arquivos.size()),
                static_cast<long long>(bytes / 1024), depois, antes, VmHwmKb());
    std::fflush(stdout);
    return 0;
}

int Gera(int docs, int compras, const QString &pasta)
{
    TEscalaErp escala;
    escala.nfe = docs * 2 / 5;
    escala.nfce = docs - escala.nfe;
    escala.compras = compras;
    QDir().mkpath(pasta);
    const QString erp = QDir(pasta).filePath(QStringLiteral("ERP.FDB"));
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
    QElapsedTimer t;
    t.start();
    const TResultadoGeracao r = ExecutaComoTrabalho(op, retorno);
    const qint64 ms = t.elapsed();
    if (!r.gerado()) {
        std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
        return 1;
    }
    std::printf("generated %d documents (%d NF-e, %d NFC-e, %d purchases); generation: %lld ms\n", docs, escala.nfe,
                escala.nfce, compras, static_cast<long long>(ms));
    // Kept beside the file, for the books' ratio when the month is measured again.
    // A time that did not reach the disk is said, not left for a wrong ratio later.
    const QByteArray texto = QByteArray::number(ms);
    QSaveFile tempo(QDir(pasta).filePath(QStringLiteral("geracao.ms")));
    if (!tempo.open(QIODevice::WriteOnly) || tempo.write(texto) != texto.size() || !tempo.commit())
        std::fprintf(stderr, "generation time not kept: %s\n", qPrintable(tempo.errorString()));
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
    const QCommandLineOption gerar("gerar", "generate a month of N documents", "N");
    const QCommandLineOption pastaGerar("pasta", "folder of the month generated", "DIR");
    p.addOptions({escalas, compras, arquivo, saida, guardar, gerar, pastaGerar});
    p.addHelpOption();
    p.process(app);

    if (p.isSet(arquivo))
        return Mede(p.value(arquivo), p.value(saida));

    const auto filho = [](const QStringList &argumentos) {
        QProcess f;
        f.setProcessChannelMode(QProcess::ForwardedChannels);
        f.start(QCoreApplication::applicationFilePath(), argumentos);
        return f.waitForFinished(-1) && f.exitStatus() == QProcess::NormalExit && f.exitCode() == 0;
    };
    if (p.isSet(gerar))
        return Gera(p.value(gerar).toInt(), p.value(compras).toInt(), p.value(pastaGerar));

    QTemporaryDir dir;
    const QString base = p.isSet(guardar) ? QDir(p.value(guardar)).absolutePath() : dir.path();
    std::printf("parent: peak memory %ld KiB\n", PicoMemoriaKb());
    for (const QString &e : p.value(escalas).split(u',')) {
        const QString pasta = QDir(base).filePath(QStringLiteral("livros-%1").arg(e));
        const QString sped = QDir(pasta).filePath(QStringLiteral("saida/SPED.TXT"));
        if (!QFileInfo::exists(sped)
            && !filho({"--gerar", e, "--compras", p.value(compras), "--pasta", pasta}))
            return 1;
        std::printf("%s documents: file of %lld KiB\n", qPrintable(e),
                    static_cast<long long>(QFileInfo(sped).size() / 1024));
        std::fflush(stdout);
        if (!filho({"--arquivo", sped, "--saida", QDir(pasta).filePath(QStringLiteral("livros"))}))
            return 1;
        QFile tempo(QDir(pasta).filePath(QStringLiteral("geracao.ms")));
        if (tempo.open(QIODevice::ReadOnly))
            std::printf("%s documents: the generation of the same month took %s ms (the books' goal: at most 1.5 times)\n",
                        qPrintable(e), tempo.readAll().constData());
        std::fflush(stdout);
    }
    return 0;
}
