// Outgoing NF-e and NFC-e: C100 rows with their participants, payment
// indicator, card totals and C190 rows.
#include "generation/families/Saidas.h"
#include "generation/RegistrosStaging.h"

#include "generation/families/Cadastros.h"
#include "generation/families/Cartoes.h"
#include "generation/ContextoRun.h"
#include "common/ErroSped.h"
#include "erp/FluxoErp.h"
#include "erp/LeitorErp.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <QDateTime>

#include <tuple>

namespace {

const QString kFiltroDiversos = QStringLiteral("FROM NFE\n"
                                               "WHERE (DEMI>=:DTINI AND DEMI<=:DTFIM)\n"
                                               "AND (CSTAT <> 100 AND CSTAT <> 150)\n");
const QString kSqlDiversos = QStringLiteral("SELECT\n"
                                            "{NFE.MODELO} AS MODELO,NNF,CSTAT,{NFE.SERIE} AS SERIE,{NFE.CHNFE} AS CHNFE\n")
                             + kFiltroDiversos + QStringLiteral("ORDER BY NNF,MODELO,SERIE");

// The approved documents of the three operation types; the documents, their
// installments and their items are read in this order.
const QString kFiltroSaidas = QStringLiteral("WHERE (N.DEMI>=:DTINI AND N.DEMI<=:DTFIM)\n"
                                             "AND ((N.CSTAT=100) OR (N.CSTAT=150))\n"
                                             "AND (N.TPOPR='V' OR  N.TPOPR='DC' OR N.TPOPR='TS')\n");
const QString kOrdem = QStringLiteral("ORDER BY N.NNF,N.SERIE,N.MODELO");

const QString kSqlSaidas = QStringLiteral("SELECT\n"
                                          "{N=NFE.MODELO} AS MODELO,N.NNF,{N=NFE.SERIE} AS SERIE,N.CSTAT,N.DEST,"
                                          "{N=NFE.CHNFE} AS CHNFE,N.DEMI,N.VFRETE,\n"
                                          "N.VNF,N.VDESC,N.VPROD,{N=NFE.MODFRETE} AS MODFRETE,N.VSEG,N.CODOPR,\n"
                                          "N.VOUTRO,N.VBCST,N.VST,{N=NFE.TPOPR} AS TPOPR,"
                                          "N.VIPI,N.VICMS,N.VBC,N.VPIS,N.VCOFINS\n"
                                          "FROM NFE N\n")
                           + kFiltroSaidas + kOrdem;

// Installments of the sales: due date for the payment indicator, value and
// payment kind for the card totals.
const QString kSqlParcelas = QStringLiteral("SELECT\n"
                                            "N.NNF,{N=NFE.SERIE} AS SERIE,{N=NFE.MODELO} AS MODELO,\n"
                                            "PR.DT_VENCTO,PR.VALOR,M.ADMIN_CARTAO,"
                                            "{M=TPMOEDAS.TPMOEDA_SPED} AS TPMOEDA_SPED\n"
                                            "FROM NFE N\n"
                                            "INNER JOIN VENDAS V ON V.CODIGO=N.CODOPR\n"
                                            "INNER JOIN PARCRECE PR ON PR.LANCTO=V.LANCTO_CTARECEBER\n"
                                            "LEFT JOIN TPMOEDAS M ON M.CODIGO=PR.MOEDA_APAGAR\n")
                             + kFiltroSaidas + QStringLiteral("AND N.TPOPR='V'\n") + kOrdem
                             + QStringLiteral(",PR.LANCTO,PR.RDB$DB_KEY");

// Items: the operation value is product, freight, insurance, ICMS-ST and IPI
// less discount (other expenses do not enter it).
const QString kSqlItens = QStringLiteral(
    "SELECT\n"
    "N.NNF,{N=NFE.SERIE} AS SERIE,{N=NFE.MODELO} AS MODELO,\n"
    "{I=NFE_ITEM.ICMS_CST} AS ICMS_CST,{I=NFE_ITEM.PROD_CFOP} AS PROD_CFOP,I.ICMS_PICMS,\n"
    "COALESCE(I.PROD_VPROD,0)+COALESCE(I.PROD_VFRETE,0)+COALESCE(I.PROD_VSEG,0)+COALESCE(I.ICMS_VICMSST,0)"
    "+COALESCE(I.IPI_VIPI,0)-COALESCE(I.PROD_VDESC,0) AS VL_OPR,\n"
    "COALESCE(I.ICMS_VBC,0) AS ICMS_VBC,COALESCE(I.ICMS_VICMS,0) AS ICMS_VICMS,"
    "COALESCE(I.ICMS_VBCST,0) AS ICMS_VBCST,\n"
    "COALESCE(I.ICMS_VICMSST,0) AS ICMS_VICMSST,COALESCE(I.IPI_VIPI,0) AS IPI_VIPI\n"
    "FROM NFE N\n"
    "INNER JOIN NFE_ITEM I ON I.NNF=N.NNF AND I.MODELO=N.MODELO AND I.SERIE=N.SERIE\n")
    + kFiltroSaidas + kOrdem;

// The participants the documents name, per kind.
QString SqlDestinos(const char *tpopr)
{
    return QStringLiteral("SELECT DISTINCT N.DEST FROM NFE N\n") + kFiltroSaidas
           + QStringLiteral("AND N.TPOPR='%1' AND N.MODELO='55'").arg(QLatin1String(tpopr));
}

// The situation code of an NF-e status that is not an approval.
QString SituacaoDoStatus(int cstat)
{
    switch (cstat) {
    case 101: case 151: case 218: case 420:
        return QStringLiteral("02");
    case 110: case 205: case 301: case 302:
        return QStringLiteral("04");
    case 102: case 206: case 256: case 563:
        return QStringLiteral("05");
    default:
        return QStringLiteral("99");
    }
}

using Chave = std::tuple<int, QString, QString>; // number, series, model

Chave ChaveDe(const TCursorErp &c)
{
    return {c.Valor("NNF").toInt(), c.Texto("SERIE"), c.Texto("MODELO")};
}

using Fluxo = TFluxoErp<Chave>;

TLeitorErp::Parametros Periodo(const TContextoRun &ctx)
{
    return {{QStringLiteral(":DTINI"), QDateTime(ctx.Inicio(), QTime(0, 0, 0))},
            {QStringLiteral(":DTFIM"), QDateTime(ctx.Fim(), QTime(23, 59, 59))}};
}

} // namespace

void TSaidas::GravaREG_C100_DIVERSOS()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_DIVERSOS"));
    TBancoTrabalho &dtm = m_ctx.Staging();
    m_ctx.IniciaEtapa(QStringLiteral("NF-e e NFC-e não autorizadas"),
                      m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*)\n") + kFiltroDiversos, Periodo(m_ctx)));
    TCursorErp q = m_ctx.Erp().Abre(kSqlDiversos, Periodo(m_ctx));
    while (q.Proximo()) {
        m_ctx.AvancaEtapa();
        m_ctx.DefineReg(QStringLiteral("C100-1"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const QString codMod = q.Texto("MODELO");
        const QString numDoc = q.Texto("NNF");
        const QString codSit = SituacaoDoStatus(q.Valor("CSTAT").toInt());
        const QString serie = q.Texto("SERIE");

        if (codSit == u"99") {
            const bool nfce = codMod == u"65";
            m_ctx.AdicionarErro(
                (nfce ? QStringLiteral("[ADVE C100.000NFCe] Situação NFCe Invalida: NAO EXISTE (NFC-e= ")
                      : QStringLiteral("[ADVE C100.000NFe] Situação NFe Invalida: NAO EXISTE (NF-e= "))
                    + numDoc + u')',
                QStringLiteral("Abrir a Consuta NFe/NFCe e corrigir os status na Nota:\"") + numDoc + u'"');
            continue;
        }
        // Cancelled, denied and voided documents are all declared, with
        // their situation only (a voided number has no access key).
        const QString chave = codSit == u"05" ? QString() : q.Texto("CHNFE");
        TLinhaC100{
            .IND_OPER = QStringLiteral("1"),
            .IND_EMIT = QStringLiteral("0"),
            .COD_MOD = codMod,
            .COD_SIT = codSit,
            .SER = serie,
            .NUM_DOC = numDoc,
            .CHV_NFE = chave,
        }.Grava(dtm, dtm.ProximoID(QStringLiteral("REG_C100")), 0);
    }
}

void TSaidas::GravaREG_C100_SAIDAS()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_SAIDAS"));
    TBancoTrabalho &dtm = m_ctx.Staging();
    TLeitorErp &erp = m_ctx.Erp();
    const TLeitorErp::Parametros periodo = Periodo(m_ctx);
    TCadastros &cadastros = m_ctx.Cadastros();
    cadastros.CarregaParticipantes(u'C', SqlDestinos("V"), periodo);
    cadastros.CarregaParticipantes(u'F', SqlDestinos("DC"), periodo);
    cadastros.CarregaParticipantes(u'E', SqlDestinos("TS"), periodo);
    if (m_cartoes.Ativo())
        m_cartoes.CarregaAdministradoras();

    m_ctx.IniciaEtapa(QStringLiteral("NF-e e NFC-e de saída"),
                      m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*) FROM NFE N\n") + kFiltroSaidas, periodo));
    TCursorErp q = erp.Abre(kSqlSaidas, periodo);
    Fluxo parcelas(erp.Abre(kSqlParcelas, periodo), ChaveDe);
    Fluxo itens(erp.Abre(kSqlItens, periodo), ChaveDe);
    while (q.Proximo()) {
        m_ctx.AvancaEtapa();
        m_ctx.DefineReg(QStringLiteral("C100-2"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const QString codMod = q.Texto("MODELO");
        const int nnf = q.Valor("NNF").toInt();
        const QString serie = q.Texto("SERIE");
        const Chave chave{nnf, serie, codMod};
        const QString dest = q.Texto("DEST");
        const QDateTime emissao = q.Valor("DEMI").toDateTime();
        const int codOpr = q.Valor("CODOPR").toInt();
        const QString tpOpr = q.Texto("TPOPR").trimmed();
        const bool venda = tpOpr == u"V";

        QString codPart;
        if (codMod == u"55") {
            codPart = (venda ? QStringLiteral("C") : tpOpr == u"DC" ? QStringLiteral("F") : QStringLiteral("E")) + dest;
            cadastros.Grava0150(codPart);
        }
        if (venda)
            codPart = TStr::SoNumero(codPart, 1000);

        // The sale's installments: a due date after the issue moment makes it
        // a sale on credit.
        QString indPgto = QStringLiteral("2");
        QList<TCartoes::Parcela> cartoes;
        if (venda)
            indPgto = QStringLiteral("0");
        for (; parcelas.De(chave); parcelas.Avanca()) {
            const TCursorErp &p = parcelas.Linha();
            const QVariant v = p.Valor("DT_VENCTO");
            const QDateTime vencimento = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                         : v.toDateTime();
            if (vencimento.isValid() && vencimento > emissao)
                indPgto = QStringLiteral("1");
            cartoes.append({p.Valor("VALOR").toDouble(),
                            p.Nulo("ADMIN_CARTAO") ? QString() : p.Texto("ADMIN_CARTAO").trimmed(),
                            p.Texto("TPMOEDA_SPED").trimmed().toUpper()});
        }
        m_c190.Limpa();
        for (; itens.De(chave); itens.Avanca()) {
            const TCursorErp &i = itens.Linha();
            m_c190.Soma(i.Texto("ICMS_CST"), i.Texto("PROD_CFOP"), i.Valor("ICMS_PICMS"),
                        {i.Valor("VL_OPR").toDouble(), i.Valor("ICMS_VBC").toDouble(), i.Valor("ICMS_VICMS").toDouble(),
                         i.Valor("ICMS_VBCST").toDouble(), i.Valor("ICMS_VICMSST").toDouble(), 0.0,
                         i.Valor("IPI_VIPI").toDouble()});
        }
        const QString modFrete = q.Texto("MODFRETE").trimmed();

        m_idC100 = dtm.ProximoID(QStringLiteral("REG_C100"));
        TLinhaC100{
            .IND_OPER = QStringLiteral("1"),
            .IND_EMIT = QStringLiteral("0"),
            .COD_PART = codPart,
            .COD_MOD = codMod,
            .COD_SIT = QStringLiteral("00"),
            .SER = serie,
            .NUM_DOC = QString::number(nnf),
            .CHV_NFE = q.Texto("CHNFE"),
            .DT_DOC = emissao.date(),
            .DT_E_S = emissao.date(),
            .VL_DOC = q.Valor("VNF").toDouble(),
            .IND_PGTO = indPgto,
            .VL_DESC = q.Valor("VDESC").toDouble(),
            .VL_ABAT_NT = 0.0,
            .VL_MERC = q.Valor("VPROD").toDouble(),
            .IND_FRT = modFrete.isEmpty() ? QStringLiteral("9") : modFrete,
            .VL_FRT = q.Valor("VFRETE").toDouble(),
            .VL_SEG = q.Valor("VSEG").toDouble(),
            .VL_OUT_DA = q.Valor("VOUTRO").toDouble(),
            .VL_BC_ICMS = q.Valor("VBC").toDouble(),
            .VL_ICMS = q.Valor("VICMS").toDouble(),
            .VL_BC_ICMS_ST = q.Valor("VBCST").toDouble(),
            .VL_ICMS_ST = q.Valor("VST").toDouble(),
            .VL_IPI = q.Valor("VIPI").toDouble(),
            .VL_PIS = q.Valor("VPIS").toDouble(),
            .VL_COFINS = q.Valor("VCOFINS").toDouble(),
            .VL_PIS_ST = 0.0,
            .VL_COFINS_ST = 0.0,
        }.Grava(dtm, m_idC100, 0);

        if (venda)
            m_cartoes.GravaREG_1600(codOpr, cartoes);
        GravaREG_C101(nnf, codMod, serie);
        GravaREG_C185(nnf, codMod, serie);
        GravaREG_C190(nnf, codMod, serie);
    }
    parcelas.ConfereFim(QStringLiteral("Parcela de NF"));
    itens.ConfereFim(QStringLiteral("Item de NF"));
}

void TSaidas::GravaREG_C101(int, const QString &, const QString &)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C101"));
}

void TSaidas::GravaREG_C190(int, const QString &, const QString &)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C190"));
    m_c190.Grava(m_ctx.Staging(), m_idC100, [] {});
    m_c190.Limpa();
}

void TSaidas::GravaREG_C185(int, const QString &, const QString &)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C185"));
    // No item of an outgoing document carries the complementary data of
    // register C185 yet: the query selects nothing and nothing is staged.
    // Firebird answers it by reading the whole item table, so it runs once
    // per run; its (empty) answer is the same for every document.
    if (m_c185Consultado)
        return;
    m_c185Consultado = true;
    TCursorErp q = m_ctx.Erp().Abre(QStringLiteral("SELECT *\nFROM NFE_ITEM\nWHERE 1=0"));
    while (q.Proximo()) {
    }
}
