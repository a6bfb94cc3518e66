// Block 1: receipts through payment institutions and intermediaries (1601),
// per institution, split into NF-e/NFC-e sales, NFS-e sales and the rest.
#include "generation/families/Bloco1.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "erp/LeitorErp.h"
#include "staging/BancoTrabalho.h"

#include <QDateTime>
#include <QSet>

namespace {

const QString kPagasNoPeriodo = QStringLiteral("WHERE (PR.STATUS='PAGA') AND (PR.DT_PAGTO>=:DTINI AND PR.DT_PAGTO<=:DTFIM)");

// The paid installments of the period, in order of the payment kind used.
const QString kSqlRecebimentos = QStringLiteral("SELECT\n"
                                                "PR.LANCTO,PR.VALOR,M.ADMIN_CARTAO,"
                                                "{M=TPMOEDAS.TPMOEDA_NCFE} AS TPMOEDA_NCFE,PR.MOEDA_PAGTO\n"
                                                "FROM PARCRECE PR\n"
                                                "LEFT JOIN TPMOEDAS M ON M.CODIGO=PR.MOEDA_PAGTO\n")
                                 + kPagasNoPeriodo + QStringLiteral("\nORDER BY PR.MOEDA_PAGTO,PR.LANCTO,PR.RDB$DB_KEY");

// The receivable entries of those installments whose sale has an NF-e (or
// NFC-e) of a sale, and an NFS-e of a sale: the sale is found through the
// installment's receivable entry.
const QString kSqlLanctosNfe = QStringLiteral("SELECT DISTINCT PR.LANCTO\n"
                                              "FROM PARCRECE PR\n"
                                              "INNER JOIN VENDAS V ON V.LANCTO_CTARECEBER=PR.LANCTO\n"
                                              "INNER JOIN NFE N ON (N.CODOPR=V.CODIGO AND N.TPOPR='V')\n")
                               + kPagasNoPeriodo;
const QString kSqlLanctosNfse = QStringLiteral("SELECT DISTINCT PR.LANCTO\n"
                                               "FROM PARCRECE PR\n"
                                               "INNER JOIN VENDAS V ON V.LANCTO_CTARECEBER=PR.LANCTO\n"
                                               "INNER JOIN NFSE N ON (N.NFSE_CODOPR=V.CODIGO AND N.NFSE_TPOPR='V')\n")
                                + kPagasNoPeriodo;

// Means of payment (codes of the NF-e table) whose receipts must name the
// institution they came through: a payment kind of these without one is
// reported. Any kind that names an institution counts.
bool Eletronico(const QString &tipo)
{
    static const QSet<QString> kEletronicos{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                            QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("13"),
                                            QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"),
                                            QStringLiteral("19")};
    return kEletronicos.contains(tipo);
}

} // namespace

void TBloco1::GravaREG_1601_NFE()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFE"));
    Grava1601(Total::Vendas, QStringLiteral("TOT_VS"));
}

void TBloco1::GravaREG_1601_NFSE()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFSE"));
    Grava1601(Total::Servicos, QStringLiteral("TOT_ISS"));
}

void TBloco1::GravaREG_1601_OUTROS()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_OUTROS"));
    Grava1601(Total::Outros, QStringLiteral("TOT_OUTROS"));
}

void TBloco1::CarregaRecebimentos()
{
    if (m_recebimentosLidos)
        return;
    TLeitorErp &erp = m_ctx.Erp();
    const TLeitorErp::Parametros periodo{{QStringLiteral(":DTINI"), QDateTime(m_ctx.Inicio(), QTime(0, 0))},
                                         {QStringLiteral(":DTFIM"), QDateTime(m_ctx.Fim(), QTime(23, 59, 59, 999))}};
    m_ctx.Cadastros().CarregaParticipantes(u'F', QStringLiteral("SELECT DISTINCT ADMIN_CARTAO FROM TPMOEDAS\n"
                                                                "WHERE ADMIN_CARTAO>0"));
    auto lanctos = [&erp, &periodo](const QString &sql) {
        QSet<qint64> r;
        TCursorErp c = erp.Abre(sql, periodo);
        while (c.Proximo())
            r.insert(c.Valor("LANCTO").toLongLong());
        return r;
    };
    const QSet<qint64> nfe = lanctos(kSqlLanctosNfe);
    const QSet<qint64> nfse = lanctos(kSqlLanctosNfse);

    m_ctx.IniciaEtapa(QStringLiteral("Recebimentos do período"),
                      m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*) FROM PARCRECE PR\n") + kPagasNoPeriodo, periodo));
    TCursorErp c = erp.Abre(kSqlRecebimentos, periodo);
    while (c.Proximo()) {
        m_ctx.AvancaEtapa();
        Recebimento r;
        const qint64 lancto = c.Nulo("LANCTO") ? -1 : c.Valor("LANCTO").toLongLong();
        r.total = nfe.contains(lancto) ? Total::Vendas : nfse.contains(lancto) ? Total::Servicos : Total::Outros;
        r.valor = c.Valor("VALOR").toDouble();
        r.comAdministradora = !c.Nulo("ADMIN_CARTAO") && c.Valor("ADMIN_CARTAO").toLongLong() > 0;
        r.administradora = c.Texto("ADMIN_CARTAO").trimmed();
        r.tipo = c.Texto("TPMOEDA_NCFE").left(2);
        r.moeda = c.Texto("MOEDA_PAGTO");
        m_recebimentos.append(std::move(r));
    }
    m_recebimentosLidos = true;
}

void TBloco1::Grava1601(Total total, const QString &coluna)
{
    // Layouts before 016 declare card sales in 1600 instead.
    if (m_ctx.VersaoLeiaute() <= 15)
        return;
    CarregaRecebimentos();

    TCadastros &cadastros = m_ctx.Cadastros();
    TBancoTrabalho &dtm = m_ctx.Staging();
    QHash<QString, double> somas;
    QStringList ordem; // participants in order of first use
    for (const Recebimento &r : std::as_const(m_recebimentos)) {
        if (r.total != total)
            continue;
        if (!r.comAdministradora) {
            if (Eletronico(r.tipo))
                m_ctx.AdicionarErro(
                    QStringLiteral("[ERRO 1601.02] Não foi encontrado o código do participante na operação"),
                    QStringLiteral("Entrar no cadastro de Moedas e adicionar o \"Participante\" na Moeda: \"")
                        + r.moeda + u'"');
            continue;
        }
        const QString codPart = QStringLiteral("F") + r.administradora;
        cadastros.Grava0150(codPart);
        auto it = somas.find(codPart);
        if (it == somas.end()) {
            ordem.append(codPart);
            it = somas.insert(codPart, 0.0);
            // The participant's row is created at its first receipt of the run.
            QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART_IP FROM REG_1601\n"
                                                           "WHERE COD_PART_IP=:COD_PART_IP"));
            existe.bindValue(QStringLiteral(":COD_PART_IP"), codPart);
            dtm.Executa(existe);
            const bool temLinha = TBancoTrabalho::Proximo(existe);
            existe.finish();
            if (!temLinha)
                dtm.Insere(QStringLiteral("REG_1601"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_1601"))},
                                                        {QStringLiteral("REG"), QStringLiteral("1601")},
                                                        {QStringLiteral("COD_PART_IP"), codPart},
                                                        {QStringLiteral("COD_PART_IT"), QString()},
                                                        {QStringLiteral("TOT_VS"), 0.0},
                                                        {QStringLiteral("TOT_ISS"), 0.0},
                                                        {QStringLiteral("TOT_OUTROS"), 0.0}});
        }
        *it += r.valor;
    }

    QSqlQuery &soma = dtm.Prepara(QStringLiteral("UPDATE REG_1601 SET\n") + coluna + u'=' + coluna
                                  + QStringLiteral("+:VALOR\nWHERE COD_PART_IP=:COD_PART_IP"));
    for (const QString &codPart : std::as_const(ordem)) {
        soma.bindValue(QStringLiteral(":VALOR"), somas.value(codPart));
        soma.bindValue(QStringLiteral(":COD_PART_IP"), codPart);
        dtm.Executa(soma);
    }
}
