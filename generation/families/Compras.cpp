// Purchases: supplier invoices with their installments, items, lots and
// analytic rows.
#include "generation/families/Compras.h"
#include "generation/RegistrosStaging.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "erp/FluxoErp.h"
#include "erp/LeitorErp.h"
#include "generation/families/LoteC173.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <cmath>

namespace {

// The invoices of the period: issued in it and delivered by its end, or
// delivered in it. The invoices, their installments and their items are read
// in this order.
const QString kFiltro = QStringLiteral("WHERE ((C.DT_EMISSAO>=:DTINI AND C.DT_EMISSAO<=:DTFIM AND C.DT_ENTREGA<=:DTFIM)\n"
                                       "OR (C.DT_ENTREGA>=:DTINI AND C.DT_ENTREGA<=:DTFIM))\n"
                                       "AND C.STATUS='N'\n"
                                       "AND (C.COD_MOD_SPED='01' OR C.COD_MOD_SPED='1B' OR C.COD_MOD_SPED='05'"
                                       " OR C.COD_MOD_SPED='55')\n"
                                       "AND C.NR_NOTA>0\n");
const QString kOrdem = QStringLiteral("ORDER BY C.NR_NOTA,C.CODIGO");

const QString kSqlNotas =
    QStringLiteral("SELECT\n"
                   "C.CODIGO,{C=COMPRAS.COD_MOD_SPED} AS COD_MOD_SPED,C.NR_NOTA,C.COD_FORNECEDOR,"
                   "{C=COMPRAS.COD_SIT_SPED} AS COD_SIT_SPED,{C=COMPRAS.SER_NOTA} AS SER_NOTA,\n"
                   "{C=COMPRAS.CHAVE_NFE} AS CHAVE_NFE,{C=COMPRAS.TIPO_FRETE} AS TIPO_FRETE,"
                   "C.VLRTOT_NOTA,C.VLR_FRETE,C.VLRTOT_PROD,C.VLR_SEGURO,\n"
                   "C.VLRENC_FIN,C.VLR_ICM,C.BASE_ICMS,C.VLRBASE_SUBSTTRIB,C.VLRICM_SUBSTTRIB,\n"
                   "C.VLR_IPI,C.VALOR_PIS,C.VALOR_COFINS,C.QUANT_BASE_PIS,C.DT_EMISSAO,C.DT_ENTREGA,\n"
                   "C.PERC_PIS_EM_REAIS,C.BASE_COFINS,C.QUANT_BASE_COFINS,C.PERC_COFINS_EM_REAIS,\n"
                   "(SELECT SUM(COALESCE(D.DESCTO_NOTA,0)+COALESCE(D.VLR_DESC,0)) FROM COMPITEM D"
                   " WHERE D.CODIGO_COMPRA=C.CODIGO) AS VLR_DESC\n"
                   "FROM COMPRAS C\n")
    + kFiltro + kOrdem;

// The installments of the account payable each invoice created.
const QString kSqlParcelas = QStringLiteral("SELECT\n"
                                            "C.CODIGO,P.PARCELA,P.DT_VENCTO,P.VALOR\n"
                                            "FROM COMPRAS C\n"
                                            "INNER JOIN PARCPAGA P ON P.LANCTO=C.LANCTO_CTAPAGAR\n")
                             + kFiltro + kOrdem + QStringLiteral(",P.PARCELA");

// The items with the product's unit, type and lot. VL_OPR and VL_RED_BC are
// the item's share of its C190 group: the operation value (product, freight,
// insurance, charges, ICMS-ST and IPI less the discounts) and the base
// reduction (the same over quantity times unit price, times the reduction
// percentage).
const QString kSqlItens = QStringLiteral(
    "SELECT\n"
    "C.CODIGO,I.COD_PRODUTO,I.SEQ_PRODUTO,I.QUANTIDADE,I.VLR_TOTAL,I.DESCTO_NOTA,\n"
    "I.VLR_DESC,{I=COMPITEM.COD_STRIB} AS COD_STRIB,{I=COMPITEM.CFOP} AS CFOP,I.PERC_ICMS,I.BASE_ICMS,I.VLR_ICMS,\n"
    "I.BASE_SUBSTITUTO,I.PERC_SUBSTITUTO,I.VLR_SUBSTITUTO,{I=COMPITEM.CLASS_IPI_COMPRA} AS CLASS_IPI_COMPRA,\n"
    "I.VLR_IPI,I.PERC_IPI,{I=COMPITEM.CLASSIF_PIS} AS CLASSIF_PIS,I.VALOR_PIS,I.PERC_PIS,\n"
    "{I=COMPITEM.CLASSIF_COFINS} AS CLASSIF_COFINS,I.PERC_COFINS,I.VALOR_COFINS,\n"
    "{P=ACADPROD.UNIDADE} AS UNIDADE,{P=ACADPROD.TIPO_PRODUTO} AS TIPO_PRODUTO,{P=ACADPROD.NRLOTE} AS NRLOTE,\n"
    "P.DATA_FABRICACAO,P.DATA_VALIDADE,{P=ACADPROD.TIPO_REF} AS TIPO_REF,{P=ACADPROD.TIPO_PROD} AS TIPO_PROD,\n"
    "P.VLR_PREC_TAB,\n"
    "(COALESCE(I.VLR_TOTPRODUTO,0))+\n"
    "COALESCE(I.FRETE_NOTA,0)+COALESCE(I.SEGURO_NOTA,0)+COALESCE(I.ENCARGOS_NOTA,0)+\n"
    "COALESCE(I.VLR_SUBSTITUTO,0)+COALESCE(I.VLR_IPI,0)-\n"
    "(COALESCE(I.DESCTO_NOTA,0)+COALESCE(I.VLR_DESC,0)) AS VL_OPR,\n"
    "((COALESCE(I.QUANTIDADE,0)*COALESCE(I.VLR_UNITARIO,0))+\n"
    "COALESCE(I.FRETE_NOTA,0)+COALESCE(I.SEGURO_NOTA,0)+COALESCE(I.ENCARGOS_NOTA,0)+\n"
    "COALESCE(I.VLR_SUBSTITUTO,0)+COALESCE(I.VLR_IPI,0)-\n"
    "(COALESCE(I.DESCTO_NOTA,0)+COALESCE(I.VLR_DESC,0)))*(COALESCE(I.PREDBC,0)/100) AS VL_RED_BC\n"
    "FROM COMPRAS C\n"
    "INNER JOIN COMPITEM I ON I.CODIGO_COMPRA=C.CODIGO\n"
    "LEFT JOIN ACADPROD P ON P.CODIGO=I.COD_PRODUTO\n")
    + kFiltro + kOrdem + QStringLiteral(",I.SEQ_PRODUTO");

const QString kSqlFornecedores = QStringLiteral("SELECT DISTINCT C.COD_FORNECEDOR FROM COMPRAS C\n") + kFiltro;
const QString kSqlProdutos = QStringLiteral("SELECT DISTINCT I.COD_PRODUTO FROM COMPRAS C\n"
                                            "INNER JOIN COMPITEM I ON I.CODIGO_COMPRA=C.CODIGO\n")
                             + kFiltro;

using Fluxo = TFluxoErp<int>;

int CodigoDe(const TCursorErp &c)
{
    return c.Valor("CODIGO").toInt();
}

// "00000" / "00": at least n digits, zero-padded.
QString Zeros(qint64 v, int n)
{
    const QString d = QString::number(v < 0 ? -v : v).rightJustified(n, u'0');
    return v < 0 ? u'-' + d : d;
}

QString Aspas(const QString &texto)
{
    return u'"' + texto + u'"';
}

// The situations whose C100 is declared without anything beneath it.
bool SemFilhos(const QString &codSit)
{
    return codSit == u"02" || codSit == u"04" || codSit == u"05";
}

// A base reduction belongs to the tax codes 20 and 70, whatever origin digit
// the ERP stored in front.
bool ReduzBase(const QString &cstComoEscrito)
{
    const QString tributacao = cstComoEscrito.right(2);
    return tributacao == u"20" || tributacao == u"70";
}

} // namespace

QString TCompras::FormataMilhar(double valor)
{
    QString t = TStr::FormataValor(valor, 2);
    const bool negativo = t.startsWith(u'-');
    if (negativo)
        t.remove(0, 1);
    const qsizetype virgula = t.indexOf(u',');
    QString inteiro = t.left(virgula);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + t.mid(virgula);
}

void TCompras::GravaREG_C100_COMPRA()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_COMPRA"));

    TBancoTrabalho &dtm = m_ctx.Staging();
    TLeitorErp &erp = m_ctx.Erp();
    const TLeitorErp::Parametros periodo{{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                         {QStringLiteral(":DTFIM"), m_ctx.Fim()}};
    TCadastros &cadastros = m_ctx.Cadastros();
    cadastros.CarregaParticipantes(u'F', kSqlFornecedores, periodo);
    cadastros.CarregaProdutos(kSqlProdutos, periodo);
    const bool medicamentos = m_ctx.Opcoes().Medicamentos;

    m_ctx.IniciaEtapa(QStringLiteral("Notas de compra"),
                      m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*) FROM COMPRAS C\n") + kFiltro, periodo));
    TCursorErp q = erp.Abre(kSqlNotas, periodo);
    Fluxo parcelas(erp.Abre(kSqlParcelas, periodo), CodigoDe);
    Fluxo itens(erp.Abre(kSqlItens, periodo), CodigoDe);
    while (q.Proximo()) {
        m_ctx.AvancaEtapa();
        m_primeiroCfop.clear();
        m_ctx.DefineReg(QStringLiteral("C100-4"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const int codigo = q.Valor("CODIGO").toInt();
        const QString modeloLido = q.Texto("COD_MOD_SPED");
        const QString codMod = modeloLido.trimmed();
        const QString codSit = q.Texto("COD_SIT_SPED").trimmed();
        const QString numDoc = QString::number(q.Valor("NR_NOTA").toLongLong());
        QString serie = TStr::SoNumero(q.Texto("SER_NOTA"), 1000);
        if (serie.trimmed().isEmpty())
            serie = QStringLiteral("1");

        QList<Parcela> lidas;
        for (; parcelas.De(codigo); parcelas.Avanca()) {
            const TCursorErp &p = parcelas.Linha();
            lidas.append({p.Texto("PARCELA"), p.Valor("DT_VENCTO").toDate(), p.Valor("VALOR").toDouble()});
        }

        if (SemFilhos(codSit)) {
            // A cancelled, denied or voided invoice is declared by its
            // identification alone: no participant, items or totals.
            for (; itens.De(codigo); itens.Avanca()) {
            }
            TLinhaC100{
                .IND_OPER = QStringLiteral("0"),
                .IND_EMIT = QStringLiteral("1"),
                .COD_MOD = codMod,
                .COD_SIT = codSit,
                .SER = serie,
                .NUM_DOC = numDoc,
                .CHV_NFE = codSit == u"05" ? QString()
                                                                                                : q.Texto("CHAVE_NFE"),
            }.Grava(dtm, dtm.ProximoID(QStringLiteral("REG_C100")), 0);
            continue;
        }

        const QString codPart = QStringLiteral("F") + q.Texto("COD_FORNECEDOR");
        cadastros.Grava0150(codPart);

        const QDate emissao = q.Valor("DT_EMISSAO").toDate();
        QString indPgto = QStringLiteral("0");
        for (const Parcela &p : std::as_const(lidas))
            if (p.vencimento.isValid() && (!emissao.isValid() || p.vencimento > emissao))
                indPgto = QStringLiteral("1");

        const QString tipoFrete = q.Texto("TIPO_FRETE").trimmed();
        const QString indFrt = tipoFrete.isEmpty() ? QStringLiteral("9") : tipoFrete;
        double vlDoc = q.Valor("VLRTOT_NOTA").toDouble();
        if (tipoFrete == u"1")
            vlDoc -= q.Valor("VLR_FRETE").toDouble();
        const QDate entrega = q.Valor("DT_ENTREGA").toDate();

        const qint64 idC100 = dtm.ProximoID(QStringLiteral("REG_C100"));
        TLinhaC100{
            .IND_OPER = QStringLiteral("0"),
            .IND_EMIT = QStringLiteral("1"),
            .COD_PART = codPart,
            .COD_MOD = codMod,
            .COD_SIT = codSit,
            .SER = serie,
            .NUM_DOC = numDoc,
            .CHV_NFE = q.Texto("CHAVE_NFE"),
            .DT_DOC = emissao,
            .DT_E_S = entrega.isValid() ? entrega : emissao,
            .VL_DOC = vlDoc,
            .IND_PGTO = indPgto,
            .VL_DESC = q.Valor("VLR_DESC").toDouble(),
            .VL_ABAT_NT = 0.0,
            .VL_MERC = q.Valor("VLRTOT_PROD").toDouble(),
            .IND_FRT = indFrt,
            .VL_FRT = q.Valor("VLR_FRETE").toDouble(),
            .VL_SEG = q.Valor("VLR_SEGURO").toDouble(),
            .VL_OUT_DA = q.Valor("VLRENC_FIN").toDouble(),
            .VL_BC_ICMS = q.Valor("BASE_ICMS").toDouble(),
            .VL_ICMS = q.Valor("VLR_ICM").toDouble(),
            .VL_BC_ICMS_ST = q.Valor("VLRBASE_SUBSTTRIB").toDouble(),
            .VL_ICMS_ST = q.Valor("VLRICM_SUBSTTRIB").toDouble(),
            .VL_IPI = q.Valor("VLR_IPI").toDouble(),
            .VL_PIS = q.Valor("VALOR_PIS").toDouble(),
            .VL_COFINS = q.Valor("VALOR_COFINS").toDouble(),
            .VL_PIS_ST = 0.0,
            .VL_COFINS_ST = 0.0,
        }.Grava(dtm, idC100, 0);

        if (indPgto != u"0" && codMod == u"01")
            GravaREG_C140(idC100, numDoc, lidas);

        const bool comLote = medicamentos && (modeloLido == u"01" || modeloLido == u"55");
        m_c190.Limpa();
        for (; itens.De(codigo); itens.Avanca())
            GravaREG_C170(idC100, itens.Linha(), codigo, q, comLote);

        const double somaOpr = m_c190.Grava(dtm, idC100, [this] {
            m_ctx.DefineReg(QStringLiteral("C190"));
            m_ctx.MostraProgresso(QStringLiteral("L"));
        });
        m_c190.Limpa();

        // Cents compared: a binary difference just over 0.01 is still one cent.
        if (std::round(std::fabs(vlDoc - somaOpr) * 1e9) / 1e9 > 0.01)
            m_ctx.AdicionarErro(QStringLiteral("[ERRO C100.12] VALOR TOTAL DA NOTA:") + Aspas(FormataMilhar(vlDoc))
                                    + QStringLiteral(" diferente da SOMA DOS ITENS:") + Aspas(FormataMilhar(somaOpr)),
                                QStringLiteral("Cancelar a COMPRA:") + Aspas(QString::number(codigo))
                                    + QStringLiteral(" e refazer com ATENÇÃO ao VALOR TOTAL DA NOTA e a SOMA DOS ITENS"));
    }
    parcelas.ConfereFim(QStringLiteral("Parcela de compra"));
    itens.ConfereFim(QStringLiteral("Item de compra"));
}

void TCompras::GravaREG_C140(qint64 idC100, const QString &numTitulo, const QList<Parcela> &parcelas)
{
    if (parcelas.isEmpty())
        return;
    TBancoTrabalho &dtm = m_ctx.Staging();
    m_ctx.DefineReg(QStringLiteral("C140"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    double total = 0;
    for (const Parcela &p : parcelas)
        total += p.valor;
    const qint64 idC140 = dtm.ProximoID(QStringLiteral("REG_C140"));
    dtm.Insere(QStringLiteral("REG_C140"), {{QStringLiteral("ID"), idC140},
                                            {QStringLiteral("ID_PAI"), idC100},
                                            {QStringLiteral("REG"), QStringLiteral("C140")},
                                            {QStringLiteral("IND_EMIT"), QStringLiteral("1")},
                                            {QStringLiteral("IND_TIT"), QStringLiteral("00")},
                                            {QStringLiteral("DESC_TIT"), QString()},
                                            {QStringLiteral("NUM_TIT"), numTitulo},
                                            {QStringLiteral("QTD_PARC"), QString::number(parcelas.size())},
                                            {QStringLiteral("VL_TIT"), total}});
    for (const Parcela &p : parcelas) {
        m_ctx.DefineReg(QStringLiteral("C141"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        dtm.Insere(QStringLiteral("REG_C141"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_C141"))},
                                                {QStringLiteral("ID_PAI"), idC140},
                                                {QStringLiteral("REG"), QStringLiteral("C141")},
                                                {QStringLiteral("NUM_PARC"), p.numero},
                                                {QStringLiteral("DT_VCTO"), p.vencimento},
                                                {QStringLiteral("VL_PARC"), p.valor}});
    }
}

void TCompras::GravaREG_C170(qint64 idC100, const TCursorErp &i, int codigoCompra, const TCursorErp &nota,
                             bool comLote)
{
    TBancoTrabalho &dtm = m_ctx.Staging();
    TCadastros &cadastros = m_ctx.Cadastros();
    m_ctx.DefineReg(QStringLiteral("C170"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    const int seq = i.Valor("SEQ_PRODUTO").toInt();
    const QString dicaCompra = QStringLiteral("Cancelar a COMPRA:") + Aspas(QString::number(codigoCompra));

    const QString cstLido = i.Texto("COD_STRIB");
    QString cst = TStr::SoNumero(cstLido, 1000);
    if (cst.size() < 3)
        cst.prepend(u'0');
    if (cst.size() != 3)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO C170.10] CST_ICMS:") + Aspas(cst) + QStringLiteral(" Inválido Compra/Item Nº:")
                                + Zeros(codigoCompra, 5) + u'/' + Zeros(seq, 2),
                            dicaCompra + QStringLiteral(" e refazer com ATENÇÃO ao CST"));

    const QString cfopLido = i.Texto("CFOP");
    if (m_primeiroCfop.isEmpty())
        m_primeiroCfop = cfopLido.left(1);
    else if (!cfopLido.startsWith(m_primeiroCfop))
        m_ctx.AdicionarErro(
            QStringLiteral("[ERRO C170.11] O primeiro caracter do CFOP deve ser o mesmo para todos os itens do documento"),
            dicaCompra + QStringLiteral(" e refazer com ATENÇÃO ao CFOP dos intens"));

    const double vlTotal = i.Valor("VLR_TOTAL").toDouble();
    const double vlIpi = i.Valor("VLR_IPI").toDouble();
    const double vlPis = i.Valor("VALOR_PIS").toDouble();
    const bool comIpi = vlIpi > 0;
    const qint64 idC170 = dtm.ProximoID(QStringLiteral("REG_C170"));
    const QString codItem = cadastros.Grava0200(i.Valor("COD_PRODUTO").toLongLong());
    const QString unid = cadastros.Grava0190(i.Texto("UNIDADE"));
    TLinhaC170{
        .NUM_ITEM = QString::number(seq),
        .COD_ITEM = codItem,
        .DESCR_COMPL = QString(),
        .QTD = i.Valor("QUANTIDADE").toDouble(),
        .UNID = unid,
        .VL_ITEM = vlTotal,
        .VL_DESC = i.Valor("VLR_DESC").toDouble() + i.Valor("DESCTO_NOTA").toDouble(),
        .IND_MOV = i.Texto("TIPO_PRODUTO") == u"S" ? QStringLiteral("1") : QStringLiteral("0"),
        .CST_ICMS = cst,
        .CFOP = TStr::SoNumero(cfopLido, 1000),
        .COD_NAT = QString(),
        .VL_BC_ICMS = i.Valor("BASE_ICMS").toDouble(),
        .ALIQ_ICMS = i.Valor("PERC_ICMS").toDouble(),
        .VL_ICMS = i.Valor("VLR_ICMS").toDouble(),
        .VL_BC_ICMS_ST = i.Valor("BASE_SUBSTITUTO").toDouble(),
        .ALIQ_ST = i.Valor("PERC_SUBSTITUTO").toDouble(),
        .VL_ICMS_ST = i.Valor("VLR_SUBSTITUTO").toDouble(),
        .IND_APUR = QStringLiteral("0"),
        .CST_IPI = i.Texto("CLASS_IPI_COMPRA"),
        .COD_ENQ = QString(),
        .VL_BC_IPI = comIpi ? vlTotal : 0.0,
        .ALIQ_IPI = comIpi ? i.Valor("PERC_IPI").toDouble() : 0.0,
        .VL_IPI = comIpi ? vlIpi : 0.0,
        .CST_PIS = i.Texto("CLASSIF_PIS"),
        .VL_BC_PIS = vlPis > 0 ? vlTotal : 0.0,
        .ALIQ_PIS_PERC = i.Valor("PERC_PIS").toDouble(),
        .QUANT_BC_PIS = nota.Valor("QUANT_BASE_PIS").toDouble(),
        .ALIQ_PIS_REAIS = nota.Valor("PERC_PIS_EM_REAIS").toDouble(),
        .VL_PIS = vlPis,
        .CST_COFINS = i.Texto("CLASSIF_COFINS").trimmed(),
        .VL_BC_COFINS = nota.Valor("BASE_COFINS").toDouble(),
        .ALIQ_COFINS_PERC = i.Valor("PERC_COFINS").toDouble(),
        .QUANT_BC_COFINS = nota.Valor("QUANT_BASE_COFINS").toDouble(),
        .ALIQ_COFINS_REAIS = nota.Valor("PERC_COFINS_EM_REAIS").toDouble(),
        .VL_COFINS = i.Valor("VALOR_COFINS").toDouble(),
        .COD_CTA = QString(),
    }.Grava(dtm, idC170, idC100);

    // One lot row per item that has a lot.
    if (comLote)
        TLoteC173{i.Texto("NRLOTE").trimmed(), i.Valor("QUANTIDADE").toDouble(), i.Valor("DATA_FABRICACAO").toDate(),
                  i.Valor("DATA_VALIDADE").toDate(), i.Texto("TIPO_REF"), i.Texto("TIPO_PROD").trimmed(),
                  i.Valor("VLR_PREC_TAB").toDouble()}
            .Grava(m_ctx, idC170);

    const QString cstGrupo = TAgrupaAnalitico::CstComoEscrito(cstLido);
    m_c190.Soma(cstLido, i.Texto("CFOP").trimmed(), i.Valor("PERC_ICMS"),
                {i.Valor("VL_OPR").toDouble(), i.Valor("BASE_ICMS").toDouble(), i.Valor("VLR_ICMS").toDouble(),
                 i.Valor("BASE_SUBSTITUTO").toDouble(), i.Valor("VLR_SUBSTITUTO").toDouble(),
                 ReduzBase(cstGrupo) ? i.Valor("VL_RED_BC").toDouble() : 0.0, vlIpi});
}
