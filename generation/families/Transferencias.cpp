// Incoming transfers from the company's other stores: C100, C170, C173 and
// C190 rows.
#include "generation/families/Transferencias.h"
#include "generation/RegistrosStaging.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "erp/FluxoErp.h"
#include "erp/LeitorErp.h"
#include "generation/families/LoteC173.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

namespace {

// Issued in the period, numbered and not cancelled. Transfers and items are
// read in this order: by sending store, then by transfer.
const QString kFiltro = QStringLiteral("WHERE (T.DT_EMISSAO>=:DTINI AND T.DT_EMISSAO<=:DTFIM)\n"
                                       "AND T.NRO_NOTA > 0\n"
                                       "AND (T.STATUS_CANCELADA <> 'C' OR T.STATUS_CANCELADA IS NULL)\n");
const QString kOrdem = QStringLiteral("ORDER BY T.LOJA,T.CODIGO");

const QString kSqlTransferencias = QStringLiteral("SELECT\n"
                                                  "T.CODIGO,T.LOJA,{T=TRFENTRA.SERIE_NOTA} AS SERIE_NOTA,T.NRO_NOTA,"
                                                  "{T=TRFENTRA.CHAVE_NFE} AS CHAVE_NFE,T.VLRTOT_NOTA,\n"
                                                  "T.VLRTOT_PROD,{T=TRFENTRA.TIPO_FRETE} AS TIPO_FRETE,T.DT_EMISSAO\n"
                                                  "FROM TRFENTRA T\n")
                                   + kFiltro + kOrdem;

const QString kSqlItens = QStringLiteral("SELECT\n"
                                         "T.CODIGO,I.SEQ_PRODUTO,I.COD_PRODUTO,I.QUANTIDADE,I.VLR_TOTAL,"
                                         "{I=TRFENTRAITEM.COD_STRIB} AS COD_STRIB,{I=TRFENTRAITEM.CFOP} AS CFOP,\n"
                                         "{P=ACADPROD.UNIDADE} AS UNIDADE,{P=ACADPROD.TIPO_PRODUTO} AS TIPO_PRODUTO,"
                                         "{P=ACADPROD.ORIGEM_MERCADORIA} AS ORIGEM_MERCADORIA,"
                                         "{P=ACADPROD.NRLOTE} AS NRLOTE,P.DATA_FABRICACAO,P.DATA_VALIDADE,\n"
                                         "{P=ACADPROD.TIPO_REF} AS TIPO_REF,{P=ACADPROD.TIPO_PROD} AS TIPO_PROD,"
                                         "P.VLR_PREC_TAB,I.VLR_UNITARIO\n"
                                         "FROM TRFENTRA T\n"
                                         "INNER JOIN TRFENTRAITEM I ON I.CODIGO_TRANSF=T.CODIGO\n"
                                         "LEFT JOIN ACADPROD P ON P.CODIGO=I.COD_PRODUTO\n")
                          + kFiltro + kOrdem + QStringLiteral(",I.SEQ_PRODUTO");

const QString kSqlLojas = QStringLiteral("SELECT DISTINCT T.LOJA FROM TRFENTRA T\n") + kFiltro;
const QString kSqlProdutos = QStringLiteral("SELECT DISTINCT I.COD_PRODUTO FROM TRFENTRA T\n"
                                            "INNER JOIN TRFENTRAITEM I ON I.CODIGO_TRANSF=T.CODIGO\n")
                             + kFiltro;

// Zero-padded to at least `digitos` digits, the sign in front.
QString Zeros(qint64 n, int digitos)
{
    const QString d = QString::number(n < 0 ? -n : n).rightJustified(digitos, u'0');
    return n < 0 ? u'-' + d : d;
}

// The digits of a text; `padrao` when it has none.
QString DigitosOu(const QString &texto, const QString &padrao)
{
    const QString d = TStr::SoNumero(texto, 1000);
    return d.isEmpty() ? padrao : d;
}

QVariant Data(const TCursorErp &c, TNomeColuna coluna)
{
    return c.Nulo(coluna) ? QVariant() : QVariant(c.Valor(coluna).toDate());
}

using Fluxo = TFluxoErp<qint64>;

} // namespace

QString TTransferencias::ComporCst(const QString &codStrib, const QString &origem)
{
    const QString cst = TStr::SoNumero(codStrib, 1000);
    return cst.size() < 3 ? origem.trimmed() + cst : cst;
}

void TTransferencias::GravaREG_C100_TRANSFENTRA()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C100_TRANSFENTRA"));
    TBancoTrabalho &dtm = m_ctx.Staging();
    TLeitorErp &erp = m_ctx.Erp();
    TCadastros &cadastros = m_ctx.Cadastros();
    const TLeitorErp::Parametros periodo{{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                         {QStringLiteral(":DTFIM"), m_ctx.Fim()}};
    const bool medicamentos = m_ctx.Opcoes().Medicamentos;
    cadastros.CarregaParticipantes(u'E', kSqlLojas, periodo);
    cadastros.CarregaProdutos(kSqlProdutos, periodo);

    m_ctx.IniciaEtapa(QStringLiteral("Transferências de entrada"),
                      m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*) FROM TRFENTRA T\n") + kFiltro, periodo));
    TCursorErp q = erp.Abre(kSqlTransferencias, periodo);
    Fluxo itens(erp.Abre(kSqlItens, periodo), [](const TCursorErp &c) { return c.Valor("CODIGO").toLongLong(); });
    while (q.Proximo()) {
        m_ctx.AvancaEtapa();
        m_ctx.DefineReg(QStringLiteral("C100-4.1"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const qint64 codigo = q.Valor("CODIGO").toLongLong();
        const QString codPart = u'E' + q.Texto("LOJA");
        cadastros.Grava0150(codPart);
        const QDate emissao = q.Valor("DT_EMISSAO").toDate();

        // A transfer received is an entry of this establishment, issued by
        // the sending one.
        const qint64 idC100 = dtm.ProximoID(QStringLiteral("REG_C100"));
        TLinhaC100{
            .IND_OPER = QStringLiteral("0"),
            .IND_EMIT = QStringLiteral("1"),
            .COD_PART = codPart,
            .COD_MOD = QStringLiteral("55"),
            .COD_SIT = QStringLiteral("00"),
            .SER = DigitosOu(q.Texto("SERIE_NOTA"), QStringLiteral("1")),
            .NUM_DOC = q.Texto("NRO_NOTA"),
            .CHV_NFE = q.Texto("CHAVE_NFE"),
            .DT_DOC = emissao,
            .DT_E_S = emissao,
            .VL_DOC = q.Valor("VLRTOT_NOTA").toDouble(),
            .IND_PGTO = QStringLiteral("2"),
            .VL_DESC = 0.0,
            .VL_ABAT_NT = 0.0,
            .VL_MERC = q.Valor("VLRTOT_PROD").toDouble(),
            .IND_FRT = DigitosOu(q.Texto("TIPO_FRETE"), QStringLiteral("9")),
            .VL_FRT = 0.0,
            .VL_SEG = 0.0,
            .VL_OUT_DA = 0.0,
            .VL_BC_ICMS = 0.0,
            .VL_ICMS = 0.0,
            .VL_BC_ICMS_ST = 0.0,
            .VL_ICMS_ST = 0.0,
            .VL_IPI = 0.0,
            .VL_PIS = 0.0,
            .VL_COFINS = 0.0,
            .VL_PIS_ST = 0.0,
            .VL_COFINS_ST = 0.0,
        }.Grava(dtm, idC100, 0);

        m_c190.Limpa();
        for (; itens.De(codigo); itens.Avanca()) {
            const TCursorErp &i = itens.Linha();
            m_ctx.DefineReg(QStringLiteral("C170"));
            m_ctx.MostraProgresso(QStringLiteral("L"));
            const QString seq = i.Texto("SEQ_PRODUTO");
            const QString cst = ComporCst(i.Texto("COD_STRIB"), i.Texto("ORIGEM_MERCADORIA"));
            if (cst.size() != 3)
                m_ctx.AdicionarErro(QStringLiteral("[ERRO C170.10] CST_ICMS Inválido Transf/Item Nº:") + Zeros(codigo, 5)
                                        + u'/' + Zeros(i.Valor("SEQ_PRODUTO").toLongLong(), 2),
                                    QStringLiteral("Cancelar a Transferencia:\"") + QString::number(codigo)
                                        + QStringLiteral(" refazer com ATENÇÃO ao CST"));
            const QString cfop = TStr::SoNumero(i.Texto("CFOP"), 1000);
            const double qtd = i.Valor("QUANTIDADE").toDouble();

            const qint64 idC170 = dtm.ProximoID(QStringLiteral("REG_C170"));
            const QString codItem = cadastros.Grava0200(i.Valor("COD_PRODUTO").toLongLong());
            const QString unid = cadastros.Grava0190(i.Texto("UNIDADE"));
            TLinhaC170{
                .NUM_ITEM = seq,
                .COD_ITEM = codItem,
                .DESCR_COMPL = QString(),
                .QTD = qtd,
                .UNID = unid,
                .VL_ITEM = i.Valor("VLR_TOTAL").toDouble(),
                .VL_DESC = 0.0,
                .IND_MOV = i.Texto("TIPO_PRODUTO") == u"S"
                                                                                    ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"),
                .CST_ICMS = cst,
                .CFOP = cfop,
                .COD_NAT = QString(),
                .VL_BC_ICMS = 0.0,
                .ALIQ_ICMS = 0.0,
                .VL_ICMS = 0.0,
                .VL_BC_ICMS_ST = 0.0,
                .ALIQ_ST = 0.0,
                .VL_ICMS_ST = 0.0,
                .IND_APUR = QStringLiteral("0"),
                .CST_IPI = QStringLiteral("03"),
                .COD_ENQ = QString(),
                .VL_BC_IPI = 0.0,
                .ALIQ_IPI = 0.0,
                .VL_IPI = 0.0,
                .CST_PIS = QString(),
                .VL_BC_PIS = 0.0,
                .ALIQ_PIS_PERC = 0.0,
                .QUANT_BC_PIS = 0.0,
                .ALIQ_PIS_REAIS = 0.0,
                .VL_PIS = 0.0,
                .CST_COFINS = QString(),
                .VL_BC_COFINS = 0.0,
                .ALIQ_COFINS_PERC = 0.0,
                .QUANT_BC_COFINS = 0.0,
                .ALIQ_COFINS_REAIS = 0.0,
                .VL_COFINS = 0.0,
                .COD_CTA = QString(),
            }.Grava(dtm, idC170, idC100);

            // Every transfer is an NF-e (model 55), which carries lot rows;
            // an item without a lot number has none to declare.
            if (medicamentos)
                TLoteC173{i.Texto("NRLOTE").trimmed(), qtd, Data(i, "DATA_FABRICACAO"), Data(i, "DATA_VALIDADE"),
                          i.Texto("TIPO_REF"), i.Texto("TIPO_PROD").trimmed(), i.Valor("VLR_PREC_TAB").toDouble()}
                    .Grava(m_ctx, idC170);

            // Transfers carry no tax: a group's value is quantity times unit
            // price, and it is keyed on the CST and CFOP the item carries.
            TAgrupaAnalitico::Valores v;
            v.vlOpr = qtd * i.Valor("VLR_UNITARIO").toDouble();
            m_c190.Soma(cst, cfop, 0.0, v);
        }

        m_c190.Grava(dtm, idC100, [this] {
            m_ctx.DefineReg(QStringLiteral("C190"));
            m_ctx.MostraProgresso(QStringLiteral("L"));
        });
        m_c190.Limpa();
    }
    itens.ConfereFim(QStringLiteral("Item de transferência"));
}
