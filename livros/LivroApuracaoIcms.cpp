// Registro de Apuração do ICMS (model 9 of the 1970 SINIEF agreement): the
// entries and exits by CFOP with the groups' subtotals, then each
// assessment as the model's items 001 to 016 (from E110 and E111), the
// obligations (E116), the observations (the ST withheld), the substitution
// assessment per state (E200) and the rate difference and FCP (E300).
#include "livros/CorpoLivros.h"

using namespace FormatoLivro;

namespace {

const QList<ColunaLivro> &ColunasItens()
{
    static const QList<ColunaLivro> c{{QStringLiteral("Item"), 1, false, QStringLiteral("999")},
                                      {QStringLiteral("Descrição"), 1},
                                      {QStringLiteral("Valores"), 1, true, QStringLiteral("999.999.999,99")},
                                      {QString(), 0.6}};
    return c;
}

// The item of model 9 an E111 adjustment belongs to, by its code's fourth character.
QString ItemDoAjuste(const QString &codigo)
{
    switch (codigo.size() > 3 ? codigo.at(3).unicode() : 0) {
    case '0': return QStringLiteral("002");
    case '1': return QStringLiteral("003");
    case '2': return QStringLiteral("007");
    case '3': return QStringLiteral("008");
    case '4': return QStringLiteral("014");
    case '5': return QStringLiteral("Extra");
    default: return QString();
    }
}

void Itens(PaginaLivro &p, const ApuracaoIcms &a)
{
    const auto v = [&a](const char *campo) { return a.Valor(campo); };
    const qint64 i001 = v("VL_TOT_DEBITOS"), i002 = v("VL_AJ_DEBITOS") + v("VL_TOT_AJ_DEBITOS"), i003 = v("VL_ESTORNOS_CRED");
    const qint64 i005 = i001 + i002 + i003;
    const qint64 i006 = v("VL_TOT_CREDITOS"), i007 = v("VL_AJ_CREDITOS") + v("VL_TOT_AJ_CREDITOS"), i008 = v("VL_ESTORNOS_DEB");
    const qint64 i010 = i006 + i007 + i008, i011 = v("VL_SLD_CREDOR_ANT"), i012 = i010 + i011;
    p.Titulo(QStringLiteral("Débito do imposto"), 6);
    p.Colunas(ColunasItens());
    p.Linha({QStringLiteral("001"), QStringLiteral("Por saídas/prestações com débito do imposto"), Reais(i001)});
    p.Linha({QStringLiteral("002"), QStringLiteral("Outros débitos"), Reais(i002)});
    p.Linha({QStringLiteral("003"), QStringLiteral("Estorno de créditos"), Reais(i003)});
    p.Linha({QStringLiteral("004"), QString(), Reais(0)});
    p.Linha({QStringLiteral("005"), QStringLiteral("Subtotal"), Reais(i005)}, true);
    p.Colunas({});
    p.Titulo(QStringLiteral("Crédito do imposto"), 8);
    p.Colunas(ColunasItens());
    p.Linha({QStringLiteral("006"), QStringLiteral("Por entradas/aquisições com crédito do imposto"), Reais(i006)});
    p.Linha({QStringLiteral("007"), QStringLiteral("Outros créditos"), Reais(i007)});
    p.Linha({QStringLiteral("008"), QStringLiteral("Estorno de débitos"), Reais(i008)});
    p.Linha({QStringLiteral("009"), QString(), Reais(0)});
    p.Linha({QStringLiteral("010"), QStringLiteral("Subtotal"), Reais(i010)}, true);
    p.Linha({QStringLiteral("011"), QStringLiteral("Saldo credor do período anterior"), Reais(i011)});
    p.Linha({QStringLiteral("012"), QStringLiteral("Total"), Reais(i012)}, true);
    p.Colunas({});
    p.Titulo(QStringLiteral("Apuração dos saldos"), 5);
    p.Colunas(ColunasItens());
    p.Linha({QStringLiteral("013"), QStringLiteral("Saldo devedor (débito menos crédito)"), Reais(v("VL_SLD_APURADO"))});
    p.Linha({QStringLiteral("014"), QStringLiteral("Deduções"), Reais(v("VL_TOT_DED"))});
    p.Linha({QStringLiteral("015"), QStringLiteral("Imposto a recolher"), Reais(v("VL_ICMS_RECOLHER"))}, true);
    p.Linha({QStringLiteral("016"), QStringLiteral("Saldo credor (crédito menos débito) a transportar para o período seguinte"),
             Reais(v("VL_SLD_CREDOR_TRANSPORTAR"))},
            true);
    if (v("DEB_ESP") != 0)
        p.Linha({QString(), QStringLiteral("Débitos especiais (valores recolhidos ou a recolher, extra-apuração)"),
                 Reais(v("DEB_ESP"))});
    p.Colunas({});
}

// Where the assessment's totals differ from the books beside it, a note citing both figures.
void Conferencia(PaginaLivro &p, const ResumoEfd &r)
{
    qint64 debitos = 0, creditos = 0;
    for (const ApuracaoIcms &a : r.apuracoes) {
        debitos += a.Valor("VL_TOT_DEBITOS");
        creditos += a.Valor("VL_TOT_CREDITOS");
    }
    const qint64 livroDebitos = r.saidas.total.icms, livroCreditos = r.entradas.total.icms;
    if (debitos != livroDebitos)
        p.Texto(QStringLiteral("Observação: o total dos débitos por saídas da apuração (item 001, E110 VL_TOT_DEBITOS: %1) "
                               "difere do ICMS debitado nas saídas escrituradas no Registro de Saídas (%2).")
                    .arg(Reais(debitos), Reais(livroDebitos)),
                true);
    if (creditos != livroCreditos)
        p.Texto(QStringLiteral("Observação: o total dos créditos por entradas da apuração (item 006, E110 VL_TOT_CREDITOS: "
                               "%1) difere do ICMS creditado nas entradas escrituradas no Registro de Entradas (%2).")
                    .arg(Reais(creditos), Reais(livroCreditos)),
                true);
}

void Ajustes(PaginaLivro &p, const QList<ApuracaoIcms::Ajuste> &ajustes, bool comItem)
{
    p.Titulo(QStringLiteral("Ajustes da apuração"));
    if (ajustes.isEmpty()) {
        p.Texto(QStringLiteral("Sem ajustes."));
        return;
    }
    QList<ColunaLivro> c;
    if (comItem)
        c << ColunaLivro{QStringLiteral("Item"), 1, false, QStringLiteral("Extra")};
    c << ColunaLivro{QStringLiteral("Código do ajuste"), 1, false, QStringLiteral("SP99999999")}
      << ColunaLivro{QStringLiteral("Descrição"), 1}
      << ColunaLivro{QStringLiteral("Valor"), 1, true, QStringLiteral("999.999.999,99")};
    p.Colunas(c);
    for (const ApuracaoIcms::Ajuste &aj : ajustes)
        p.Linha((comItem ? QStringList{ItemDoAjuste(aj.codigo)} : QStringList{}) + QStringList{aj.codigo, aj.descricao, Reais(aj.valor)});
    p.Colunas({});
}

void Obrigacoes(PaginaLivro &p, const QList<ApuracaoIcms::Obrigacao> &obrigacoes, const QString &titulo)
{
    p.Titulo(titulo);
    if (obrigacoes.isEmpty()) {
        p.Texto(QStringLiteral("Sem obrigações a recolher."));
        return;
    }
    p.Colunas({{QStringLiteral("Obrigação"), 1, false, QStringLiteral("Obrigação")},
               {QStringLiteral("Valor"), 1, true, QStringLiteral("999.999.999,99")},
               {QStringLiteral("Vencimento"), 1, false, QStringLiteral("00/00/0000")},
               {QStringLiteral("Código de receita"), 1, false, QStringLiteral("999-9999999")},
               {QStringLiteral("Mês de referência"), 1, false, QStringLiteral("999999")},
               {QString(), 1}});
    qint64 total = 0;
    for (const ApuracaoIcms::Obrigacao &o : obrigacoes) {
        p.Linha({o.codigo, Reais(o.valor), Data(o.vencimento), o.receita, o.mesReferencia});
        total += o.valor;
    }
    p.Linha({QStringLiteral("Total"), Reais(total)}, true);
    p.Colunas({});
}

QString Rotulo(const QByteArray &campo)
{
    static const QHash<QByteArray, QString> rotulos{
        {"VL_SLD_CRED_ANT_ST", "Saldo credor de período anterior"},
        {"VL_DEVOL_ST", "Devoluções de mercadorias sujeitas à substituição"},
        {"VL_RESSARC_ST", "Ressarcimentos de ICMS retido"},
        {"VL_OUT_CRED_ST", "Outros créditos"},
        {"VL_AJ_CREDITOS_ST", "Ajustes a crédito"},
        {"VL_RETENCAO_ST", "ICMS retido por substituição tributária"},
        {"VL_OUT_DEB_ST", "Outros débitos"},
        {"VL_AJ_DEBITOS_ST", "Ajustes a débito"},
        {"VL_SLD_DEV_ANT_ST", "Saldo devedor antes das deduções"},
        {"VL_DEDUCOES_ST", "Deduções"},
        {"VL_ICMS_RECOL_ST", "Imposto a recolher"},
        {"VL_SLD_CRED_ST_TRANSPORTAR", "Saldo credor a transportar para o período seguinte"},
        {"DEB_ESP_ST", "Débitos especiais (extra-apuração)"},
        {"VL_SLD_CRED_ANT_DIFAL", "Diferencial de alíquota: saldo credor de período anterior"},
        {"VL_TOT_DEBITOS_DIFAL", "Diferencial de alíquota: débitos"},
        {"VL_OUT_DEB_DIFAL", "Diferencial de alíquota: outros débitos e ajustes"},
        {"VL_TOT_CREDITOS_DIFAL", "Diferencial de alíquota: créditos"},
        {"VL_OUT_CRED_DIFAL", "Diferencial de alíquota: outros créditos e ajustes"},
        {"VL_SLD_DEV_ANT_DIFAL", "Diferencial de alíquota: saldo devedor antes das deduções"},
        {"VL_DEDUCOES_DIFAL", "Diferencial de alíquota: deduções"},
        {"VL_RECOL", "Diferencial de alíquota: imposto a recolher"},
        {"VL_RECOL_DIFAL", "Diferencial de alíquota: imposto a recolher"},
        {"VL_SLD_CRED_TRANSPORTAR", "Diferencial de alíquota: saldo credor a transportar"},
        {"VL_SLD_CRED_TRANSPORTAR_DIFAL", "Diferencial de alíquota: saldo credor a transportar"},
        {"DEB_ESP_DIFAL", "Diferencial de alíquota: débitos especiais (extra-apuração)"},
        {"VL_SLD_CRED_ANT_FCP", "FCP: saldo credor de período anterior"},
        {"VL_TOT_DEB_FCP", "FCP: débitos"},
        {"VL_OUT_DEB_FCP", "FCP: outros débitos e ajustes"},
        {"VL_TOT_CRED_FCP", "FCP: créditos"},
        {"VL_OUT_CRED_FCP", "FCP: outros créditos e ajustes"},
        {"VL_SLD_DEV_ANT_FCP", "FCP: saldo devedor antes das deduções"},
        {"VL_DEDUCOES_FCP", "FCP: deduções"},
        {"VL_RECOL_FCP", "FCP: imposto a recolher"},
        {"VL_SLD_CRED_TRANSPORTAR_FCP", "FCP: saldo credor a transportar"},
        {"DEB_ESP_FCP", "FCP: débitos especiais (extra-apuração)"}};
    return rotulos.value(campo, QString::fromLatin1(campo));
}

void PorUf(PaginaLivro &p, const QList<ApuracaoUf> &apuracoes, const QString &titulo)
{
    for (const ApuracaoUf &a : apuracoes) {
        p.Espaco();
        p.Titulo(QStringLiteral("%1 - UF %2, de %3 a %4").arg(titulo, a.uf, Data(a.inicio), Data(a.fim)), 6);
        p.Colunas({{QStringLiteral("Descrição"), 1},
                   {QStringLiteral("Campo"), 1, false, QStringLiteral("VL_SLD_CRED_TRANSPORTAR_DIFAL")},
                   {QStringLiteral("Valor"), 1, true, QStringLiteral("999.999.999,99")},
                   {QString(), 0.6}});
        for (const auto &[campo, valor] : a.valores)
            p.Linha({Rotulo(campo), QString::fromLatin1(campo), Reais(valor)},
                    campo.contains("RECOL") || campo.contains("TRANSPORTAR"));
        p.Colunas({});
        Ajustes(p, a.ajustes, false);
        Obrigacoes(p, a.obrigacoes, QStringLiteral("Obrigações a recolher - UF %1").arg(a.uf));
    }
}

} // namespace

QString CorpoLivros::ApuracaoIcms(PaginaLivro &p, const ResumoEfd &r)
{
    p.Titulo(QStringLiteral("Entradas: créditos do imposto por CFOP"));
    TabelaCfop(p, r.entradas.porCfop, r.entradas.total, false, QStringLiteral("Imposto creditado"), QStringLiteral("Total"));
    p.Espaco();
    p.Titulo(QStringLiteral("Saídas: débitos do imposto por CFOP"));
    TabelaCfop(p, r.saidas.porCfop, r.saidas.total, false, QStringLiteral("Imposto debitado"), QStringLiteral("Total"));
    p.Espaco();
    if (r.apuracoes.isEmpty())
        p.Texto(QStringLiteral("O arquivo não traz a apuração do ICMS (registro E110)."));
    for (const ::ApuracaoIcms &a : r.apuracoes) {
        p.Titulo(QStringLiteral("Apuração do ICMS de %1 a %2").arg(Data(a.inicio), Data(a.fim)), 8);
        Itens(p, a);
        p.Espaco();
        Ajustes(p, a.ajustes, true);
        p.Espaco();
        Obrigacoes(p, a.obrigacoes, QStringLiteral("Obrigações do ICMS a recolher"));
        p.Espaco();
    }
    Conferencia(p, r);
    p.Titulo(QStringLiteral("Observações"), 2);
    p.Texto(QStringLiteral("ICMS retido por substituição tributária nas saídas (Registro de Saídas): %1.")
                .arg(Reais(r.saidas.total.st)));
    for (const ApuracaoUf &a : r.substituicoes)
        for (const auto &[campo, valor] : a.valores)
            if (campo == "VL_RETENCAO_ST")
                p.Texto(QStringLiteral("ICMS retido por substituição tributária, UF %1 (E210): %2.").arg(a.uf, Reais(valor)));
    if (!r.substituicoes.isEmpty())
        PorUf(p, r.substituicoes, QStringLiteral("Apuração do ICMS por substituição tributária"));
    if (!r.difal.isEmpty())
        PorUf(p, r.difal, QStringLiteral("Apuração do diferencial de alíquota e do FCP (EC 87/2015)"));
    return {};
}
