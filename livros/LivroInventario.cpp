// Registro de Inventário (model 7): each inventory's items in three groups
// by ownership (the taxpayer's in its own hands, the taxpayer's with third
// parties, third parties' with the taxpayer), each group by NCM with a total
// per NCM and the group's total, the third party named.
#include "livros/CorpoLivros.h"
#include "livros/OrdemLivro.h"

using namespace FormatoLivro;

namespace {

QString Motivo(const QString &m)
{
    static const QHash<QString, QString> motivos{
        {"01", "no final do período"},
        {"02", "na mudança de forma de tributação da mercadoria"},
        {"03", "na solicitação da baixa cadastral, paralisação temporária e outras situações"},
        {"04", "na alteração de regime de pagamento"},
        {"05", "por determinação dos fiscos"},
        {"06", "para controle das mercadorias sujeitas à substituição tributária"}};
    return motivos.value(m, m);
}

const QString &Propriedade(int p)
{
    static const QString nomes[3] = {QStringLiteral("Do informante, em seu poder"),
                                     QStringLiteral("Do informante, com terceiros"),
                                     QStringLiteral("De terceiros, com o informante")};
    return nomes[qBound(0, p, 2)];
}

QList<ColunaLivro> Colunas()
{
    const QString valor = QStringLiteral("Valor");
    return {{QStringLiteral("Classificação fiscal (NCM)"), 1, false, QStringLiteral("99999999")},
            {QStringLiteral("Código"), 1.2},
            {QStringLiteral("Discriminação"), 4},
            {QStringLiteral("Quantidade"), 1, true, QStringLiteral("9.999.999,999")},
            {QStringLiteral("Unidade"), 1.3},
            {QStringLiteral("Unitário"), 1, true, QStringLiteral("9.999.999,999999"), valor},
            {QStringLiteral("Parcial"), 1, true, QStringLiteral("999.999.999,99"), valor},
            {QStringLiteral("Total"), 1, true, QStringLiteral("999.999.999,99"), valor},
            {QStringLiteral("Observações"), 3}};
}

struct Grupos
{
    Grupos(PaginaLivro &pagina, const InventarioLivro &inventario) : p(pagina), inv(inventario) {}
    PaginaLivro &p;
    const InventarioLivro &inv;
    int propriedade = -1;
    QString ncm;
    bool emNcm = false;
    qint64 totalNcm = 0, totalGrupo = 0;

    void FechaNcm()
    {
        if (emNcm)
            p.Linha({QStringLiteral("Total da classificação %1").arg(ncm.isEmpty() ? QStringLiteral("sem NCM") : ncm),
                     QString(), QString(), QString(), Reais(totalNcm)},
                    true, 4);
        emNcm = false;
        totalNcm = 0;
    }
    void FechaGrupo()
    {
        FechaNcm();
        if (propriedade >= 0) {
            p.Linha({QStringLiteral("Total - %1").arg(Propriedade(propriedade)), QString(), QString(), QString(),
                     Reais(totalGrupo)},
                    true, 4);
            p.Colunas({});
            p.Espaco();
        }
        totalGrupo = 0;
    }
    void Item(const ItemInventario &it)
    {
        if (it.propriedade != propriedade) {
            FechaGrupo();
            propriedade = it.propriedade;
            p.Titulo(Propriedade(propriedade), 4);
            p.Colunas(Colunas(), 6.5);
        }
        if (!emNcm || it.ncm != ncm) {
            FechaNcm();
            ncm = it.ncm;
            emNcm = true;
        }
        QStringList obs;
        if (!it.participante.isEmpty())
            obs << (it.propriedade == 1 ? QStringLiteral("Em poder de %1") : QStringLiteral("Propriedade de %1"))
                       .arg(it.participante);
        if (!it.observacao.isEmpty())
            obs << it.observacao;
        p.Linha({it.ncm, it.codigo, it.descricao, Fixo(it.quantidade, 3), it.unidade,
                 Casas(it.valorUnitario, inv.casasUnitario), Reais(it.valor), QString(), obs.join(QStringLiteral("; "))});
        totalNcm += it.valor;
        totalGrupo += it.valor;
    }
};

} // namespace

QString CorpoLivros::Inventario(PaginaLivro &p, const ResumoEfd &r)
{
    for (int i = 0; i < r.inventarios.size(); ++i) {
        const InventarioLivro &inv = r.inventarios.at(i);
        p.Titulo(QStringLiteral("Inventário em %1, %2").arg(Data(inv.data), Motivo(inv.motivo)));
        Grupos g(p, inv);
        const QString erro = r.ordem->Itens(i, [&g](const ItemInventario &it) { g.Item(it); });
        if (!erro.isEmpty())
            return erro;
        g.FechaGrupo();
        p.Colunas(Colunas(), 6.5);
        for (int prop = 0; prop < 3; ++prop)
            p.Linha({QStringLiteral("Total - %1").arg(Propriedade(prop)), QString(), QString(), QString(),
                     Reais(inv.porPropriedade[prop])},
                    false, 4);
        p.Linha({QStringLiteral("Total do inventário"), QStringLiteral("%1 itens").arg(inv.itens), QString(), QString(),
                 Reais(inv.total)},
                true, 4);
        p.Colunas({});
        if (inv.total != inv.valorInformado)
            p.Texto(QStringLiteral("Valor do inventário informado no arquivo (H005): %1").arg(Reais(inv.valorInformado)));
        p.Espaco();
    }
    return {};
}
