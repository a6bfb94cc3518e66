// The fiscal-printer movement of a period, read set-based and held per
// printer and day.
#include "EcfLeitura.h"

#include "Cadastros.h"
#include "ContextoRun.h"
#include "LeitorErp.h"
#include "TStr.h"

namespace {

// Reads the Z reductions, item summaries, coupons, coupon items and card installments of the
// context's date range with one statement each, and files the rows in maps so that later lookups
// need no further query. Carrega drives the readers in a fixed order and stops after the summaries
// when coupons are not wanted. Reductions are keyed by printer, summaries and coupons by printer
// and day, items and installments by sale code. Printer serials pass through Chave on the way in,
// and a lookup has to do the same to find them. LeTerminais stands apart and fills only the list
// of terminals.
const QString kSqlTerminais = QStringLiteral("SELECT\n"
                                             "{CAIXA_PDV.MODELO_IMPRESSORA},{CAIXA_PDV.MODELO_ECF},\n"
                                             "{CAIXA_PDV.ECF_NUM_SERIE},{CAIXA_PDV.ECF_NUM_CXA}\n"
                                             "FROM CAIXA_PDV");

// The reductions of the period, per printer in counter order.
const QString kSqlReducoes = QStringLiteral(
    "SELECT\n"
    "{REDUCAO_Z.NUM_SERIE_ECF},DATA_MOVIMENTO,DATA,CRO_ECF,CRZ_ECF,COO_FIN_ECF,VLR_GTOT,VLR_VBRUT,\n"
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
                                           "{C=CUPOM.NUMSERIE_ECF},C.DATA,{I=CUPOMITEM.TP_TRIB},I.COD_PRODUTO,{I=CUPOMITEM.UNIDADE},\n"
                                           "SUM(COALESCE(I.QUANTIDADE,0)),SUM(COALESCE(I.VLR_UNIT,0))\n"
                                           "FROM ")
                            + kDiasResumo
                            + QStringLiteral("INNER JOIN CUPOMITEM I ON I.CODIGO_VENDA=C.CODIGO_VENDA\n"
                                             "WHERE COALESCE(TRIM(C.COD_SIT_SPED),'')<>'02'\n"
                                             "GROUP BY C.NUMSERIE_ECF,C.DATA,I.TP_TRIB,I.COD_PRODUTO,I.UNIDADE\n"
                                             "ORDER BY C.NUMSERIE_ECF,C.DATA,I.TP_TRIB,I.COD_PRODUTO,I.UNIDADE");

// Coupons of the period; a sale without a customer record keeps its coupon.
const QString kSqlCupons = QStringLiteral("SELECT\n"
                                          "C.CODIGO_VENDA,{C=CUPOM.NUMSERIE_ECF},C.DATA,C.NUMCOO_ECF,{C=CUPOM.COD_SIT_SPED},\n"
                                          "C.VLR_TOTAL,{CL=ACADCLIE.CPF},{CL=ACADCLIE.CGC},{CL=ACADCLIE.NOME}\n"
                                          "FROM CUPOM C\n"
                                          "LEFT JOIN VENDAS V ON V.CODIGO=C.CODIGO_VENDA\n"
                                          "LEFT JOIN ACADCLIE CL ON CL.CODIGO=V.COD_CLIENTE\n"
                                          "WHERE C.DATA>=:DTINI AND C.DATA<=:DTFIM\n"
                                          "ORDER BY C.NUMCOO_ECF,C.CODIGO_VENDA");

// Each sale code comes out once, so a sale with two coupon rows in the period does not bring its
// items and installments in twice.
const QString kVendasDoPeriodo = QStringLiteral("(SELECT DISTINCT CODIGO_VENDA FROM CUPOM\n"
                                                "WHERE DATA>=:DTINI AND DATA<=:DTFIM) S\n");

// Items of the period's coupons in the order the ERP stored them.
const QString kSqlItens = QStringLiteral("SELECT\n"
                                         "CI.CODIGO_VENDA,CI.COD_PRODUTO,CI.QUANTIDADE,CI.VLR_UNIT,\n"
                                         "{VI=VENDITEM.CFOP},VI.PERC_ICMS_ECF,{VI=VENDITEM.COD_STRIB},\n"
                                         "{P=ACADPROD.ORIGEM_MERCADORIA},{P=ACADPROD.UNIDADE},P.CODIGO,{P=ACADPROD.TIPO_PRODUTO}\n"
                                         "FROM ")
                          + kVendasDoPeriodo
                          + QStringLiteral("INNER JOIN CUPOMITEM CI ON CI.CODIGO_VENDA=S.CODIGO_VENDA\n"
                                           "LEFT JOIN VENDITEM VI ON VI.CODIGO_VENDA=CI.CODIGO_VENDA AND VI.COD_PRODUTO=CI.COD_PRODUTO\n"
                                           "LEFT JOIN ACADPROD P ON P.CODIGO=CI.COD_PRODUTO\n"
                                           "ORDER BY CI.RDB$DB_KEY,VI.RDB$DB_KEY");

// Card installments of the coupons' sales.
const QString kSqlParcelas = QStringLiteral("SELECT\n"
                                            "V.CODIGO,PR.VALOR,M.ADMIN_CARTAO,{M=TPMOEDAS.TPMOEDA_SPED}\n"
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
// The date parameters have names of their own because this text is appended to kSqlProdutosResumo,
// which already uses :DTINI and :DTFIM. UNION removes the duplicates, so no DISTINCT is needed
// here.
const QString kSqlProdutosCupons = QStringLiteral("SELECT CI.COD_PRODUTO FROM CUPOM C\n"
                                                  "INNER JOIN CUPOMITEM CI ON CI.CODIGO_VENDA=C.CODIGO_VENDA\n"
                                                  "WHERE C.DATA>=:DTINI2 AND C.DATA<=:DTFIM2");

// A null amount counts as zero, so totals can be used without testing for null.
double Numero(const TCursorErp &c, int i)
{
    return c.Nulo(i) ? 0.0 : c.Valor(i).toDouble();
}

} // namespace

// The order matches the ten columns of kSqlReducoes from ICMS_NT to CANCELAMENTOSISSQN: index 1 is
// F1 here and ICMS_ST there. Moving an entry in one list without the other would pair a total with
// the wrong code.
const char *const TMovimentoEcf::kCodigos[kTotalizadores] = {"N1",  "F1",  "I1",  "DT", "Can-T",
                                                              "NS1", "FS1", "IS1", "DS", "Can-S"};

// Drops trailing blanks only, as SQL does when it compares text: "AB  " and "AB" give one key,
// while " AB" stays a different one.
QString TMovimentoEcf::Chave(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ')
        --n;
    return texto.left(n);
}

// Returns the stored copy of an equal text, adding it on first sight. QString shares its buffer
// between copies, so the many items that repeat a few codes and units hold one buffer per distinct
// text.
QString TMovimentoEcf::Unico(const QString &texto)
{
    const auto it = m_textos.constFind(texto);
    if (it != m_textos.constEnd())
        return *it;
    m_textos.insert(texto);
    return texto;
}

// A code of three or more characters is taken as already carrying its origin. A shorter one gets
// the origin in front, or 0 when the origin is blank: for 60 with origin 1, a 1 is placed before
// the result of SoNumero. The length is measured on the trimmed text, not on the digits left after
// filtering.
QString TMovimentoEcf::CstComposto(const QString &codStrib, const QString &origem)
{
    const QString cst = TStr::SoNumero(codStrib, 1000);
    if (codStrib.trimmed().size() >= 3)
        return cst;
    const QString o = origem.trimmed();
    return (o.isEmpty() ? QStringLiteral("0") : o) + cst;
}

// Rebuilds the terminal list from nothing, so it can be called again, and tells whether at least
// one terminal has a printer. With no rows in CAIXA_PDV the answer is false.
bool TMovimentoEcf::LeTerminais()
{
    m_terminais.clear();
    bool temEcf = false;
    TCursorErp c = m_ctx.Erp().Abre(kSqlTerminais);
    while (c.Proximo()) {
        Terminal t;
        // Only a model that begins with 00 marks a terminal without a printer.
        t.temImpressora = !c.Texto(0).startsWith(QStringLiteral("00"));
        t.modeloEcf = c.Texto(1).trimmed();
        t.serie = c.Texto(2).trimmed();
        t.caixa = c.Texto(3).trimmed();
        temEcf = temEcf || t.temImpressora;
        m_terminais.append(t);
    }
    return temEcf;
}

// Builds the progress total first, then fills the maps. The readers append and nothing here clears
// the maps, so a second call on the same object would hold every row twice. Installments are read
// only when both flags are set, since the return for no coupons comes first.
void TMovimentoEcf::Carrega(bool cupons, bool cartoes)
{
    // Counted in the reductions and coupons read, the bulk of the family.
    QString conta = QStringLiteral("SELECT (SELECT COUNT(*) FROM REDUCAO_Z\n"
                                   "WHERE (DATA_MOVIMENTO>=:DTINI AND DATA_MOVIMENTO<=:DTFIM)\n"
                                   "AND NUM_SERIE_ECF IS NOT NULL)");
    TLeitorErp::Parametros p{{QStringLiteral(":DTINI"), m_ctx.Inicio()}, {QStringLiteral(":DTFIM"), m_ctx.Fim()}};
    if (cupons) {
        // The coupons join the total only when they will be read, which keeps it in step with the
        // AvancaEtapa calls of LeReducoes and LeCupons.
        conta += QStringLiteral("\n+(SELECT COUNT(*) FROM CUPOM WHERE DATA>=:DTINI2 AND DATA<=:DTFIM2)");
        p.append({QStringLiteral(":DTINI2"), m_ctx.Inicio()});
        p.append({QStringLiteral(":DTFIM2"), m_ctx.Fim()});
    }
    // RDB$DATABASE holds exactly one row, so the sum of the subqueries comes back as a single
    // number.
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

// Hands Cadastros a statement that yields product codes instead of a list of codes. The second
// pair of dates is added only together with the part of the statement that names it.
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
        z.dataMovimento = c.Valor(1).toDate();
        z.data = c.Valor(2).toDate();
        z.cro = c.Texto(3);
        z.crz = c.Texto(4);
        z.cooFin = c.Texto(5);
        // The counter in column 4 is kept twice: as text in crz and as a number here, with 0 for
        // null.
        z.linha = c.Nulo(4) ? 0 : c.Valor(4).toLongLong();
        z.gtFin = Numero(c, 6);
        z.vlBrt = Numero(c, 7);
        for (int i = 0; i < kTotalizadores; ++i)
            z.totais[i] = Numero(c, 8 + i);
        // Appending keeps the order of the query, so each printer's list runs by CRZ.
        m_reducoes[Chave(c.Texto(0))].append(z);
    }
}

// Files each summary row under printer and day, then under its totaliser. The day is the coupon
// date, which the statement matches with the DATA of a reduction and not with its DATA_MOVIMENTO;
// a lookup must use the same date.
void TMovimentoEcf::LeResumos()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlResumos, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                  {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        if (c.Nulo(0) || c.Nulo(2))
            continue; // no printer or no totaliser: no reduction summarises it
        ResumoItem r;
        r.produto = c.Valor(3).toLongLong();
        r.unidade = c.Texto(4);
        r.qtd = Numero(c, 5);
        r.valor = Numero(c, 6);
        m_resumos[{Chave(c.Texto(0)), c.Valor(1).toDate()}][Chave(c.Texto(2))].append(r);
    }
}

// An unknown printer, day or totaliser gives an empty list and adds nothing to the map. The serial
// is stripped of trailing blanks here but the totaliser is compared as given, so it must come
// without them, as the entries of kCodigos do.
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
        // Progress advances before the null test because the total set in Carrega counts coupons
        // without a printer too.
        m_ctx.AvancaEtapa();
        if (c.Nulo(1))
            continue;
        Cupom k;
        k.venda = c.Valor(0).toInt();
        k.data = c.Valor(2).toDate();
        k.numero = c.Texto(3);
        k.situacao = c.Texto(4).trimmed();
        // The stored text must be exactly 00 apart from trailing blanks. A value of " 00" is
        // therefore not regular, although situacao, trimmed on both sides, holds 00; a null
        // situation is not regular either.
        k.regular = Chave(c.Texto(4)) == u"00";
        k.total = Numero(c, 5);
        k.cpf = c.Texto(6);
        k.cgc = c.Texto(7);
        k.nome = c.Texto(8);
        m_cupons[{Chave(c.Texto(1)), k.data}].append(k);
    }
}

// Groups the items by sale code, in the order of the statement. An item without a matching
// VENDITEM row is kept, with a rate of 0 and an empty text passed on for its CFOP and tax code.
void TMovimentoEcf::LeItens()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlItens, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo()) {
        Item i;
        i.produto = c.Valor(1).toLongLong();
        i.qtd = Numero(c, 2);
        i.valor = Numero(c, 3);
        // CFOP, tax code and unit repeat across items, so they go through Unico; the numbers are
        // stored as they are.
        i.cfop = Unico(TStr::SoNumero(c.Texto(4), 1000));
        i.aliquota = Numero(c, 5);
        i.cst = Unico(CstComposto(c.Texto(6), c.Texto(7)));
        i.unidade = Unico(c.Texto(8));
        // A product with no type is goods; one missing from the product
        // table cannot be declared item by item.
        i.declarado = !c.Nulo(9) && Chave(c.Texto(10)) != u"S";
        m_itens[c.Valor(0).toInt()].append(i);
    }
}

// Groups the card installments by sale code. The WHERE clause tests a trimmed, upper-case form of
// the kind but the SELECT returns the stored text, so it is normalised again here: "cc " is
// selected and kept as CC. A null administrator becomes a null string and the installment stays in
// the list.
void TMovimentoEcf::LeParcelas()
{
    TCursorErp c = m_ctx.Erp().Abre(kSqlParcelas, {{QStringLiteral(":DTINI"), m_ctx.Inicio()},
                                                   {QStringLiteral(":DTFIM"), m_ctx.Fim()}});
    while (c.Proximo())
        m_parcelas[c.Valor(0).toInt()].append(
            {Numero(c, 1), c.Nulo(2) ? QString() : c.Texto(2).trimmed(), c.Texto(3).trimmed().toUpper()});
}
