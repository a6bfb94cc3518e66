// The one pass over the file: the documents to the books' totals and order,
// block E's assessments, block H's inventories with the units and items.
#include "livros/DocumentosEfd.h"
#include "livros/OrdemLivro.h"

#include "layout/Leiaute.h"

namespace {

// Every amount field of a register, in its version's order (the indicators and dates left out).
QList<QPair<QByteArray, qint64>> Valores(const LinhaEfd &l)
{
    QList<QPair<QByteArray, qint64>> v;
    if (const QList<Leiaute::Campo> *campos = Leiaute::Campos(l.reg, l.versao))
        for (qsizetype i = 1; i < campos->size(); ++i)
            if (campos->at(i).nome.startsWith("VL_") || campos->at(i).nome.startsWith("DEB_ESP"))
                v.append({campos->at(i).nome, l.Centavos(campos->at(i).nome)});
    return v;
}

ApuracaoIcms::Obrigacao Obrigacao(const LinhaEfd &l)
{
    ApuracaoIcms::Obrigacao o;
    o.codigo = l.Texto("COD_OR");
    o.valor = l.Centavos("VL_OR");
    o.vencimento = l.Data("DT_VCTO");
    o.receita = l.Texto("COD_REC");
    o.mesReferencia = l.Texto("MES_REF");
    return o;
}

int CasasDecimais(QByteArrayView v)
{
    const qsizetype virgula = v.indexOf(',');
    return virgula < 0 ? 0 : int(v.size() - virgula - 1);
}

} // namespace

QString LeResumo(const QString &arquivo, ResumoEfd &resumo)
{
    resumo.ordem = std::make_shared<OrdemLivro>();
    OrdemLivro *ordem = resumo.ordem.get();
    if (const QString falha = ordem->Abre(); !falha.isEmpty())
        return falha;
    DocumentosEfd docs([&resumo, ordem](const LinhaLivro &l) {
        (l.saida ? resumo.saidas : resumo.entradas).Soma(l);
        ordem->Documento(l);
    });
    QHash<QByteArray, QString> unidades; // 0190
    QDate e100Inicio, e100Fim;
    const QString erro = LeituraEfd::Percorre(arquivo, [&](const LinhaEfd &l) {
        docs.Linha(l);
        const QByteArrayView r = l.reg;
        if (r == "0190") {
            unidades.insert(l.Campo("UNID").toByteArray(), l.Texto("DESCR"));
        } else if (r == "0200") {
            ordem->Produto(l.Campo("COD_ITEM"), l.Texto("DESCR_ITEM"), l.Texto("COD_NCM"));
        } else if (r == "E100") {
            e100Inicio = l.Data("DT_INI");
            e100Fim = l.Data("DT_FIN");
        } else if (r == "E110") {
            ApuracaoIcms a;
            a.inicio = e100Inicio;
            a.fim = e100Fim;
            if (const QList<Leiaute::Campo> *campos = Leiaute::Campos("E110", l.versao))
                for (qsizetype i = 1; i < campos->size(); ++i)
                    a.valores.append({campos->at(i).nome, l.Centavos(campos->at(i).nome)});
            resumo.apuracoes.append(a);
        } else if (r == "E111" && !resumo.apuracoes.isEmpty()) {
            resumo.apuracoes.last().ajustes.append(
                {l.Texto("COD_AJ_APUR"), l.Texto("DESCR_COMPL_AJ"), l.Centavos("VL_AJ_APUR")});
        } else if (r == "E116" && !resumo.apuracoes.isEmpty()) {
            resumo.apuracoes.last().obrigacoes.append(Obrigacao(l));
        } else if (r == "E200" || r == "E300") {
            ApuracaoUf a;
            a.uf = l.Texto("UF");
            a.inicio = l.Data("DT_INI");
            a.fim = l.Data("DT_FIN");
            (r == "E200" ? resumo.substituicoes : resumo.difal).append(a);
        } else if ((r == "E210" || r == "E220" || r == "E250") && !resumo.substituicoes.isEmpty()) {
            ApuracaoUf &a = resumo.substituicoes.last();
            if (r == "E210")
                a.valores = Valores(l);
            else if (r == "E220")
                a.ajustes.append({l.Texto("COD_AJ_APUR"), l.Texto("DESCR_COMPL_AJ"), l.Centavos("VL_AJ_APUR")});
            else
                a.obrigacoes.append(Obrigacao(l));
        } else if ((r == "E310" || r == "E311" || r == "E316") && !resumo.difal.isEmpty()) {
            ApuracaoUf &a = resumo.difal.last();
            if (r == "E310")
                a.valores = Valores(l);
            else if (r == "E311")
                a.ajustes.append({l.Texto("COD_AJ_APUR"), l.Texto("DESCR_COMPL_AJ"), l.Centavos("VL_AJ_APUR")});
            else
                a.obrigacoes.append(Obrigacao(l));
        } else if (r == "E500") {
            ApuracaoIpi a;
            a.periodicidade = l.Texto("IND_APUR");
            a.inicio = l.Data("DT_INI");
            a.fim = l.Data("DT_FIN");
            resumo.ipi.append(a);
        } else if (r == "E510" && !resumo.ipi.isEmpty()) {
            resumo.ipi.last().porCfop.append({l.Texto("CFOP"), l.Texto("CST_IPI"), l.Centavos("VL_CONT_IPI"),
                                              l.Centavos("VL_BC_IPI"), l.Centavos("VL_IPI")});
        } else if (r == "E520" && !resumo.ipi.isEmpty()) {
            resumo.ipi.last().valores = Valores(l);
        } else if (r == "E530" && !resumo.ipi.isEmpty()) {
            resumo.ipi.last().ajustes.append({l.Campo("IND_AJ") == "1", l.Texto("COD_AJ"), l.Texto("NUM_DOC"),
                                              l.Texto("DESCR_AJ"), l.Centavos("VL_AJ")});
        } else if (r == "H005") {
            InventarioLivro inv;
            inv.data = l.Data("DT_INV");
            inv.valorInformado = l.Centavos("VL_INV");
            inv.motivo = l.Texto("MOT_INV");
            resumo.inventarios.append(inv);
        } else if (r == "H010" && !resumo.inventarios.isEmpty()) {
            InventarioLivro &inv = resumo.inventarios.last();
            ItemInventario item;
            const QByteArrayView prop = l.Campo("IND_PROP");
            item.propriedade = prop == "1" ? 1 : prop == "2" ? 2 : 0;
            const QByteArray unid = l.Campo("UNID").toByteArray();
            item.unidade = unidades.value(unid, LeituraEfd::Texto(unid));
            if (item.propriedade != 0 && !l.Campo("COD_PART").isEmpty())
                item.participante = docs.Participante(l.Campo("COD_PART"));
            item.observacao = l.Texto("TXT_COMPL");
            item.quantidade = LeituraEfd::Milesimos(l.Campo("QTD"));
            item.valorUnitario = l.Campo("VL_UNIT").toByteArray();
            item.valor = l.Centavos("VL_ITEM");
            inv.casasUnitario = qBound(inv.casasUnitario, CasasDecimais(item.valorUnitario), 6);
            ++inv.itens;
            inv.total += item.valor;
            inv.porPropriedade[item.propriedade] += item.valor;
            ordem->Inventario(int(resumo.inventarios.size() - 1), item, l.Campo("COD_ITEM").toByteArray());
        }
    });
    docs.Fim();
    resumo.empresa = docs.Empresa();
    if (!erro.isEmpty())
        return erro;
    return ordem->Conclui();
}
