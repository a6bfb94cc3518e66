// Card totals per administrator (register 1600), accumulated sale by sale.
#include "TGeracaoSped.h"
#include "TdtmLUMA.h"
#include "TdtmSPED.h"

// Adds the card installments of one sale to the running credit and debit totals in REG_1600, which
// holds one row per administrator. The installments are copied from the ERP into a list first;
// then each card installment registers its participant through Grava0150 and inserts or updates
// the administrator's row. Amounts are added to what is already there, so this must run once per
// sale: a second call for the same sale would count it twice.
void TGeracaoSped::GravaREG_1600(int venda)
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1600"));
    if (!m_opcoes.Cb1600 || VersaoLeiaute() > 15)
        return;

    TdtmLUMA &erp = dtmLUMA();
    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &q = erp.Consulta(QStringLiteral("SELECT\n"
                                               "PR.VALOR,\n"
                                               "M.ADMIN_CARTAO,M.TPMOEDA_SPED\n"
                                               "FROM PARCRECE PR\n"
                                               "INNER JOIN VENDAS V ON V.LANCTO_CTARECEBER=PR.LANCTO\n"
                                               "LEFT JOIN TPMOEDAS M ON M.CODIGO=PR.MOEDA_APAGAR\n"
                                               "WHERE V.CODIGO=:CODIG"));
    q.bindValue(QStringLiteral(":CODIG"), venda);
    erp.Executa(q);
    // Read the installments first: the registrations below use the ERP too.
    struct Parcela
    {
        double valor;
        QString administradora;
        QString tipo;
    };
    QList<Parcela> parcelas;
    while (q.next())
        parcelas.append({q.value(0).toDouble(), q.value(1).isNull() ? QString() : q.value(1).toString().trimmed(),
                         q.value(2).toString().trimmed().toUpper()});
    q.finish();

    for (const Parcela &p : std::as_const(parcelas)) {
        // Other payment kinds are passed over without an error. That includes an installment whose
        // kind is null or has no row in TPMOEDAS, which the LEFT JOIN returns as an empty text.
        if (p.tipo != u"CC" && p.tipo != u"CD")
            continue;
        // A card installment whose payment kind names no administrator has no
        // participant to be declared under: it is reported and left out.
        if (p.administradora.toLongLong() <= 0) {
            AdicionarErro(QStringLiteral("[ERRO 1600.01] Parcela de cartão sem administradora (Venda= %1)").arg(venda),
                          QStringLiteral("Entrar no cadastro de Moedas e informar a administradora do cartão na "
                                         "forma de pagamento da venda:\"%1\"")
                              .arg(venda));
            continue;
        }
        // The administrator code gets the prefix F, so 7 becomes F7. The same text registers the
        // participant and keys the REG_1600 row.
        const QString codPart = QStringLiteral("F") + p.administradora;
        Grava0150(codPart);
        const double credito = p.tipo == u"CC" ? p.valor : 0.0;
        const double debito = p.tipo == u"CD" ? p.valor : 0.0;

        QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART FROM REG_1600\nWHERE COD_PART=:COD_PAR"));
        existe.bindValue(QStringLiteral(":COD_PAR"), codPart);
        dtm.Executa(existe);
        // The answer is kept before finish() drops the result, and the lookup is closed before the
        // same table is written.
        const bool temLinha = existe.next();
        existe.finish();
        if (temLinha) {
            QSqlQuery &soma = dtm.Prepara(QStringLiteral("UPDATE REG_1600 SET\n"
                                                         "TOT_CREDITO=TOT_CREDITO+:TOT_CREDIT,\n"
                                                         "TOT_DEBITO=TOT_DEBITO+:TOT_DEBIT\n"
                                                         "WHERE COD_PART=:COD_PAR"));
            soma.bindValue(QStringLiteral(":TOT_CREDIT"), credito);
            soma.bindValue(QStringLiteral(":TOT_DEBIT"), debito);
            soma.bindValue(QStringLiteral(":COD_PAR"), codPart);
            dtm.Executa(soma);
        } else {
            // With F7 not yet present, a CC installment of 100.00 inserts 100 and 0; a CD one of
            // 50.00 then takes the UPDATE branch and leaves 100 and 50.
            iIDTEMP = dtm.ProximoID(QStringLiteral("REG_1600"));
            dtm.Insere(QStringLiteral("REG_1600"), {{QStringLiteral("ID"), iIDTEMP},
                                                    {QStringLiteral("REG"), QStringLiteral("1600")},
                                                    {QStringLiteral("COD_PART"), codPart},
                                                    {QStringLiteral("TOT_CREDITO"), credito},
                                                    {QStringLiteral("TOT_DEBITO"), debito}});
        }
    }
}
