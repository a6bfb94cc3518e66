// Registro de Apuração do IPI (model 8): the entries and exits by CFOP of
// each assessment (E510), the statement of credits (items 001 to 008) and of
// debits (009 to 013) and the balance (014 to 017) from E520, with the
// adjustments (E530).
#include "livros/CorpoLivros.h"

using namespace FormatoLivro;

namespace {

// E510 into the book's IPI columns: the part of the operation in neither the
// base nor the tax goes to "isentas ou não tributadas" for the CST_IPI of an
// exempt, untaxed, zero-rated or immune operation and to "outras" otherwise.
ValoresLivro Valores(const ApuracaoIpi::PorCfop &c)
{
    ValoresLivro v;
    v.contabil = c.contabil;
    v.base = c.base;
    v.icms = c.ipi;
    const qint64 resto = qMax<qint64>(0, c.contabil - c.base - c.ipi);
    const QString &cst = c.cst;
    if (cst == u"01" || cst == u"02" || cst == u"03" || cst == u"04" || cst == u"51" || cst == u"52" || cst == u"53"
        || cst == u"54")
        v.isentas = resto;
    else
        v.outras = resto;
    return v;
}

void Tabela(PaginaLivro &p, const ApuracaoIpi &a, bool saida)
{
    QMap<QString, ValoresLivro> porCfop;
    ValoresLivro total;
    for (const ApuracaoIpi::PorCfop &c : a.porCfop) {
        const bool deSaida = !c.cfop.isEmpty() && c.cfop.front() >= u'5';
        if (deSaida != saida)
            continue;
        const ValoresLivro v = Valores(c);
        porCfop[c.cfop].Soma(v);
        total.Soma(v);
    }
    p.Titulo(saida ? QStringLiteral("Saídas: débitos do imposto por CFOP") : QStringLiteral("Entradas: créditos do imposto por CFOP"));
    QList<ColunaLivro> c{{QStringLiteral("CFOP"), 1, false, QStringLiteral("Subtotal 0.000")},
                         {QStringLiteral("Valor contábil"), 1, true, QStringLiteral("999.999.999,99")},
                         {QStringLiteral("Base de cálculo"), 1, true, QStringLiteral("999.999.999,99"), QStringLiteral("IPI - valores fiscais")},
                         {saida ? QStringLiteral("Imposto debitado") : QStringLiteral("Imposto creditado"), 1, true,
                          QStringLiteral("999.999.999,99"), QStringLiteral("IPI - valores fiscais")},
                         {QStringLiteral("Isentas ou não tributadas"), 1, true, QStringLiteral("999.999.999,99"),
                          QStringLiteral("IPI - valores fiscais")},
                         {QStringLiteral("Outras"), 1, true, QStringLiteral("999.999.999,99"), QStringLiteral("IPI - valores fiscais")},
                         {QString(), 1}};
    p.Colunas(c);
    const auto linha = [](const QString &rotulo, const ValoresLivro &v) {
        return QStringList{rotulo, Reais(v.contabil), Reais(v.base), Reais(v.icms), Reais(v.isentas), Reais(v.outras)};
    };
    if (porCfop.isEmpty())
        p.Linha({QStringLiteral("Sem movimento")});
    ValoresLivro grupo;
    for (auto it = porCfop.cbegin(); it != porCfop.cend(); ++it) {
        p.Linha(linha(it.key(), it.value()));
        grupo.Soma(it.value());
        const auto proximo = std::next(it);
        if (proximo == porCfop.cend() || proximo.key().front() != it.key().front()) {
            p.Linha(linha(QStringLiteral("Subtotal %1.000").arg(it.key().front()), grupo), true);
            grupo = ValoresLivro{};
        }
    }
    p.Linha(linha(QStringLiteral("Total"), total), true);
    p.Colunas({});
}

qint64 Ajustes(const ApuracaoIpi &a, bool credito, const QString &codigo)
{
    qint64 s = 0;
    for (const ApuracaoIpi::Ajuste &aj : a.ajustes)
        if (aj.credito == credito && aj.codigo == codigo)
            s += aj.valor;
    return s;
}

void Demonstrativo(PaginaLivro &p, const ApuracaoIpi &a)
{
    qint64 externo = 0, nacional = 0;
    for (const ApuracaoIpi::PorCfop &c : a.porCfop) {
        if (c.cfop.startsWith(u'3'))
            externo += c.ipi;
        else if (c.cfop.startsWith(u'1') || c.cfop.startsWith(u'2'))
            nacional += c.ipi;
    }
    const qint64 creditos = a.Valor("VL_CRED_IPI");
    // The file's own total of credits stands; what of it is not from abroad is domestic.
    const qint64 i002 = qMin(externo, creditos), i001 = creditos - i002, i003 = 0;
    const qint64 i004 = Ajustes(a, true, QStringLiteral("001")), i005 = a.Valor("VL_OC_IPI") - i004;
    const qint64 i006 = i001 + i002 + i003 + i004 + i005, i007 = a.Valor("VL_SD_ANT_IPI"), i008 = i006 + i007;
    const qint64 i009 = a.Valor("VL_DEB_IPI"), i010 = Ajustes(a, false, QStringLiteral("101")),
                 i011 = Ajustes(a, false, QStringLiteral("103"));
    const qint64 i012 = a.Valor("VL_OD_IPI") - i010 - i011, i013 = i009 + i010 + i011 + i012;
    const QList<ColunaLivro> colunas{{QStringLiteral("Item"), 1, false, QStringLiteral("999")},
                                     {QStringLiteral("Descrição"), 1},
                                     {QStringLiteral("Valores"), 1, true, QStringLiteral("999.999.999,99")},
                                     {QString(), 0.6}};
    p.Titulo(QStringLiteral("Demonstrativo de créditos"), 9);
    p.Colunas(colunas);
    p.Linha({QStringLiteral("001"), QStringLiteral("Por entradas do mercado nacional"), Reais(i001)});
    p.Linha({QStringLiteral("002"), QStringLiteral("Por entradas do mercado externo"), Reais(i002)});
    p.Linha({QStringLiteral("003"), QStringLiteral("Por saídas para o mercado externo"), Reais(i003)});
    p.Linha({QStringLiteral("004"), QStringLiteral("Estornos de débitos"), Reais(i004)});
    p.Linha({QStringLiteral("005"), QStringLiteral("Outros créditos"), Reais(i005)});
    p.Linha({QStringLiteral("006"), QStringLiteral("Subtotal"), Reais(i006)}, true);
    p.Linha({QStringLiteral("007"), QStringLiteral("Saldo credor do período anterior"), Reais(i007)});
    p.Linha({QStringLiteral("008"), QStringLiteral("Total"), Reais(i008)}, true);
    p.Colunas({});
    p.Titulo(QStringLiteral("Demonstrativo de débitos"), 6);
    p.Colunas(colunas);
    p.Linha({QStringLiteral("009"), QStringLiteral("Por saídas para o mercado nacional"), Reais(i009)});
    p.Linha({QStringLiteral("010"), QStringLiteral("Estorno de créditos"), Reais(i010)});
    p.Linha({QStringLiteral("011"), QStringLiteral("Ressarcimento de créditos"), Reais(i011)});
    p.Linha({QStringLiteral("012"), QStringLiteral("Outros débitos"), Reais(i012)});
    p.Linha({QStringLiteral("013"), QStringLiteral("Total"), Reais(i013)}, true);
    p.Colunas({});
    p.Titulo(QStringLiteral("Apuração do saldo"), 5);
    p.Colunas(colunas);
    p.Linha({QStringLiteral("014"), QStringLiteral("Débito total"), Reais(i013)});
    p.Linha({QStringLiteral("015"), QStringLiteral("Crédito total"), Reais(i008)});
    p.Linha({QStringLiteral("016"), QStringLiteral("Saldo devedor (débito menos crédito), a recolher"), Reais(a.Valor("VL_SD_IPI"))}, true);
    p.Linha({QStringLiteral("017"), QStringLiteral("Saldo credor (crédito menos débito), a transportar para o período seguinte"),
             Reais(a.Valor("VL_SC_IPI"))},
            true);
    p.Colunas({});
    if (nacional + externo != creditos)
        p.Texto(QStringLiteral("Observação: o IPI creditado por CFOP (E510: %1) difere do total dos créditos da apuração "
                               "(E520 VL_CRED_IPI: %2).")
                    .arg(Reais(nacional + externo), Reais(creditos)),
                true);
}

} // namespace

QString CorpoLivros::ApuracaoIpi(PaginaLivro &p, const ResumoEfd &r)
{
    if (r.ipi.isEmpty())
        p.Texto(QStringLiteral("O arquivo não traz a apuração do IPI (registros E500 a E530)."));
    for (const ::ApuracaoIpi &a : r.ipi) {
        p.Titulo(QStringLiteral("Apuração do IPI de %1 a %2 (%3)")
                     .arg(Data(a.inicio), Data(a.fim),
                          a.periodicidade == u"1" ? QStringLiteral("decendial") : QStringLiteral("mensal")),
                 8);
        Tabela(p, a, false);
        p.Espaco();
        Tabela(p, a, true);
        p.Espaco();
        Demonstrativo(p, a);
        p.Espaco();
        p.Titulo(QStringLiteral("Ajustes da apuração do IPI"));
        if (a.ajustes.isEmpty()) {
            p.Texto(QStringLiteral("Sem ajustes."));
        } else {
            p.Colunas({{QStringLiteral("Natureza"), 1, false, QStringLiteral("Crédito")},
                       {QStringLiteral("Código"), 1, false, QStringLiteral("999")},
                       {QStringLiteral("Documento"), 1, false, QStringLiteral("99999999999")},
                       {QStringLiteral("Descrição"), 1},
                       {QStringLiteral("Valor"), 1, true, QStringLiteral("999.999.999,99")}});
            for (const ApuracaoIpi::Ajuste &aj : a.ajustes)
                p.Linha({aj.credito ? QStringLiteral("Crédito") : QStringLiteral("Débito"), aj.codigo, aj.documento,
                         aj.descricao, Reais(aj.valor)});
            p.Colunas({});
        }
        p.Espaco();
    }
    const qint64 debitos = [&r] {
        qint64 s = 0;
        for (const ::ApuracaoIpi &a : r.ipi)
            s += a.Valor("VL_DEB_IPI");
        return s;
    }();
    if (!r.ipi.isEmpty() && debitos != r.saidas.total.ipi)
        p.Texto(QStringLiteral("Observação: os débitos por saídas da apuração (E520 VL_DEB_IPI: %1) diferem do IPI "
                               "debitado nas saídas escrituradas no Registro de Saídas (%2).")
                    .arg(Reais(debitos), Reais(r.saidas.total.ipi)),
                true);
    return {};
}
