// Pre-validation against generation on the same synthetic month: generates
// SPED.TXT from a synthetic ERP (50,000 documents by default), then validates
// it, and prints both times and their ratio.
//   bench_validacao [--nfe N] [--nfce N] [--itens N] [--ano AAAA] [--erp FILE] [--guardar FILE]
// --guardar keeps a copy of the generated file (to measure `gerador-sped
// --validar FILE` on its own, e.g. its peak memory under /usr/bin/time -v).
#include "ApoioBench.h"
#include "GeradorErp.h"
#include "generation/IRetornoGeracao.h"
#include "generation/TGeracaoSped.h"
#include "validation/TValidadorSped.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption nfe("nfe", "NF-e", "N", "20000");
    const QCommandLineOption nfce("nfce", "NFC-e", "N", "30000");
    const QCommandLineOption itens("itens", "items per document", "N", "3");
    const QCommandLineOption ano("ano", "year of the January generated", "AAAA", "2021");
    const QCommandLineOption erp("erp", "ERP file to reuse", "FILE");
    const QCommandLineOption guardar("guardar", "copy of the generated file", "FILE");
    p.addOptions({nfe, nfce, itens, ano, erp, guardar});
    p.addHelpOption();
    p.process(app);

    TEscalaErp escala;
    escala.nfe = p.value(nfe).toInt();
    escala.nfce = p.value(nfce).toInt();
    escala.itensPorNota = p.value(itens).toInt();
    escala.ano = p.value(ano).toInt();

    QTemporaryDir dir;
    const QString arquivo = p.isSet(erp) ? QFileInfo(p.value(erp)).absoluteFilePath() : dir.filePath("ERP.FDB");
    if (!QFileInfo::exists(arquivo))
        GeraErpSintetico(arquivo, escala);

    TOpcoesGeracao op;
    op.DataInicial = QDate(escala.ano, 1, 1).toString("dd/MM/yyyy");
    op.DataFinal = QDate(escala.ano, 1, 31).toString("dd/MM/yyyy");
    op.PastaBase = dir.filePath("base");
    op.PastaSaida = dir.filePath("saida");
    op.Erp.Banco = arquivo;
    op.Erp.Usuario = "SYSDBA";
    op.Erp.Senha = qEnvironmentVariable("ISC_PASSWORD", "masterkey");

    RetornoMudo retorno;
    QElapsedTimer t;
    t.start();
    const TResultadoGeracao r = ExecutaComoTrabalho(op, retorno);
    const qint64 geracao = t.elapsed();
    if (!r.gerado()) {
        std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
        return 1;
    }
    const long memoriaGeracao = PicoMemoriaKb();

    t.restart();
    const TResultadoValidacao v = TValidadorSped::ValidaArquivo(r.arquivo);
    const qint64 validacao = t.elapsed();

    QMap<QString, int> porRegra;
    for (const TOcorrencia &o : v.ocorrencias)
        ++porRegra[o.regra];

    std::printf("documents: %d (%d NF-e, %d NFC-e, %d items each), file: %lld lines, %lld bytes\n",
                escala.nfe + escala.nfce, escala.nfe, escala.nfce, escala.itensPorNota,
                static_cast<long long>(v.qtdLinhas), static_cast<long long>(QFileInfo(r.arquivo).size()));
    std::printf("generation: %lld ms\n", static_cast<long long>(geracao));
    std::printf("validation: %lld ms (%s)\n", static_cast<long long>(validacao), qPrintable(v.Resumo()));
    for (auto it = porRegra.cbegin(); it != porRegra.cend(); ++it)
        std::printf("  %-8s %d\n", qPrintable(it.key()), it.value());
    std::printf("ratio validation / generation: %.3f\n", double(validacao) / double(qMax<qint64>(geracao, 1)));
    std::printf("peak memory: %ld MiB after generation, %ld MiB after validation\n", memoriaGeracao / 1024,
                PicoMemoriaKb() / 1024);
    if (p.isSet(guardar)) {
        QFile::remove(p.value(guardar));
        QFile::copy(r.arquivo, p.value(guardar));
    }
    return 0;
}
