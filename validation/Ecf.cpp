// Fiscal printers: C400, C405 and their children C420/C425, C460/C470, C490.
#include "validation/Validador_p.h"

#include <QRegularExpression>

#include <algorithm>

namespace Validacao {

namespace {

// Totaliser codes of the printer table: Tnnnn/Snnnn (with an optional
// two-digit prefix), Fn, In, Nn, FSn, ISn, NSn and the fixed codes.
bool CodigoTotalizador(const QByteArray &c, QByteArray &aliquota, QByteArray &prefixo)
{
    static const QRegularExpression tributado(QStringLiteral("^(\\d{2})?([TS])(\\d{4})$"));
    static const QRegularExpression outros(QStringLiteral("^(F|I|N|FS|IS|NS)\\d$"));
    static const QList<QByteArray> fixos{"OPNF", "AT", "AS", "DT", "DS", "DO", "AO", "Can-T", "Can-S", "Can-O", "IOF"};
    const QString t = QString::fromLatin1(c);
    const auto m = tributado.match(t);
    if (m.hasMatch()) {
        prefixo = m.captured(1).toLatin1();
        aliquota = m.captured(3).toLatin1();
        return true;
    }
    return outros.match(t).hasMatch() || fixos.contains(c);
}

bool Termina(Bytes cst, std::initializer_list<const char *> fins)
{
    for (const char *f : fins)
        if (cst.size() >= 2 && cst.last(2) == Bytes(f))
            return true;
    return false;
}

} // namespace

void Validador::Ecf(const Linha &l)
{
    const QByteArray &reg = l.reg;
    if (red.linhaC420 && reg != "C425")
        FechaC420();
    if (red.linhaC460 && reg != "C465" && reg != "C470")
        FechaC460();
    if (linhaC400 && (reg == "C400" || reg == "C990")) {
        if (qtdC405 == 0)
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-04", linhaC400, "C400", {}, {}, {},
                   QStringLiteral("Registro filho obrigatório não foi informado: o equipamento não tem registro C405"));
        linhaC400 = 0;
    }

    if (reg == "C400") {
        linhaC400 = l.num;
        qtdC405 = 0;
        if (l.f(2) != "02" && l.f(2) != "2D" && l.f(2) != "60")
            Erro("ECF-01", l, 2, QStringLiteral("Modelo do equipamento deve ser 02, 2D ou 60"));
        const QByteArray k = l.f(2).toByteArray() + '|' + l.f(3).toByteArray() + '|' + l.f(4).toByteArray();
        if (ecfs.contains(k))
            Erro("ECF-01", l, 4, QStringLiteral("Equipamento (modelo e número de fabricação) informado mais de uma vez"));
        ecfs.insert(k);
    } else if (reg == "C405") {
        ++qtdC405;
        red = Reducao();
        red.aberta = true;
        red.linha = l.num;
        red.data = Data(l.f(2));
        red.vlBrt = Centavos(l.f(7));
        if (red.data.isValid() && (red.data < QDate(2000, 1, 1) || (dtFin.isValid() && red.data > dtFin)))
            Erro("ECF-02", l, 2, QStringLiteral("Data da redução Z deve ser de 2000 em diante e até o fim do período"));
        for (int i : {3, 4, 5})
            if (SoDigitos(l.f(i)) && l.f(i).toByteArray().toLongLong() <= 0)
                Erro("AMT-03", l, i, QStringLiteral("Deve ser maior que zero"));
        if (Centavos(l.f(6)) < red.vlBrt)
            Adv("ECF-03", l, 6, QStringLiteral("Grande total final menor que a venda bruta (só se a operação foi "
                                               "reiniciada)"));
    } else if (!red.aberta) {
        return;
    } else if (reg == "C420") {
        red.temC420 = true;
        red.linhaC420 = l.num;
        red.codTot = l.f(2).toByteArray();
        red.vlC420 = Centavos(l.f(3));
        red.somaC425 = 0;
        red.qtdC425 = 0;
        red.itensC425.clear();
        const QByteArray &cod = red.codTot;
        const QByteArray k = cod + '|' + l.f(4).toByteArray();
        if (red.c420Codigos.contains(k))
            Erro("ECF-06", l, 2, QStringLiteral("Totalizador repetido na redução Z"));
        red.c420Codigos.insert(k);
        QByteArray aliq, prefixo;
        if (!CodigoTotalizador(cod, aliq, prefixo))
            Erro("ECF-06", l, 2, QStringLiteral("Código de totalizador inexistente na tabela de totalizadores parciais"));
        const Bytes nr = l.f(4);
        if (!prefixo.isEmpty() && nr != Bytes(prefixo))
            Erro("ECF-06", l, 4, QStringLiteral("Número do totalizador deve ser o prefixo do código"),
                 QString::fromLatin1(prefixo));
        else if (!nr.isEmpty() && SoDigitos(nr) && nr.toByteArray().toInt() <= 0)
            Erro("AMT-03", l, 4, QStringLiteral("Número do totalizador deve ser maior que zero"));
        if (!l.f(5).isEmpty() && nr.isEmpty())
            Erro("ECF-06", l, 5, QStringLiteral("Descrição só com o número do totalizador"));
        if (!aliq.isEmpty())
            red.c420PorAliq[QByteArray::number(aliq.toInt())] += red.vlC420;
        if (cod.startsWith("Can-"))
            red.temCancelamento = true;
        if (!(cod == "AT" || cod == "AS" || cod == "OPNF" || cod == "DO" || cod == "AO" || cod == "Can-O"
              || cod == "IOF"))
            red.somaC420Brt += red.vlC420;
    } else if (reg == "C425") {
        ++red.qtdC425;
        const QByteArray item = l.f(2).toByteArray();
        if (red.itensC425.contains(item))
            Erro("ECF-11", l, 2, QStringLiteral("Item repetido no mesmo totalizador"));
        red.itensC425.insert(item);
        UsaItem(l, 2, 4);
        if (Numero(l.f(3)) <= 0)
            Erro("AMT-03", l, 3, QStringLiteral("Quantidade deve ser maior que zero"));
        if (Centavos(l.f(5)) <= 0)
            Erro("AMT-03", l, 5, QStringLiteral("Valor do item deve ser maior que zero"));
        red.somaC425 += Centavos(l.f(5));
    } else if (reg == "C460") {
        red.linhaC460 = l.num;
        ++red.qtdC460;
        red.sitC460 = l.f(3).toByteArray();
        red.vlDocC460 = Centavos(l.f(6));
        red.somaC470 = 0;
        const Bytes sit = l.f(3);
        if (sit != "00" && sit != "01" && sit != "02")
            Erro("ECF-12", l, 3, QStringLiteral("Situação do cupom deve ser 00, 01 ou 02"));
        if (sit == "02") {
            red.cupomCancelado = true;
            for (int i = 5; i <= 10; ++i)
                if (!l.f(i).isEmpty()) {
                    Erro("ECF-12", l, i, QStringLiteral("Cupom cancelado: só COD_MOD, COD_SIT e NUM_DOC são informados"));
                    break;
                }
        } else if (red.vlDocC460 <= 0) {
            Erro("AMT-03", l, 6, QStringLiteral("Valor do cupom deve ser maior que zero"));
        }
        if (SoDigitos(l.f(4)) && l.f(4).toByteArray().toLongLong() <= 0)
            Erro("AMT-03", l, 4, QStringLiteral("Número do cupom deve ser maior que zero"));
        const QByteArray k = l.f(2).toByteArray() + '|' + l.f(4).toByteArray() + '|' + l.f(5).toByteArray();
        if (cuponsC460.contains(k))
            Erro("ECF-12", l, 4, QStringLiteral("Cupom informado mais de uma vez (modelo, número e data)"));
        cuponsC460.insert(k);
        const Bytes doc = l.f(9);
        if (!doc.isEmpty()) {
            const bool ok = doc.size() == 11 ? CpfValido(doc) : doc.size() == 14 ? CnpjValido(doc) : false;
            if (!ok)
                Erro("ECF-14", l, 9, QStringLiteral("CPF ou CNPJ do adquirente inválido"));
        }
        if (red.vlDocC460 > 20000000000LL)
            Adv("AMT-05", l, 6, QStringLiteral("Valor do cupom acima de 200.000.000,00: confira"));
    } else if (reg == "C470") {
        if (red.sitC460 == "02")
            Erro("ECF-12", l, 0, QStringLiteral("Cupom cancelado não tem itens (C470)"));
        UsaItem(l, 2, 5);
        const double qtd = Numero(l.f(3));
        if (qtd <= 0)
            Erro("AMT-03", l, 3, QStringLiteral("Quantidade deve ser maior que zero"));
        if (Numero(l.f(4)) > qtd)
            Erro("ECF-15", l, 4, QStringLiteral("Quantidade cancelada maior que a quantidade do item"));
        const qint64 vl = Centavos(l.f(6));
        if (vl <= 0)
            Erro("AMT-03", l, 6, QStringLiteral("Valor do item deve ser maior que zero"));
        if (!l.f(8).isEmpty() && l.f(8)[0] != '5')
            Erro("ECF-15", l, 8, QStringLiteral("CFOP de cupom fiscal deve começar por 5"));
        if (Numero(l.f(9)) >= 1000)
            Erro("AMT-04", l, 9, QStringLiteral("Alíquota deve ser menor que 1000"));
        red.somaC470 += vl;
        red.c470PorChave[l.f(7).toByteArray() + '|' + l.f(8).toByteArray() + '|'
                         + QByteArray::number(Centavos(l.f(9)))] += vl;
    } else if (reg == "C490") {
        red.temC490 = true;
        const Bytes cst = l.f(2);
        const qint64 aliq = Centavos(l.f(4));
        const qint64 bc = Centavos(l.f(6));
        const qint64 icms = Centavos(l.f(7));
        const QByteArray k = cst.toByteArray() + '|' + l.f(3).toByteArray() + '|' + QByteArray::number(aliq);
        if (red.c490Chaves.contains(k))
            Erro("ECF-08", l, 2, QStringLiteral("Combinação de CST, CFOP e alíquota repetida na redução Z"));
        red.c490Chaves.insert(k);
        if (!l.f(3).isEmpty() && l.f(3)[0] != '5')
            Erro("ECF-08", l, 3, QStringLiteral("CFOP de cupom fiscal deve começar por 5"));
        if (Numero(l.f(4)) >= 1000)
            Erro("AMT-04", l, 4, QStringLiteral("Alíquota deve ser menor que 1000"));
        if (Termina(cst, {"30", "40", "41", "50", "60"})) {
            if (bc != 0 || aliq != 0 || icms != 0)
                Erro("ECF-09", l, bc != 0 ? 6 : aliq != 0 ? 4 : 7,
                     QStringLiteral("CST sem débito de ICMS: base, alíquota e imposto devem ser zero"), QStringLiteral("0,00"));
        } else {
            if (!Termina(cst, {"20", "51", "90"}) && bc > 100 && (aliq <= 0 || icms <= 0))
                Erro("ECF-09", l, aliq <= 0 ? 4 : 7, QStringLiteral("CST tributado: alíquota e ICMS devem ser maiores "
                                                                    "que zero"));
            // The register sums the ICMS of each coupon item, rounded one by
            // one: the official validator signs files a few cents away from
            // base times rate.
            const qint64 calculado = (bc * aliq + 5000) / 10000;
            if (qAbs(calculado - icms) > 1)
                Adv("ECF-09", l, 7, QStringLiteral("ICMS difere da base multiplicada pela alíquota (Guia Prático, C490 "
                                                   "campo 07)"),
                    Reais(calculado));
        }
        red.c490PorAliq[QByteArray::number(aliq)] += Centavos(l.f(5));
        if (!red.c490Linha.contains(QByteArray::number(aliq)))
            red.c490Linha.insert(QByteArray::number(aliq), l.num);
        if (perfil == "A" && red.vlBrt > 0) {
            auto it = red.c470PorChave.constFind(k);
            if (it == red.c470PorChave.constEnd())
                Erro("ECF-16", l, 2, QStringLiteral("Nenhum item de cupom (C470) do dia tem esta combinação de CST, "
                                                    "CFOP e alíquota"));
            else if (aliq > 0 && !Termina(cst, {"20"}) && bc != *it)
                Erro("ECF-16", l, 6, QStringLiteral("Base de cálculo difere da soma dos itens de cupom (C470) da "
                                                    "combinação"),
                     Reais(*it));
        }
    }
}

void Validador::FechaC420()
{
    const QByteArray &c = red.codTot;
    QByteArray aliq, prefixo;
    const bool exige = (CodigoTotalizador(c, aliq, prefixo) && c.contains('T') && !c.startsWith("Can"))
                       || ((c.startsWith('F') || c.startsWith('I') || c.startsWith('N')) && c.size() == 2);
    const bool proibe = c == "OPNF" || c.startsWith("Can-");
    if (perfil == "B") {
        if (exige && red.qtdC425 == 0)
            Ocorre(TOcorrencia::Gravidade::Erro, "ECF-10", red.linhaC420, "C420", QStringLiteral("COD_TOT_PAR"),
                   QString::fromLatin1(c), {}, QStringLiteral("Totalizador exige os itens vendidos (registro C425)"));
        else if (red.qtdC425 > 0 && red.vlC420 != red.somaC425)
            Ocorre(TOcorrencia::Gravidade::Erro, "ECF-11", red.linhaC420, "C420", QStringLiteral("VLR_ACUM_TOT"),
                   Reais(red.vlC420), Reais(red.somaC425),
                   QStringLiteral("Valor do totalizador difere da soma dos itens (C425)"));
    }
    if (proibe && red.qtdC425 > 0)
        Ocorre(TOcorrencia::Gravidade::Erro, "ECF-10", red.linhaC420, "C420", QStringLiteral("COD_TOT_PAR"),
               QString::fromLatin1(c), {}, QStringLiteral("Este totalizador não tem itens (C425)"));
    red.linhaC420 = 0;
}

void Validador::FechaC460()
{
    if (red.sitC460 != "02" && red.vlDocC460 < red.somaC470)
        Ocorre(TOcorrencia::Gravidade::Erro, "ECF-13", red.linhaC460, "C460", QStringLiteral("VL_DOC"),
               Reais(red.vlDocC460), Reais(red.somaC470),
               QStringLiteral("Valor do cupom menor que a soma dos itens (C470)"));
    red.linhaC460 = 0;
}

void Validador::FechaReducao()
{
    if (red.linhaC420)
        FechaC420();
    if (red.linhaC460)
        FechaC460();
    red.aberta = false;
    const auto erro = [this](const char *regra, const QString &campo, const QString &valor, const QString &esperado,
                             const QString &msg) {
        Ocorre(TOcorrencia::Gravidade::Erro, regra, red.linha, "C405", campo, valor, esperado, msg);
    };
    if (red.vlBrt == 0) {
        if (red.temC420 || red.temC490)
            erro("ECF-04", QStringLiteral("VL_BRT"), QStringLiteral("0,00"), {},
                 QStringLiteral("Redução Z sem venda bruta não tem totalizadores nem registro C490"));
        return;
    }
    if (red.somaC420Brt != red.vlBrt)
        erro("ECF-04", QStringLiteral("VL_BRT"), Reais(red.vlBrt), Reais(red.somaC420Brt),
             QStringLiteral("Venda bruta difere da soma dos totalizadores (C420) que a compõem"));
    if (!red.temC490)
        erro("ECF-05", {}, {}, {}, QStringLiteral("Registro filho obrigatório não foi informado: a redução Z não tem C490"));
    if (red.cupomCancelado && !red.temCancelamento)
        erro("ECF-05", {}, {}, {}, QStringLiteral("Há cupom cancelado, mas nenhum totalizador de cancelamento (Can-T, "
                                                  "Can-S ou Can-O)"));
    if (perfil == "A" && red.qtdC460 == 0)
        erro("ECF-12", {}, {}, {}, QStringLiteral("Perfil A: informe os cupons da redução Z (registro C460)"));
    // Rates in ascending order, so the findings keep their order from run to run.
    QList<QByteArray> aliquotas = red.c420PorAliq.keys();
    for (auto it = red.c490PorAliq.cbegin(); it != red.c490PorAliq.cend(); ++it)
        if (it.key() != "0" && !red.c420PorAliq.contains(it.key()))
            aliquotas.append(it.key());
    std::sort(aliquotas.begin(), aliquotas.end(),
              [](const QByteArray &a, const QByteArray &b) { return a.toLongLong() < b.toLongLong(); });
    for (const QByteArray &a : std::as_const(aliquotas)) {
        const qint64 c420 = red.c420PorAliq.value(a);
        const qint64 c490 = red.c490PorAliq.value(a);
        const QString taxa = Reais(a.toLongLong());
        if (!red.c420PorAliq.contains(a))
            Ocorre(TOcorrencia::Gravidade::Erro, "ECF-07", red.c490Linha.value(a, red.linha), "C490",
                   QStringLiteral("ALIQ_ICMS"), taxa, {},
                   QStringLiteral("Não há totalizador tributado (C420 Tnnnn) para esta alíquota"));
        else if (c420 != c490)
            erro("ECF-07", {}, Reais(c420), Reais(c490),
                 QStringLiteral("Totalizadores da alíquota %1 (C420) diferem da soma de VL_OPR dos C490 dessa alíquota")
                     .arg(taxa));
    }
}

} // namespace Validacao
