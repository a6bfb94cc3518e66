// The inventory (H005/H010) and the payment-institution totals (1601) on a
// synthetic ERP at two scales: the time of each and the ERP statements they
// execute, which must not grow with the inventory or the installments.
//   bench_inventario_1601 [--itens N] [--parcelas N]
#include "ApoioBench.h"
#include "ErpTeste.h"
#include "generation/IRetornoGeracao.h"
#include "generation/families/Abertura.h"
#include "generation/families/Bloco1.h"
#include "generation/families/Inventario.h"
#include "staging/BancoTrabalho.h"
#include "generation/TGeracaoSped.h"

#include "GeradorErp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

// A company, 30 suppliers (inventory owners and institutions), `itens`
// products inventoried on 31/12/2023 (every tenth held for a supplier, every
// fiftieth a service) and, in January 2024, `parcelas` paid installments of
// sales with an NF-e, an NFS-e or neither, through ten payment kinds.
void GeraErp(const QString &arquivo, int itens, int parcelas)
{
    ErpTeste::CriaBanco(arquivo, QStringLiteral("erp.sql"));
    const QString nome = QStringLiteral("bench-inventario");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
        db.setDatabaseName(arquivo);
        db.setUserName(ErpTeste::Usuario());
        db.setPassword(ErpTeste::Senha());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.transaction();
        Insercao(db, QStringLiteral("PARAMETR"), {"CODIGO", "RAZAO_SOCIAL", "CGC", "UF"})(
            {1, "LOJA SINTETICA", "24512873000141", "MT"});
        Insercao(db, QStringLiteral("PARAMETRO2"), {"CODIGO", "COD_MUNICIPIO"})({1, 5103403});
        Insercao(db, QStringLiteral("CIDADE"), {"CODIGO", "COD_CID_IBGE", "UF"})({1, 5103403, "MT"});
        Insercao fornecedor(db, QStringLiteral("ACADFORN"), {"CODIGO", "RAZAO_SOCIAL", "CGC", "ENDERECO", "COD_CIDADE"});
        for (int f = 1; f <= 30; ++f)
            fornecedor({f, QStringLiteral("FORNECEDOR %1").arg(f), "12345678000190", "RUA A", 1});
        Insercao moeda(db, QStringLiteral("TPMOEDAS"), {"CODIGO", "ADMIN_CARTAO", "TPMOEDA_NCFE"});
        const char *const tipos[] = {"01", "03", "04", "17", "18", "10", "03", "04", "17", "99"};
        for (int m = 1; m <= 10; ++m)
            moeda({m, m == 1 || m == 10 ? QVariant() : QVariant(20 + m), tipos[m - 1]});

        Insercao produto(db, QStringLiteral("ACADPROD"), {"CODIGO", "NOME", "UNIDADE", "TIPO_PRODUTO"});
        Insercao inventario(db, QStringLiteral("INVENTARIO"),
                            {"DATA", "COD_PRODUTO", "SALDO_INVENTARIO", "CUSTO_UNIT", "CUSTO_TOTAL", "IND_PROP",
                             "PARTICIPANTE"});
        const char *const unidades[] = {"UN", "KG", "CX", "LT", "PC"};
        for (int p = 1; p <= itens; ++p) {
            produto({p, QStringLiteral("PRODUTO %1").arg(p), unidades[p % 5], p % 50 == 0 ? "S" : "P"});
            const double saldo = 1 + p % 37;
            const double custo = 0.5 + (p % 997) / 10.0;
            const bool terceiro = p % 10 == 0;
            inventario({QDate(2023, 12, 31), p, saldo, custo, saldo * custo, terceiro ? "2" : "0",
                        terceiro ? QVariant(1 + p % 20) : QVariant()});
        }

        Insercao venda(db, QStringLiteral("VENDAS"), {"CODIGO", "LANCTO_CTARECEBER"});
        Insercao nota(db, QStringLiteral("NFE"), {"NNF", "MODELO", "SERIE", "TPOPR", "CODOPR"});
        Insercao servico(db, QStringLiteral("NFSE"), {"NFSE_CODOPR", "NFSE_TPOPR"});
        Insercao parcela(db, QStringLiteral("PARCRECE"),
                         {"LANCTO", "PARCELA", "CODIGO_VENDA", "VALOR", "MOEDA_PAGTO", "STATUS", "DT_PAGTO"});
        const int vendas = (parcelas + 1) / 2;
        for (int v = 1; v <= vendas; ++v) {
            venda({v, v});
            if (v % 3 == 0)
                nota({v, v % 2 ? "55" : "65", "1", "V", v});
            else if (v % 3 == 1)
                servico({v, "V"});
            for (int p = 1; p <= 2 && (v - 1) * 2 + p <= parcelas; ++p)
                parcela({v, p, v, 10.0 + (v * p) % 300, 1 + (v + p) % 10, "PAGA",
                         QDateTime(QDate(2024, 1, 1 + v % 31), QTime(8 + p, v % 60))});
        }
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption itens("itens", "inventoried products", "N", "30000");
    const QCommandLineOption parcelas("parcelas", "paid installments of the month", "N", "100000");
    p.addOptions({itens, parcelas});
    p.addHelpOption();
    p.process(app);

    QTemporaryDir dir;
    for (int divisor : {100, 1}) {
        const int nItens = qMax(1, p.value(itens).toInt() / divisor);
        const int nParcelas = qMax(1, p.value(parcelas).toInt() / divisor);
        const QString arquivo = dir.filePath(QStringLiteral("ERP%1.FDB").arg(divisor));
        QElapsedTimer t;
        t.start();
        GeraErp(arquivo, nItens, nParcelas);
        std::printf("synthetic ERP: %d inventory rows, %d paid installments, built in %.1f s\n", nItens, nParcelas,
                    t.elapsed() / 1000.0);

        TOpcoesGeracao op;
        op.DataInicial = QStringLiteral("01/01/2024");
        op.DataFinal = QStringLiteral("31/01/2024");
        op.Inventario = true;
        op.PastaBase = dir.filePath(QStringLiteral("base"));
        op.Erp.Banco = arquivo;
        op.Erp.Usuario = ErpTeste::Usuario();
        op.Erp.Senha = ErpTeste::Senha();
        RetornoMudo retorno;
        TGeracaoSped run(op, retorno);
        if (!run.Abertura().GravaREG_0000()) {
            std::fprintf(stderr, "period refused\n");
            return 1;
        }
        TContextoRun &ctx = run.Contexto();

        qint64 antes = ctx.ExecucoesErp();
        t.restart();
        run.Inventario().GravaREG_H005();
        std::printf("  GravaREG_H005:   %7lld ms, %lld ERP statements, %lld H010 rows\n",
                    static_cast<long long>(t.elapsed()), static_cast<long long>(ctx.ExecucoesErp() - antes),
                    static_cast<long long>(ctx.Staging().ContaLinhas(QStringLiteral("SELECT COUNT(*) FROM REG_H010"))));

        antes = ctx.ExecucoesErp();
        t.restart();
        run.Bloco1().GravaREG_1601_NFE();
        run.Bloco1().GravaREG_1601_NFSE();
        run.Bloco1().GravaREG_1601_OUTROS();
        std::printf("  GravaREG_1601_*: %7lld ms, %lld ERP statements, %lld 1601 rows, %d error-list entries\n",
                    static_cast<long long>(t.elapsed()), static_cast<long long>(ctx.ExecucoesErp() - antes),
                    static_cast<long long>(ctx.Staging().ContaLinhas(QStringLiteral("SELECT COUNT(*) FROM REG_1601"))),
                    retorno.erros);
        ctx.Libera();
    }
    return 0;
}
