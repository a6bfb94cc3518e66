// Staging inserts per second through the project's insert path
// (TBancoTrabalho::Insere: statement prepared once per text, one transaction per run).
//   bench_insercao [rows]   (default 300000)
#include "staging/BancoTrabalho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 300000;
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.path());
    dtm.Conectar();

    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= linhas; ++i) {
        // A purchase item: the widest row a run stages in numbers.
        dtm.Insere(QStringLiteral("REG_C170"),
                   {{QStringLiteral("ID"), i},
                    {QStringLiteral("ID_PAI"), (i + 9) / 10},
                    {QStringLiteral("REG"), QStringLiteral("C170")},
                    {QStringLiteral("NUM_ITEM"), QString::number((i - 1) % 10 + 1)},
                    {QStringLiteral("COD_ITEM"), QString::number(1000 + i % 5000)},
                    {QStringLiteral("DESCR_COMPL"), QStringLiteral("PRODUTO DE TESTE")},
                    {QStringLiteral("QTD"), 12.5},
                    {QStringLiteral("UNID"), QStringLiteral("1")},
                    {QStringLiteral("VL_ITEM"), 123.45},
                    {QStringLiteral("VL_DESC"), 0.0},
                    {QStringLiteral("IND_MOV"), QStringLiteral("0")},
                    {QStringLiteral("CST_ICMS"), QStringLiteral("000")},
                    {QStringLiteral("CFOP"), QStringLiteral("1102")},
                    {QStringLiteral("VL_BC_ICMS"), 123.45},
                    {QStringLiteral("ALIQ_ICMS"), 17.0},
                    {QStringLiteral("VL_ICMS"), 20.99},
                    {QStringLiteral("VL_BC_ICMS_ST"), 0.0},
                    {QStringLiteral("ALIQ_ST"), 0.0},
                    {QStringLiteral("VL_ICMS_ST"), 0.0},
                    {QStringLiteral("IND_APUR"), QStringLiteral("0")},
                    {QStringLiteral("VL_IPI"), 0.0}});
    }
    const qint64 insercao = t.elapsed();
    dtm.Fechar();
    const qint64 total = t.elapsed();
    std::printf("rows: %d\n", linhas);
    std::printf("insert: %lld ms, %.0f rows/s\n", static_cast<long long>(insercao),
                linhas * 1000.0 / qMax<qint64>(insercao, 1));
    std::printf("insert + commit: %lld ms, %.0f rows/s\n", static_cast<long long>(total),
                linhas * 1000.0 / qMax<qint64>(total, 1));
    return 0;
}
