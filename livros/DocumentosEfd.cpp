#include "livros/DocumentosEfd.h"

#include "layout/Leiaute.h"
#include "livros/PaginaLivro.h"

namespace {

// The state of an IBGE municipality code (its first two digits).
QString UfDoMunicipio(QByteArrayView codMun)
{
    static const QHash<int, QString> ufs{
        {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"}, {21, "MA"}, {22, "PI"},
        {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"}, {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"},
        {33, "RJ"}, {35, "SP"}, {41, "PR"}, {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};
    if (codMun.size() < 2)
        return {};
    return ufs.value((codMun[0] - '0') * 10 + (codMun[1] - '0'));
}

// The documents with analytic rows, by their fields' names. Empty names: the
// register has no such field (the model comes from `modelo` then).
struct TipoDocumento
{
    const char *reg, *analitico;
    const char *modelo, *serie, *numero, *numeroFinal, *data, *dataEntrada, *valor;
    bool comOperacao; // IND_OPER tells entry from exit; without it, an exit
};
constexpr TipoDocumento kTipos[] = {
    {"C100", "C190", "", "SER", "NUM_DOC", "", "DT_DOC", "DT_E_S", "VL_DOC", true},
    {"C350", "C390", "02", "SER", "NUM_DOC", "", "DT_DOC", "", "VL_DOC", false},
    {"C500", "C590", "", "SER", "NUM_DOC", "", "DT_DOC", "DT_E_S", "VL_DOC", true},
    {"C600", "C690", "", "SER", "", "", "DT_DOC", "", "VL_DOC", false},
    {"C700", "C790", "", "SER", "NRO_ORD_INI", "NRO_ORD_FIN", "DT_DOC_FIN", "", "", false},
    {"C800", "C850", "", "NR_SAT", "NUM_CFE", "", "DT_DOC", "", "VL_CFE", false},
    {"C860", "C890", "", "NR_SAT", "DOC_INI", "DOC_FIM", "DT_DOC", "", "", false},
    {"D100", "D190", "", "SER", "NUM_DOC", "", "DT_DOC", "DT_A_P", "VL_DOC", true},
    {"D400", "D410", "", "SER", "NUM_DOC", "", "DT_DOC", "", "VL_DOC", false},
    {"D500", "D590", "", "SER", "NUM_DOC", "", "DT_DOC", "DT_A_P", "VL_DOC", true},
    {"D695", "D696", "", "SER", "NRO_ORD_INI", "NRO_ORD_FIN", "DT_DOC_FIN", "", "", false},
};

// Whether `reg` is below `pai` in the layout.
bool Abaixo(QByteArrayView reg, const QByteArray &pai)
{
    QByteArray r = Leiaute::Pai(reg);
    for (int i = 0; i < 4 && !r.isEmpty(); ++i) {
        if (r == pai)
            return true;
        r = Leiaute::Pai(r);
    }
    return false;
}

QString Situacao(QByteArrayView codSit)
{
    if (codSit == "02" || codSit == "03")
        return QStringLiteral("Cancelado");
    if (codSit == "04")
        return QStringLiteral("Denegado");
    if (codSit == "05")
        return QStringLiteral("Numeração inutilizada");
    return {};
}

int Aliquota(QByteArrayView v)
{
    return int(LeituraEfd::Centavos(v));
}

QByteArray ChaveItem(QByteArrayView cst, QByteArrayView cfop, QByteArrayView aliquota)
{
    return cst.toByteArray() + '|' + cfop.toByteArray() + '|' + QByteArray::number(Aliquota(aliquota));
}

QString Junta(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral("; ") + b;
}

} // namespace

ValoresLivro ValoresPorCst(QByteArrayView cst, qint64 vlOpr, qint64 vlBc, qint64 vlIcms)
{
    ValoresLivro v;
    v.contabil = vlOpr;
    v.base = vlBc;
    v.icms = vlIcms;
    const QByteArrayView tabelaB = cst.size() >= 2 ? cst.last(2) : cst;
    const qint64 resto = qMax<qint64>(0, vlOpr - vlBc);
    if (tabelaB == "30" || tabelaB == "40" || tabelaB == "41")
        v.isentas = resto;
    else
        v.outras = resto;
    return v;
}

void ValoresIpi(ValoresLivro &v, qint64 vlOpr, qint64 baseIpi, qint64 vlIpi, bool isentaIpi)
{
    v.baseIpi = baseIpi;
    v.ipi = vlIpi;
    const qint64 resto = qMax<qint64>(0, vlOpr - baseIpi - vlIpi);
    if (isentaIpi)
        v.isentasIpi = resto;
    else
        v.outrasIpi = resto;
}

void TotaisLivro::Soma(const LinhaLivro &l)
{
    ++linhas;
    if (!l.comValores)
        return;
    porCfop[l.cfop].Soma(l.valores);
    porAliquota[l.aliquota].Soma(l.valores);
    total.Soma(l.valores);
}

QString DocumentosEfd::Participante(QByteArrayView codigo) const
{
    const auto it = m_participantes.constFind(codigo.toByteArray());
    if (it == m_participantes.cend())
        return LeituraEfd::Texto(codigo);
    return it->documento.isEmpty() ? it->nome : QStringLiteral("%1, CNPJ/CPF %2").arg(it->nome, it->documento);
}

void DocumentosEfd::Cadastro(const LinhaEfd &l)
{
    if (l.reg == "0000") {
        m_empresa.nome = l.Texto("NOME");
        m_empresa.cnpj = l.Texto("CNPJ");
        if (m_empresa.cnpj.isEmpty())
            m_empresa.cnpj = l.Texto("CPF");
        m_empresa.ie = l.Texto("IE");
        m_empresa.uf = l.Texto("UF");
        m_empresa.codMun = l.Texto("COD_MUN");
        m_empresa.inicio = l.Data("DT_INI");
        m_empresa.fim = l.Data("DT_FIN");
        m_empresa.versao = l.versao;
        m_empresa.industrial = l.Campo("IND_ATIV") == "0";
    } else if (l.reg == "0005") {
        QString e = l.Texto("END");
        if (!l.Campo("NUM").isEmpty())
            e += QStringLiteral(", ") + l.Texto("NUM");
        if (!l.Campo("COMPL").isEmpty())
            e += QStringLiteral(", ") + l.Texto("COMPL");
        if (!l.Campo("BAIRRO").isEmpty())
            e += QStringLiteral(", ") + l.Texto("BAIRRO");
        const QString cep = l.Texto("CEP");
        if (cep.size() == 8)
            e += QStringLiteral(", CEP %1-%2").arg(cep.left(5), cep.mid(5));
        m_empresa.endereco = e;
    } else if (l.reg == "0100") {
        m_empresa.contador = l.Texto("NOME");
        m_empresa.crcContador = l.Texto("CRC");
        m_empresa.cpfContador = l.Texto("CPF");
    } else if (l.reg == "0150") {
        Parte p;
        p.nome = l.Texto("NOME");
        p.ie = l.Texto("IE");
        p.documento = l.Texto("CNPJ");
        if (p.documento.isEmpty())
            p.documento = l.Texto("CPF");
        const QByteArrayView pais = l.Campo("COD_PAIS");
        p.uf = !pais.isEmpty() && pais != "1058" && pais != "01058" ? QStringLiteral("EX") : UfDoMunicipio(l.Campo("COD_MUN"));
        m_participantes.insert(l.Campo("COD_PART").toByteArray(), p);
    }
}

void DocumentosEfd::Linha(const LinhaEfd &l)
{
    if (m_aberto && !Abaixo(l.reg, m_reg))
        Fecha();
    if (l.reg.startsWith('0')) {
        Cadastro(l);
    } else if (l.reg == "C400" || l.reg == "D350") {
        m_ecfModelo = l.Texto("COD_MOD");
        m_ecfCaixa = l.Texto("ECF_CX");
        m_cooAnterior.clear();
    } else if (m_aberto && l.reg == m_analitico) {
        Analitico(l);
    } else if (m_aberto && l.reg == "C170") {
        Item(l);
    } else if (m_aberto && l.reg == "C460") {
        const QByteArrayView n = l.Campo("NUM_DOC");
        bool ok = false;
        const qint64 coo = QByteArray(n.data(), n.size()).toLongLong(&ok);
        if (ok && (m_primeiroCupom < 0 || coo < m_primeiroCupom))
            m_primeiroCupom = coo;
    } else {
        Abre(l);
    }
}

void DocumentosEfd::Item(const LinhaEfd &l)
{
    Itens &i = m_itens[ChaveItem(l.Campo("CST_ICMS"), l.Campo("CFOP"), l.Campo("ALIQ_ICMS"))];
    i.baseIpi += l.Centavos("VL_BC_IPI");
    const QByteArrayView cst = l.Campo("CST_IPI");
    if (!i.algum)
        i.isentaIpi = cst == "01" || cst == "02" || cst == "03" || cst == "04" || cst == "51" || cst == "52"
                      || cst == "53" || cst == "54";
    i.algum = true;
}

void DocumentosEfd::Abre(const LinhaEfd &l)
{
    LinhaLivro d;
    if (l.reg == "C405" || l.reg == "D355") {
        // A fiscal printer's day: numbered by the first and last COO.
        m_reg = l.reg.toByteArray();
        m_analitico = l.reg == "C405" ? "C490" : "D390";
        d.saida = true;
        d.data = d.dataDocumento = l.Data("DT_DOC");
        d.modelo = m_ecfModelo;
        d.serie = m_ecfCaixa;
        d.numeroFinal = l.Texto("NUM_COO_FIN");
        d.uf = m_empresa.uf;
        d.observacao = QStringLiteral("Redução Z nº %1").arg(l.Texto("CRZ"));
        m_totalDoc = ValoresLivro{};
        m_totalDoc.contabil = l.Centavos("VL_BRT");
        m_totalDoc.outras = m_totalDoc.contabil;
    } else {
        const TipoDocumento *t = nullptr;
        for (const TipoDocumento &k : kTipos)
            if (l.reg == k.reg)
                t = &k;
        if (!t)
            return;
        m_reg = t->reg;
        m_analitico = t->analitico;
        d.saida = !t->comOperacao || l.Campo("IND_OPER") == "1";
        d.modelo = *t->modelo ? QString::fromLatin1(t->modelo) : l.Texto("COD_MOD");
        d.serie = l.Texto(t->serie);
        d.numero = *t->numero ? l.Texto(t->numero) : QString();
        d.numeroFinal = *t->numeroFinal ? l.Texto(t->numeroFinal) : QString();
        d.dataDocumento = l.Data(t->data);
        d.data = !d.saida && *t->dataEntrada ? l.Data(t->dataEntrada) : QDate();
        if (!d.data.isValid())
            d.data = d.dataDocumento;
        const QByteArrayView part = l.Campo("COD_PART");
        if (!part.isEmpty()) {
            const Parte p = m_participantes.value(part.toByteArray());
            d.nome = p.nome;
            d.ie = p.ie;
            d.documento = p.documento;
            d.uf = p.uf;
        } else {
            d.documento = l.Texto("CNPJ_CPF");
            d.uf = m_empresa.uf;
        }
        d.observacao = Situacao(l.Campo("COD_SIT"));
        d.comValores = d.observacao.isEmpty();
        if (l.reg == "C600")
            d.observacao = QStringLiteral("Consolidação de %1 documentos").arg(l.Texto("QTD_CONS"));
        else if (l.reg == "C700" || l.reg == "D695")
            d.observacao = QStringLiteral("Documentos de %1 a %2")
                               .arg(l.Data("DT_DOC_INI").toString(QStringLiteral("dd/MM/yyyy")),
                                    l.Data("DT_DOC_FIN").toString(QStringLiteral("dd/MM/yyyy")));
        m_totalDoc = ValoresLivro{};
        m_totalDoc.contabil = *t->valor ? l.Centavos(t->valor) : 0;
        m_totalDoc.base = l.Centavos("VL_BC_ICMS");
        m_totalDoc.icms = l.Centavos("VL_ICMS");
        m_totalDoc.st = l.Centavos("VL_ICMS_ST");
        m_totalDoc.ipi = l.Centavos("VL_IPI");
    }
    m_doc = d;
    m_aberto = true;
    m_analiticos = 0;
    m_itens.clear();
    m_primeiroCupom = -1;
}

void DocumentosEfd::Analitico(const LinhaEfd &l)
{
    ++m_analiticos;
    LinhaLivro linha = m_doc;
    if (m_analitico == "D410") {
        // Each row of the day's summary is a range of tickets of its own.
        linha.modelo = l.Texto("COD_MOD");
        linha.serie = l.Texto("SER");
        linha.numero = l.Texto("NUM_DOC_INI");
        linha.numeroFinal = l.Texto("NUM_DOC_FIN");
        if (const QDate d = l.Data("DT_DOC"); d.isValid())
            linha.data = linha.dataDocumento = d;
    }
    linha.cfop = l.Texto("CFOP");
    linha.aliquota = Aliquota(l.Campo("ALIQ_ICMS"));
    const qint64 opr = l.Centavos("VL_OPR");
    linha.valores = ValoresPorCst(l.Campo("CST_ICMS"), opr, l.Centavos("VL_BC_ICMS"), l.Centavos("VL_ICMS"));
    linha.valores.st = l.Centavos("VL_ICMS_ST");
    const qint64 ipi = l.Centavos("VL_IPI");
    const auto itens = m_itens.constFind(ChaveItem(l.Campo("CST_ICMS"), l.Campo("CFOP"), l.Campo("ALIQ_ICMS")));
    if (itens != m_itens.cend()) {
        ValoresIpi(linha.valores, opr, itens->baseIpi, ipi, itens->isentaIpi);
    } else if (ipi > 0) {
        // No items to give the IPI's base: the operation less the IPI and the ST.
        ValoresIpi(linha.valores, opr, qMax<qint64>(0, opr - ipi - linha.valores.st), ipi, false);
        linha.observacao = Junta(linha.observacao, QStringLiteral("base do IPI sem itens (C170): valor menos IPI e ST"));
    } else {
        ValoresIpi(linha.valores, opr, 0, 0, false);
    }
    linha.comValores = true;
    if (m_reg == "C405" || m_reg == "D355")
        linha.numero = m_primeiroCupom >= 0 ? QString::number(m_primeiroCupom) : m_cooAnterior;
    Emite(linha);
}

void DocumentosEfd::Emite(LinhaLivro &linha)
{
    linha.ordem = ++m_ordem;
    if ((m_reg == "C405" || m_reg == "D355") && linha.numero.isEmpty())
        linha.observacao = Junta(linha.observacao, QStringLiteral("COO inicial não informado no arquivo"));
    m_saida(linha);
}

void DocumentosEfd::Fecha()
{
    m_aberto = false;
    if (m_reg == "C405" || m_reg == "D355") {
        // The next reduction of the same printer starts after this one's last COO.
        bool ok = false;
        const qint64 fim = m_doc.numeroFinal.toLongLong(&ok);
        const QString proximo = ok ? QString::number(fim + 1) : QString();
        if (m_analiticos == 0) {
            LinhaLivro linha = m_doc;
            linha.numero = m_primeiroCupom >= 0 ? QString::number(m_primeiroCupom) : m_cooAnterior;
            linha.valores = m_totalDoc;
            linha.observacao = Junta(linha.observacao, QStringLiteral("sem registro analítico: valor bruto da redução"));
            Emite(linha);
        }
        m_cooAnterior = proximo;
        return;
    }
    if (m_analiticos > 0)
        return;
    // Cancelled, denied and voided numbers have no amounts; any other
    // document without analytic rows shows the totals of its own line, with
    // no base above its value and nothing negative in "outras".
    LinhaLivro linha = m_doc;
    if (linha.comValores) {
        ValoresLivro v = m_totalDoc;
        QString nota = QStringLiteral("Sem registro analítico: totais do documento");
        if (v.base > v.contabil) {
            nota += QStringLiteral(", cuja base de cálculo (%1) excede o valor contábil")
                        .arg(FormatoLivro::Reais(v.base));
            v.base = v.contabil;
        }
        v.outras = v.contabil - v.base;
        ValoresIpi(v, v.contabil, v.ipi > 0 ? qMax<qint64>(0, v.contabil - v.ipi - v.st) : 0, v.ipi, false);
        linha.valores = v;
        linha.observacao = Junta(linha.observacao, nota);
    }
    Emite(linha);
}
