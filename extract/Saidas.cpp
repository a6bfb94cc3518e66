// Outgoing NF-e and NFC-e: C100 rows with their participants, payment
// indicator, card totals and C190 rows.
#include "TGeracaoSped.h"
#include "TStr.h"
#include "TdtmLUMA.h"
#include "TdtmSPED.h"

#include <QDateTime>

namespace {

// Complements kSqlSaidas: statuses 100 and 150 are left to that query, so no document is staged by
// both. A NULL status fails these comparisons and is not selected. The columns are read by
// position in GravaREG_C100_DIVERSOS.
const QString kSqlDiversos = QStringLiteral("SELECT\n"
                                            "MODELO,NNF,CSTAT,SERIE,CHNFE\n"
                                            "FROM NFE\n"
                                            "WHERE (DEMI>=:DTINI AND DEMI<=:DTFIM)\n"
                                            "AND (CSTAT <> 100 AND CSTAT <> 150)\n"
                                            "ORDER BY NNF,MODELO,SERIE");

// GravaREG_C100_SAIDAS reads these columns by position, from MODELO at 0 to VCOFINS at 22, so a
// new column belongs at the end. Approved documents with another TPOPR are selected by neither
// this query nor kSqlDiversos.
const QString kSqlSaidas = QStringLiteral("SELECT\n"
                                          "MODELO,NNF,SERIE,CSTAT,DEST,CHNFE,DEMI,VFRETE,\n"
                                          "VNF,VDESC,VPROD,MODFRETE,VSEG,CODOPR,\n"
                                          "VOUTRO,VBCST,VST,TPOPR,VIPI,VICMS,VBC,VPIS,VCOFINS\n"
                                          "FROM NFE\n"
                                          "WHERE (DEMI>=:DTINI AND DEMI<=:DTFIM)\n"
                                          "AND ((CSTAT=100) OR (CSTAT=150))\n"
                                          "AND (TPOPR='V' OR  TPOPR='DC' OR TPOPR='TS')\n"
                                          "ORDER BY NNF,SERIE,MODELO");

// Gives one row per instalment. A sale without a receivable gives none, and its payment indicator
// keeps the initial value for sales.
const QString kSqlParcelas = QStringLiteral("SELECT\n"
                                            "PR.DT_VENCTO\n"
                                            "FROM PARCRECE PR\n"
                                            "INNER JOIN VENDAS V ON V.LANCTO_CTARECEBER=PR.LANCTO\n"
                                            "WHERE V.CODIGO=:CODIG");

// Makes one row per combination of CST, CFOP and rate. VL_OPR adds freight, insurance, ST tax and
// IPI to the products and takes off the discount: 100 + 10 + 0 + 0 + 5 - 15 gives 100. Each term
// has its own COALESCE because one NULL would make the whole sum of that item NULL, and SUM would
// then skip it.
const QString kSqlC190 = QStringLiteral(
    "SELECT\n"
    "ICMS_CST AS CST_ICMS,PROD_CFOP AS CFOP,ICMS_PICMS AS ALIQ_ICMS,\n"
    "SUM(COALESCE(PROD_VPROD,0)+COALESCE(PROD_VFRETE,0)+COALESCE(PROD_VSEG,0)+COALESCE(ICMS_VICMSST,0)"
    "+COALESCE(IPI_VIPI,0)-COALESCE(PROD_VDESC,0)) AS VL_OPR,\n"
    "SUM(COALESCE(ICMS_VBC,0)) AS VL_BC_ICMS,\n"
    "SUM(COALESCE(ICMS_VICMS,0)) AS VL_ICMS,\n"
    "SUM(COALESCE(ICMS_VBCST,0)) AS VL_BC_ICMS_ST,\n"
    "SUM(COALESCE(ICMS_VICMSST,0)) AS VL_ICMS_ST,\n"
    "SUM(COALESCE(IPI_VIPI,0)) AS VL_IPI\n"
    "FROM NFE_ITEM\n"
    "WHERE NNF=:NNF\n"
    "AND MODELO=:MODELO\n"
    "AND SERIE=:SERIE\n"
    "GROUP BY ICMS_CST,PROD_CFOP,ICMS_PICMS");

// The situation code of an NF-e status that is not an approval.
QString SituacaoDoStatus(int cstat)
{
    // The three groups are, in order, the cancelled, denied and voided documents.
    switch (cstat) {
    case 101: case 151: case 218: case 420:
        return QStringLiteral("02");
    case 110: case 205: case 301: case 302:
        return QStringLiteral("04");
    case 102: case 206: case 256: case 563:
        return QStringLiteral("05");
    // "99" is a signal to GravaREG_C100_DIVERSOS, which warns and skips the document, so it does
    // not reach the staging table. A NULL status arrives as 0 and ends here too.
    default:
        return QStringLiteral("99");
    }
}

QString Texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Binds both ends of the period, inclusive, to a query that has :DTINI and :DTFIM, and must be
// called before that query is executed. The end is 23:59:59 because DEMI is compared with its
// time: a document issued at 14:30 on the last day would be missed if the limit were midnight.
void TGeracaoSped::PeriodoComoDataHora(QSqlQuery &q)
{
    q.bindValue(QStringLiteral(":DTINI"), QDateTime(LeData(m_opcoes.DataInicial), QTime(0, 0, 0)));
    q.bindValue(QStringLiteral(":DTFIM"), QDateTime(LeData(m_opcoes.DataFinal), QTime(23, 59, 59)));
}

// Stages the period's documents that were not approved. Each one becomes a lone C100 row without
// participant, amounts or C190 children.
void TGeracaoSped::GravaREG_C100_DIVERSOS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_DIVERSOS"));
    TdtmLUMA &erp = dtmLUMA();
    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &q = erp.Consulta(kSqlDiversos);
    PeriodoComoDataHora(q);
    erp.Executa(q);
    while (q.next()) {
        // Assigned afresh for each document, which also clears whatever the previous one appended.
        Reg = QStringLiteral("C100-1");
        MostraProgresso(QStringLiteral("L"));
        const QString codMod = Texto(q.value(0));
        const QString numDoc = Texto(q.value(1));
        const QString codSit = SituacaoDoStatus(q.value(2).toInt());
        const QString serie = Texto(q.value(3));

        // An unknown status gives a warning and no row, and the loop goes on, so one bad status
        // does not hold back the others. Model 65 only changes the wording.
        if (codSit == u"99") {
            const bool nfce = codMod == u"65";
            AdicionarErro((nfce ? QStringLiteral("[ADVE C100.000NFCe] Situação NFCe Invalida: NAO EXISTE (NFC-e= ")
                                : QStringLiteral("[ADVE C100.000NFe] Situação NFe Invalida: NAO EXISTE (NF-e= "))
                              + numDoc + u')',
                          QStringLiteral("Abrir a Consuta NFe/NFCe e corrigir os status na Nota:\"") + numDoc + u'"');
            continue;
        }
        // Cancelled, denied and voided documents are all declared, with
        // their situation only (a voided number has no access key).
        iIDNIVEL1 = dtm.ProximoID(QStringLiteral("REG_C100"));
        const QString chave = codSit == u"05" ? QString() : Texto(q.value(4));
        // IND_OPER "1" is what makes TResumoGeracao::Le count these rows on the outgoing side, and
        // COD_SIT is what keeps them from adding an amount there.
        dtm.Insere(QStringLiteral("REG_C100"), {{QStringLiteral("ID"), iIDNIVEL1},
                                                {QStringLiteral("ID_PAI"), 0},
                                                {QStringLiteral("REG"), QStringLiteral("C100")},
                                                {QStringLiteral("IND_OPER"), QStringLiteral("1")},
                                                {QStringLiteral("IND_EMIT"), QStringLiteral("0")},
                                                {QStringLiteral("COD_MOD"), codMod},
                                                {QStringLiteral("COD_SIT"), codSit},
                                                {QStringLiteral("SER"), serie},
                                                {QStringLiteral("NUM_DOC"), numDoc},
                                                {QStringLiteral("CHV_NFE"), chave}});
    }
    q.finish();
}

// Handles each approved document in a fixed order: participant, payment indicator, C100 row, then
// the rows that depend on it. The cursor q stays open while other ERP queries run inside the loop,
// so this relies on Consulta giving each different SQL text a query of its own.
void TGeracaoSped::GravaREG_C100_SAIDAS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_SAIDAS"));
    TdtmLUMA &erp = dtmLUMA();
    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &q = erp.Consulta(kSqlSaidas);
    PeriodoComoDataHora(q);
    erp.Executa(q);
    while (q.next()) {
        Reg = QStringLiteral("C100-2");
        MostraProgresso(QStringLiteral("L"));
        const QString codMod = Texto(q.value(0));
        const int nnf = q.value(1).toInt();
        const QString serie = Texto(q.value(2));
        const QString dest = Texto(q.value(4));
        const QString chave = Texto(q.value(5));
        const QDateTime emissao = q.value(6).toDateTime();
        const int codOpr = q.value(13).toInt();
        const QString tpOpr = Texto(q.value(17));
        const bool venda = tpOpr == u"V";

        QString codPart;
        // Only model 55 names its participant; for other models codPart stays empty and nothing is
        // registered.
        if (codMod == u"55") {
            // The letter selects the ERP table in Grava0150. With DEST 12, a sale gives "C12", DC
            // gives "F12" and TS, the one type left by the query's filter, gives "E12".
            codPart = (venda ? QStringLiteral("C") : tpOpr == u"DC" ? QStringLiteral("F") : QStringLiteral("E")) + dest;
            Grava0150(codPart);
        }
        // Matches the key Grava0150 stages for customers: "C12" is registered as "12". The other
        // kinds keep their letter. It must come after the Grava0150 call, which needs the letter
        // to find the table.
        if (venda)
            codPart = TStr::SoNumero(codPart, 1000);

        // Stays "2" for operations that are not sales. A sale starts at "0" and turns to "1" as
        // soon as one instalment falls due after the issue.
        QString indPgto = QStringLiteral("2");
        if (venda) {
            indPgto = QStringLiteral("0");
            QSqlQuery &parcelas = erp.Consulta(kSqlParcelas);
            parcelas.bindValue(QStringLiteral(":CODIG"), codOpr);
            erp.Executa(parcelas);
            while (parcelas.next()) {
                const QVariant v = parcelas.value(0);
                // A plain date is taken as midnight. An instalment due on the day of issue is
                // therefore not later than a document issued at 14:30, and the sale keeps "0"; one
                // due the next day gives "1".
                const QDateTime vencimento = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                             : v.toDateTime();
                // A NULL or unreadable due date is invalid and is passed over.
                if (vencimento.isValid() && vencimento > emissao) {
                    indPgto = QStringLiteral("1");
                    // One later instalment settles the answer, so the rest need not be read.
                    break;
                }
            }
            // Needed after the early exit above, which leaves the cursor with unread rows, and
            // before the next sale uses the same query.
            parcelas.finish();
        }
        const QString modFrete = Texto(q.value(11)).trimmed();

        // Kept in a member because GravaREG_C190 takes the parent's ID from it. It must hold this
        // document's ID until the calls at the end of the loop are done.
        iIDNIVEL1 = dtm.ProximoID(QStringLiteral("REG_C100"));
        // Both approved statuses are declared as situation "00". The tax columns do not follow the
        // SELECT order: the ICMS base is column 20 and its amount 19, while for ST the base is 15
        // and the amount 16. NULL amounts read as 0, and a blank freight mode becomes "9".
        dtm.Insere(QStringLiteral("REG_C100"), {{QStringLiteral("ID"), iIDNIVEL1},
                                                {QStringLiteral("ID_PAI"), 0},
                                                {QStringLiteral("REG"), QStringLiteral("C100")},
                                                {QStringLiteral("IND_OPER"), QStringLiteral("1")},
                                                {QStringLiteral("IND_EMIT"), QStringLiteral("0")},
                                                {QStringLiteral("COD_PART"), codPart},
                                                {QStringLiteral("COD_MOD"), codMod},
                                                {QStringLiteral("COD_SIT"), QStringLiteral("00")},
                                                {QStringLiteral("SER"), serie},
                                                {QStringLiteral("NUM_DOC"), QString::number(nnf)},
                                                {QStringLiteral("CHV_NFE"), chave},
                                                {QStringLiteral("DT_DOC"), emissao.date()},
                                                {QStringLiteral("DT_E_S"), emissao.date()},
                                                {QStringLiteral("VL_DOC"), q.value(8).toDouble()},
                                                {QStringLiteral("IND_PGTO"), indPgto},
                                                {QStringLiteral("VL_DESC"), q.value(9).toDouble()},
                                                {QStringLiteral("VL_ABAT_NT"), 0.0},
                                                {QStringLiteral("VL_MERC"), q.value(10).toDouble()},
                                                {QStringLiteral("IND_FRT"), modFrete.isEmpty() ? QStringLiteral("9") : modFrete},
                                                {QStringLiteral("VL_FRT"), q.value(7).toDouble()},
                                                {QStringLiteral("VL_SEG"), q.value(12).toDouble()},
                                                {QStringLiteral("VL_OUT_DA"), q.value(14).toDouble()},
                                                {QStringLiteral("VL_BC_ICMS"), q.value(20).toDouble()},
                                                {QStringLiteral("VL_ICMS"), q.value(19).toDouble()},
                                                {QStringLiteral("VL_BC_ICMS_ST"), q.value(15).toDouble()},
                                                {QStringLiteral("VL_ICMS_ST"), q.value(16).toDouble()},
                                                {QStringLiteral("VL_IPI"), q.value(18).toDouble()},
                                                {QStringLiteral("VL_PIS"), q.value(21).toDouble()},
                                                {QStringLiteral("VL_COFINS"), q.value(22).toDouble()},
                                                {QStringLiteral("VL_PIS_ST"), 0.0},
                                                {QStringLiteral("VL_COFINS_ST"), 0.0}});

        // CODOPR is used as a sale's code here, as in the instalment query, so other operations
        // are not passed on.
        if (venda)
            GravaREG_1600(codOpr);
        GravaREG_C101(nnf, codMod, serie);
        GravaREG_C185(nnf, codMod, serie);
        GravaREG_C190(nnf, codMod, serie);
    }
    q.finish();
}

void TGeracaoSped::GravaREG_C101(int, const QString &, const QString &)
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C101"));
}

// Stages the tax summary of one document. Items are found by number, model and series together,
// since a number alone may repeat across models and series. The C100 row must have been staged
// just before, because its ID is read from iIDNIVEL1 and not passed in.
void TGeracaoSped::GravaREG_C190(int nnf, const QString &modelo, const QString &serie)
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C190"));
    TdtmLUMA &erp = dtmLUMA();
    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &q = erp.Consulta(kSqlC190);
    q.bindValue(QStringLiteral(":NNF"), nnf);
    q.bindValue(QStringLiteral(":MODELO"), modelo);
    q.bindValue(QStringLiteral(":SERIE"), serie);
    erp.Executa(q);
    // A document without items gives no group, so its C100 row stays without C190 children.
    while (q.next()) {
        iIDNIVEL2 = dtm.ProximoID(QStringLiteral("REG_C190"));
        // ID_PAI is the link TResumoGeracao::Le joins on to learn whether these amounts are
        // incoming or outgoing. Values are read by the column order of kSqlC190.
        dtm.Insere(QStringLiteral("REG_C190"), {{QStringLiteral("ID"), iIDNIVEL2},
                                                {QStringLiteral("ID_PAI"), iIDNIVEL1},
                                                {QStringLiteral("REG"), QStringLiteral("C190")},
                                                {QStringLiteral("CST_ICMS"), Texto(q.value(0))},
                                                {QStringLiteral("CFOP"), Texto(q.value(1))},
                                                {QStringLiteral("ALIQ_ICMS"), q.value(2).toDouble()},
                                                {QStringLiteral("VL_OPR"), q.value(3).toDouble()},
                                                {QStringLiteral("VL_BC_ICMS"), q.value(4).toDouble()},
                                                {QStringLiteral("VL_ICMS"), q.value(5).toDouble()},
                                                {QStringLiteral("VL_BC_ICMS_ST"), q.value(6).toDouble()},
                                                {QStringLiteral("VL_ICMS_ST"), q.value(7).toDouble()},
                                                {QStringLiteral("VL_RED_BC"), 0.0},
                                                {QStringLiteral("VL_IPI"), q.value(8).toDouble()},
                                                {QStringLiteral("COD_OBS"), QString()}});
    }
    q.finish();
}

void TGeracaoSped::GravaREG_C185(int, const QString &, const QString &)
{
    // Written before the flag is tested, so the log shows this step for each document although the
    // query runs once.
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C185"));
    // No item of an outgoing document carries the complementary data of
    // register C185 yet: the query selects nothing and nothing is staged.
    // Firebird answers it by reading the whole item table, so it runs once
    // per run; its (empty) answer is the same for every document.
    if (m_c185Consultado)
        return;
    // Set before the query is executed, so later calls return at once whatever comes of it.
    // Nothing here clears the flag again.
    m_c185Consultado = true;
    TdtmLUMA &erp = dtmLUMA();
    QSqlQuery &q = erp.Consulta(QStringLiteral("SELECT *\nFROM NFE_ITEM\nWHERE 1=0"));
    erp.Executa(q);
    while (q.next()) {
    }
    q.finish();
}
