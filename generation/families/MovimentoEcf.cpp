// The fiscal-printer movement of a period, read set-based and held per
// printer and day.
#include "generation/families/MovimentoEcf.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "erp/LeitorErp.h"
#include "common/TStr.h"

namespace {

const QString kSqlTerminais = QStringLiteral("SELECT\n"
                                             "{CAIXA_PDV.MODELO_IMPRESSORA} AS MODELO_IMPRESSORA,"
                                             "{CAIXA_PDV.MODELO_ECF} AS MODELO_ECF,\n"
                                             "{CAIXA_PDV.ECF_NUM_SERIE} AS ECF_NUM_SERIE,"
                                             "{CAIXA_PDV.ECF_NUM_CXA} AS ECF_NUM_CXA\n"
                                             "FROM CAIXA_PDV");

// The reductions of the period, per printer in counter order.
const QString kSqlReducoes = QStringLiteral(
    "SELECT\n"
    "{REDUCAO_Z.NUM_SERIE_ECF} AS NUM_SERIE_ECF,\n"
    "DATA_MOVIMENTO,DATA,CRO_ECF,CRZ_ECF,COO_FIN_ECF,VLR_GTOT,VLR_VBRUT,\n"
    "ICMS_NT,ICMS_ST,ICMS_ISENTO,DESCONTOS,CANCELAMENTOS,\n"
    "ISSQN_NT,ISSQN_ST,ISSQN_ISENTO,DESCONTOSISSQN,CANCELAMENTOSISSQN\n"
    "FROM REDUCAO_Z\n"
    "WHERE (DATA_MOVIMENTO>=:DTINI AND DATA_MOVIMENTO<=:DTFIM)\n"
    "AND NUM_SERIE_ECF IS NOT NULL\n"
    "ORDER BY CRZ_ECF,RDB$DB_KEY");

// The days whose items the reductions of the period summarise.
const QString kDiasResumo = QStringLiteral("(SELECT DISTINCT R.DATA FROM REDUCAO_Z R\n"
                                           "WHERE R.DATA_MOVIMENTO>=:DTINI AND R.DATA_MOVIMENTO<=:DTFIM) D\n"
                                           "INNER JOIN CUPOM C ON C.DATA=D.DATA\n");

// Item summaries per printer, day and totaliser, cancelled coupons left out.
const QString kSqlResumos = QStringLiteral("SELECT\n"
                                           "{C=CUPOM.NUMSERIE_ECF} AS NUMSERIE_ECF,C.DATA,{I=CUPOMITEM.TP_TRIB} AS TP_TRIB,"
                                           "I.COD_PRODUTO,{I=CUPOMITEM.UNIDADE} AS UNIDADE,\n"
                                           "SUM(COALESCE(I.QUANTIDADE,0)) AS SOMA_QUANTIDADE,"
                                           "SUM(COALESCE(I.VLR_UNIT,0)) AS SOMA_VLR_UNIT\n"
                                           "FROM ")
                            + kDiasResumo
                            + QStringLiteral("INNER JOIN CUPOMITEM I ON I.CODIGO_VENDA=C.CODIGO_VENDA\n"
                                             "WHERE COALESCE(TRIM(C.COD_SIT_SPED),'')<>'02'\n"
                                             "GROUP BY C.NUMSERIE_ECF,C.DATA,I.TP_TRIB,I.COD_PRODUTO,I.UNIDADE\n"
                                             "ORDER BY C.NUMSERIE_ECF,C.DATA,I.TP_TRIB,I.COD_PRODUTO,I.UNIDADE");

// Coupons of the period; a sale without a customer record keeps its coupon.
const QString kSqlCupons = QStringLiteral("SELECT\n"
                                          "C.CODIGO_VENDA,{C=CUPOM.NUMSERIE_ECF} AS NUMSERIE_ECF,C.DATA,C.NUMCOO_ECF,"
                                          "{C=CUPOM.COD_SIT_SPED} AS COD_SIT_SPED,\n"
                                          "C.VLR_TOTAL,{CL=ACADCLIE.CPF} AS CPF,{CL=ACADCLIE.CGC} AS CGC,"
                                          "{CL=ACADCLIE.NOME} AS NOME\n"
                                          "FROM CUPOM C\n"
                                          "LEFT JOIN VENDAS V ON V.CODIGO=C.CODIGO_VENDA\n"
                                          "LEFT JOIN ACADCLIE CL ON CL.CODIGO=V.COD_CLIENTE\n"
                                          "WHERE C.DATA>=:DTINI AND C.DATA<=:DTFIM\n"
                                          "ORDER BY C.NUMCOO_ECF,C.CODIGO_VENDA");

const QString kVendasDoPeriodo = QStringLiteral("(SELECT DISTINCT CODIGO_VENDA FROM CUPOM\n"
                                                "WHERE DATA>=:DTINI AND DATA<=:DTFIM) S\n");

// Items of the period's coupons in the order the ERP stored them.
const QString kSqlItens = QStringLiteral("SELECT\n"
                                         "CI.CODIGO_VENDA,CI.COD_PRODUTO,CI.QUANTIDADE,CI.VLR_UNIT,\n"
                                         "{VI=VENDITEM.CFOP} AS CFOP,VI.PERC_ICMS_ECF,"
                                         "{VI=VENDITEM.COD_STRIB} AS COD_STRIB,\n"
                                         "{P=ACADPROD.ORIGEM_MERCADORIA} AS ORIGEM_MERCADORIA,"
                                         "{P=ACADPROD.UNIDADE} AS UNIDADE,P.CODIGO,"
                                         "{P=ACADPROD.TIPO_PRODUTO} AS TIPO_PRODUTO\n"
                                         "FROM ")
                          + kVendasDoPeriodo
                          + QStringLiteral("INNER JOIN CUPOMITEM CI ON CI.CODIGO_VENDA=S.CODIGO_VENDA\n"
                                           "LEFT JOIN VENDITEM VI ON VI.CODIGO_VENDA=CI.CODIGO_VENDA AND VI.COD_PRODUTO=CI.COD_PRODUTO\n"
                                           "LEFT JOIN ACADPROD P ON P.CODIGO=CI.COD_PRODUTO\n"
                                           "ORDER BY CI.RDB$DB_KEY,VI.RDB$DB_KEY");

// Card installments of the coupons' sales.
const QString kSqlParcelas = QStringLiteral("SELECT\n"
                                            "V.CODIGO,PR.VALOR,M.ADMIN_CARTAO,{M=TPMOEDAS.TPMOEDA_SPED} AS TPMOEDA_SPED\n"
                                            "FROM ")
                             + kVendasDoPeriodo
                             + QStringLiteral("INNER JOIN VENDAS V ON V.CODIGO=S.CODIGO_VENDA\n"
                                              "INNER JOIN PARCRECE PR ON PR.LANCTO=V.LANCTO_CTARECEBER\n"
                                              "LEFT JOIN TPMOEDAS M ON M.CODIGO=PR.MOEDA_APAGAR\n"
                                              "WHERE UPPER(TRIM(M.TPMOEDA_SPED)) IN ('CC','CD')\n"
                                              "ORDER BY V.CODIGO,PR.LANCTO,PR.RDB$DB_KEY");

// Products of the item summaries and, with the coupons, of their items.
const QString kSqlProdutosResumo = QStringLiteral("SELECT DISTINCT I.COD_PRODUTO FROM ")
                                   + kDiasResumo
                                   + QStringLiteral("INNER JOIN CUPOMITEM I ON I.CODIGO_VENDA=C.CODIGO_VENDA");
const QString kSqlProdutosCupons = QStringLiteral("SELECT CI.COD_PRODUTO FROM CUPOM C\n"
                                                  "INNER JOIN CUPOMITEM CI ON CI.CODIGO_VENDA=C.CODIGO_VENDA\n"
                                                  "WHERE C.DATA>=:DTINI2 AND C.DATA<=:DTFIM2");

double Numero(const TCursorErp &c, TNomeColuna coluna)
{
    return c.Nulo(coluna) ? 0.0 : c.Valor(coluna).toDouble();
}

// The reduction's columns of its partial totalisers, in the order of kCodigos.
constexpr TNomeColuna kColunasTotais[TMovimentoEcf::kTotalizadores] = {
    "ICMS_NT",  "ICMS_ST",  "ICMS_ISENTO",  "DESCONTOS",      "CANCELAMENTOS",
    "ISSQN_NT", "ISSQN_ST", "ISSQN_ISENTO", "DESCONTOSISSQN", "CANCELAMENTOSISSQN"};

} // namespace

const char *const TMovimentoEcf::kCodigos[kTotalizadores] = {"N1",  "F1",  "I1",  "DT", "Can-T",
                                                              "NS1", "FS1", "IS1", "DS", "Can-S"};

QString TMovimentoEcf::Chave(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ')
        --n;
    return texto.left(n);
}

QString TMovimentoEcf::Unico(const QString &texto)
{
    const auto it = m_textos.constFind(texto);
    if (it != m_textos.constEnd())
        return *it;
    m_textos.insert(texto);
    return texto;
}

QString TMovimentoEcf::CstComposto(const QString &codStrib, const QString &origem)
{
    const QString cst = TStr::SoNumero(codStrib, 1000);
    if (codStrib.trimmed().size() >= 3)
        return cst;
    const QString o = origem.trimmed();
    return (o.isEmpty() ? QStringLiteral("0") : o) + cst;
}

bool TMovimentoEcf::LeTerminais()
{
    m_terminais.clear();
    bool temEcf = false;
    TCursorErp c = m_ctx.Erp().Abre(kSqlTerminais);
    while (c.Proximo()) {
        Terminal t;
        t.temImpressora = !c.Texto("MODELO_IMPRESSORA").startsWith(QStringLiteral("00"));
        t.modeloEcf = c.Texto("MODELO_ECF").trimmed();
        t.serie = c.Texto("ECF_NUM_SERIE").trimmed();
        t.caixa = c.Texto("ECF_NUM_CXA").trimmed();
        temEcf = temEcf || t.temImpressora;
        m_terminais.append(t);
    }
    return temEcf;
}

void TMovimentoEcf::Carrega(bool cupons, bool cartoes)
{
    // Counted in the reductions and coupons read, the bulk of the family.
    QString conta = QStringLiteral("SELECT (SELECT COUNT(*) FROM REDUCAO_Z\n"
                                   "WHERE (DATA_MOVIMENTO>=:DTINI AND DATA_MOVIMENTO<=:DTFIM)\n"
                                   "AND NUM_SERIE_ECF IS NOT NULL)");
    TLeitorErp::Parametros p{{QStringLiteral(":DTINI"), m_ctx.Inicio()}, {QStringLiteral(":DTFIM"), m_ctx.Fim()}};
    if (cupons) {
        conta += QStringLiteral("\n+(SELECT COUNT(*) FROM CUPOM WHERE DATA>=:DTINI2 AND DATA<=:DTFIM2)");
        p.append({QStringLiteral(":DTINI2"), m_ctx.Inicio()});
        p.append({QStringLiteral(":DTFIM2"), m_ctx.Fim()});
    }
    m_ctx.IniciaEtapa(QStringLiteral("Reduções Z e cupons fiscais"),
                      m_ctx.ContaErp(conta + QStringLiteral("\nFROM RDB$DATABASE"), p));
    LeReducoes();
    CarregaProdutos(cupons);
    LeResumos();
    if (!cupons)
        return;
    LeCupons();
    LeItens();
    if (cartoes)
        LeParcelas();
}

void TMovimentoEcf::CarregaProdutos(bool cupons)
{
    TLeitorErp::Parametros p{{QStringLiteral(":DTINI"), m_ctx.Inicio()}, {QStringLiteral(":DTFIM"), m_ctx.Fim()}};
    QString sql = kSqlProdutosResumo;
    if (cupons) {
        sql += QStringLiteral("\nUNION\n") + kSqlProdutosCupons;
        p.append({QStringLiteral(":DTINI2"), m_ctx.Inicio()});
        p.append({QStringLiteral(":DTFIM2"), m_ctx.Fim()});
    }
    m_ctx.Cadastros().CarregaProdutos(sql, p);
}

void TMovimentoEcf::LeReducoes()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlReducoes, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                   {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        m_ctx.AvancaEtapa();
        Reducao z;
        z.dataMovimento = c.Valor("DATA_MOVIMENTO").toDate();
        z.data = c.Valor("DATA").toDate();
        z.cro = c.Texto("CRO_ECF");
        z.crz = c.Texto("CRZ_ECF");
        z.cooFin = c.Texto("COO_FIN_ECF");
        z.linha = c.Nulo("CRZ_ECF") ? 0 : c.Valor("CRZ_ECF").toLongLong();
        z.gtFin = Numero(c, "VLR_GTOT");
        z.vlBrt = Numero(c, "VLR_VBRUT");
        for (int i = 0; i < kTotalizadores; ++i)
            z.totais[i] = Numero(c, kColunasTotais[i]);
        m_reducoes[Chave(c.Texto("NUM_SERIE_ECF"))].append(z);
    }
}

void TMovimentoEcf::LeResumos()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlResumos, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                  {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        if (c.Nulo("NUMSERIE_ECF") || c.Nulo("TP_TRIB"))
            continue; // no printer or no totaliser: no reduction summarises it
        ResumoItem r;
        r.produto = c.Valor("COD_PRODUTO").toLongLong();
        r.unidade = c.Texto("UNIDADE");
        r.qtd = Numero(c, "SOMA_QUANTIDADE");
        r.valor = Numero(c, "SOMA_VLR_UNIT");
        m_resumos[{Chave(c.Texto("NUMSERIE_ECF")), c.Valor("DATA").toDate()}][Chave(c.Texto("TP_TRIB"))].append(r);
    }
}

QList<TMovimentoEcf::ResumoItem> TMovimentoEcf::Resumo(const QString &serie, const QDate &dia,
                                                       const QString &totalizador) const
{
    return m_resumos.value({Chave(serie), dia}).value(totalizador);
}

void TMovimentoEcf::LeCupons()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlCupons, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                 {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        m_ctx.AvancaEtapa();
        if (c.Nulo("NUMSERIE_ECF"))
            continue;
        Cupom k;
        k.venda = c.Valor("CODIGO_VENDA").toInt();
        k.data = c.Valor("DATA").toDate();
        k.numero = c.Texto("NUMCOO_ECF");
        k.situacao = c.Texto("COD_SIT_SPED").trimmed();
        k.regular = Chave(c.Texto("COD_SIT_SPED")) == u"00";
        k.total = Numero(c, "VLR_TOTAL");
        k.cpf = c.Texto("CPF");
        k.cgc = c.Texto("CGC");
        k.nome = c.Texto("NOME");
        m_cupons[{Chave(c.Texto("NUMSERIE_ECF")), k.data}].append(k);
    }
}

void TMovimentoEcf::LeItens()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlItens, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        Item i;
        i.produto = c.Valor("COD_PRODUTO").toLongLong();
        i.qtd = Numero(c, "QUANTIDADE");
        i.valor = Numero(c, "VLR_UNIT");
        i.cfop = Unico(TStr::SoNumero(c.Texto("CFOP"), 1000));
        i.aliquota = Numero(c, "PERC_ICMS_ECF");
        i.cst = Unico(CstComposto(c.Texto("COD_STRIB"), c.Texto("ORIGEM_MERCADORIA")));
        i.unidade = Unico(c.Texto("UNIDADE"));
        // A product with no type is goods; one missing from the product
        // table cannot be declared item by item.
        i.declarado = !c.Nulo("CODIGO") && Chave(c.Texto("TIPO_PRODUTO")) != u"S";
        m_itens[c.Valor("CODIGO_VENDA").toInt()].append(i);
    }
}

void TMovimentoEcf::LeParcelas()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlParcelas, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                   {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo())
        m_parcelas[c.Valor("CODIGO").toInt()].append(
            {Numero(c, "VALOR"), c.Nulo("ADMIN_CARTAO") ? QString() : c.Texto("ADMIN_CARTAO").trimmed(),
             c.Texto("TPMOEDA_SPED").trimmed().toUpper()});
}
