// Block H: the physical inventory (H005, H010).
#include "generation/families/Inventario.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "erp/LeitorErp.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <QList>

#include <utility>

namespace {

// The inventoried rows of the date: a positive balance and unit cost.
const QString kFiltro = QStringLiteral("FROM INVENTARIO I\n"
                                       "WHERE I.SALDO_INVENTARIO>0\n"
                                       "AND I.CUSTO_UNIT>0\n"
                                       "AND I.DATA=:DAT");

// In product order; a product held by several owners comes once per owner,
// the company's own stock first.
const QString kSqlInventario = QStringLiteral("SELECT\n"
                                              "I.COD_PRODUTO,I.CUSTO_TOTAL,I.SALDO_INVENTARIO,\n"
                                              "{I=INVENTARIO.IND_PROP} AS IND_PROP,I.PARTICIPANTE,\n"
                                              "{P=ACADPROD.TIPO_PRODUTO} AS TIPO_PRODUTO,\n"
                                              "{P=ACADPROD.UNIDADE} AS UNIDADE\n"
                                              "FROM INVENTARIO I\n"
                                              "LEFT JOIN ACADPROD P ON P.CODIGO=I.COD_PRODUTO\n"
                                              "WHERE I.SALDO_INVENTARIO>0\n"
                                              "AND I.CUSTO_UNIT>0\n"
                                              "AND I.DATA=:DAT\n"
                                              "ORDER BY I.COD_PRODUTO,I.IND_PROP,I.PARTICIPANTE");

struct ItemInventario
{
    qint64 produto = 0;
    double custoTotal = 0;
    double saldo = 0;
    QString indProp;
    QString participante;
    QString unidade;
};

} // namespace

void TInventario::GravaREG_H005()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_H005"));
    if (!m_ctx.Opcoes().Inventario)
        return;

    const QDate data = DataInventario(m_ctx.Fim());
    const TLeitorErp::Parametros parametros{{QStringLiteral(":DAT"), data}};
    TCadastros &cadastros = m_ctx.Cadastros();
    cadastros.CarregaProdutos(QStringLiteral("SELECT DISTINCT I.COD_PRODUTO\n") + kFiltro, parametros);
    cadastros.CarregaParticipantes(u'C', QStringLiteral("SELECT DISTINCT I.PARTICIPANTE\n") + kFiltro
                                             + QStringLiteral("\nAND I.IND_PROP='1'"),
                                   parametros);
    cadastros.CarregaParticipantes(u'F', QStringLiteral("SELECT DISTINCT I.PARTICIPANTE\n") + kFiltro
                                             + QStringLiteral("\nAND I.IND_PROP='2'"),
                                   parametros);

    // Services are not inventoried: they count neither in the total nor as
    // items. A product missing from the ERP counts.
    QList<ItemInventario> itens;
    double total = 0;
    {
        m_ctx.IniciaEtapa(QStringLiteral("Inventário"),
                          m_ctx.ContaErp(QStringLiteral("SELECT COUNT(*)\n") + kFiltro, parametros));
        TCursorErp q = m_ctx.Erp().Abre(kSqlInventario, parametros);
        while (q.Proximo()) {
            m_ctx.AvancaEtapa();
            m_ctx.DefineReg(QStringLiteral("H005"));
            m_ctx.MostraProgresso(QStringLiteral("L"));
            if (q.Texto("TIPO_PRODUTO") == u"S")
                continue;
            ItemInventario i;
            i.produto = q.Valor("COD_PRODUTO").toLongLong();
            i.custoTotal = q.Valor("CUSTO_TOTAL").toDouble();
            i.saldo = q.Valor("SALDO_INVENTARIO").toDouble();
            i.indProp = q.Texto("IND_PROP").trimmed();
            i.participante = q.Texto("PARTICIPANTE").trimmed();
            i.unidade = q.Texto("UNIDADE");
            total += i.custoTotal;
            itens.append(std::move(i));
        }
    }

    TBancoTrabalho &dtm = m_ctx.Staging();
    const qint64 idH005 = dtm.ProximoID(QStringLiteral("REG_H005"));
    dtm.Insere(QStringLiteral("REG_H005"), {{QStringLiteral("ID"), idH005},
                                            {QStringLiteral("REG"), QStringLiteral("H005")},
                                            {QStringLiteral("DT_INV"), data},
                                            {QStringLiteral("VL_INV"), total},
                                            {QStringLiteral("MOT_INV"), QStringLiteral("01")}});

    for (const ItemInventario &i : std::as_const(itens)) {
        m_ctx.DefineReg(QStringLiteral("H010"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const QString produto = QString::number(i.produto);
        const QString dicaInventario = QStringLiteral("Corrigir o Inventário do Produto com o CODIGO:\"") + produto + u'"';
        if (i.custoTotal <= 0)
            m_ctx.AdicionarErro(QStringLiteral("[ERRO H010.06] Custo Total do Item: ZERADO (Cod Produto = ") + produto
                                    + QStringLiteral(" )"),
                                dicaInventario);

        // The owner: 0 (or none given) the company's own stock in its hands,
        // 1 its stock held by a customer, 2 a supplier's stock it holds.
        const QString indProp = i.indProp.isEmpty() ? QStringLiteral("0") : i.indProp;
        QString codPart;
        if (indProp == u"1") {
            cadastros.Grava0150(QStringLiteral("C") + i.participante);
            codPart = TStr::SoNumero(i.participante, 1000);
        } else if (indProp == u"2") {
            codPart = QStringLiteral("F") + i.participante;
            cadastros.Grava0150(codPart);
        } else if (indProp != u"0") {
            m_ctx.AdicionarErro(QStringLiteral("[ERRO H010.07] Indicador de Propriedade Inválido: \"") + indProp
                                    + QStringLiteral("\" (Cod Produto = ") + produto + QStringLiteral(" )"),
                                dicaInventario);
        }

        const qint64 id = dtm.ProximoID(QStringLiteral("REG_H010"));
        const QString codItem = cadastros.Grava0200(i.produto);
        const QString unid = cadastros.Grava0190(i.unidade);
        dtm.Insere(QStringLiteral("REG_H010"), {{QStringLiteral("ID"), id},
                                                {QStringLiteral("ID_PAI"), idH005},
                                                {QStringLiteral("REG"), QStringLiteral("H010")},
                                                {QStringLiteral("COD_ITEM"), codItem},
                                                {QStringLiteral("UNID"), unid},
                                                {QStringLiteral("QTD"), i.saldo},
                                                {QStringLiteral("VL_UNIT"), i.custoTotal / i.saldo},
                                                {QStringLiteral("VL_ITEM"), i.custoTotal},
                                                {QStringLiteral("IND_PROP"), indProp},
                                                {QStringLiteral("COD_PART"), codPart},
                                                {QStringLiteral("TXT_COMPL"), QString()},
                                                {QStringLiteral("COD_CTA"), QStringLiteral("0")},
                                                {QStringLiteral("VL_ITEM_IR"), i.custoTotal}});
    }
}
