#include "livros/DocumentosEfd.h"

#include "layout/Leiaute.h"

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

// The documents with analytic rows, by their fields' names.
struct TipoDocumento
{
    const char *reg, *analitico;
    const char *serie, *numero, *dataEntrada, *valor;
    bool comOperacao; // IND_OPER tells entry from exit; without it, an exit
};
constexpr TipoDocumento kTipos[] = {
    {"C100", "C190", "SER", "NUM_DOC", "DT_E_S", "VL_DOC", true},
    {"C500", "C590", "SER", "NUM_DOC", "DT_E_S", "VL_DOC", true},
    {"C800", "C850", "NR_SAT", "NUM_CFE", "DT_DOC", "VL_CFE", false},
    {"D100", "D190", "SER", "NUM_DOC", "DT_A_P", "VL_DOC", true},
    {"D500", "D590", "SER", "NUM_DOC", "DT_A_P", "VL_DOC", true},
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

} // namespace

ValoresLivro ValoresPorCst(QByteArrayView cst, qint64 vlOpr, qint64 vlBc, qint64 vlIcms)
{
    ValoresLivro v;
    v.contabil = vlOpr;
    v.base = vlBc;
    v.icms = vlIcms;
    const QByteArrayView tabelaB = cst.size() >= 2 ? cst.last(2) : cst;
    const qint64 resto = vlOpr - vlBc;
    if (tabelaB == "30" || tabelaB == "40" || tabelaB == "41")
        v.isentas = resto;
    else
        v.outras = resto;
    return v;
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

void DocumentosEfd::Linha(const LinhaEfd &l)
{
    if (m_aberto && !Abaixo(l.reg, m_reg))
        Fecha();
    if (l.reg == "0000") {
        m_empresa.nome = l.Texto("NOME");
        m_empresa.cnpj = l.Texto("CNPJ");
        if (m_empresa.cnpj.isEmpty())
            m_empresa.cnpj = l.Texto("CPF");
        m_empresa.ie = l.Texto("IE");
        m_empresa.uf = l.Texto("UF");
        m_empresa.inicio = l.Data("DT_INI");
        m_empresa.fim = l.Data("DT_FIN");
        m_empresa.versao = l.versao;
    } else if (l.reg == "0150") {
        Participante p;
        p.documento = l.Texto("CNPJ");
        if (p.documento.isEmpty())
            p.documento = l.Texto("CPF");
        const QByteArrayView pais = l.Campo("COD_PAIS");
        p.uf = !pais.isEmpty() && pais != "1058" && pais != "01058" ? QStringLiteral("EX") : UfDoMunicipio(l.Campo("COD_MUN"));
        m_participantes.insert(l.Campo("COD_PART").toByteArray(), p);
    } else if (l.reg == "C400") {
        m_ecfModelo = l.Texto("COD_MOD");
        m_ecfCaixa = l.Texto("ECF_CX");
    } else if (m_aberto && l.reg == m_analitico) {
        Analitico(l);
    } else {
        Abre(l);
    }
}

void DocumentosEfd::Abre(const LinhaEfd &l)
{
    LinhaLivro d;
    if (l.reg == "C405") {
        m_reg = "C405";
        m_analitico = "C490";
        d.saida = true;
        d.data = l.Data("DT_DOC");
        d.modelo = m_ecfModelo;
        d.serie = m_ecfCaixa;
        d.numero = l.Texto("CRZ");
        d.uf = m_empresa.uf;
        m_totalDoc = ValoresLivro{};
        m_totalDoc.contabil = l.Centavos("VL_BRT");
        m_totalDoc.outras = m_totalDoc.contabil;
        d.observacao = QStringLiteral("Redução Z, COO final %1").arg(l.Texto("NUM_COO_FIN"));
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
        d.modelo = l.Texto("COD_MOD");
        d.serie = l.Texto(t->serie);
        d.numero = l.Texto(t->numero);
        d.data = d.saida ? QDate() : l.Data(t->dataEntrada);
        if (!d.data.isValid())
            d.data = l.Data("DT_DOC");
        const QByteArrayView part = l.Campo("COD_PART");
        if (!part.isEmpty()) {
            const Participante p = m_participantes.value(part.toByteArray());
            d.documento = p.documento;
            d.uf = p.uf;
        } else {
            d.documento = l.Texto("CNPJ_CPF");
            d.uf = m_empresa.uf;
        }
        d.observacao = Situacao(l.Campo("COD_SIT"));
        d.comValores = d.observacao.isEmpty();
        m_totalDoc = ValoresLivro{};
        m_totalDoc.contabil = l.Centavos(t->valor);
        m_totalDoc.base = l.Centavos("VL_BC_ICMS");
        m_totalDoc.icms = l.Centavos("VL_ICMS");
        m_totalDoc.outras = m_totalDoc.contabil - m_totalDoc.base;
    }
    m_doc = d;
    m_aberto = true;
    m_analiticos = 0;
}

void DocumentosEfd::Analitico(const LinhaEfd &l)
{
    ++m_analiticos;
    LinhaLivro linha = m_doc;
    linha.cfop = l.Texto("CFOP");
    linha.aliquota = Aliquota(l.Campo("ALIQ_ICMS"));
    linha.valores = ValoresPorCst(l.Campo("CST_ICMS"), l.Centavos("VL_OPR"), l.Centavos("VL_BC_ICMS"), l.Centavos("VL_ICMS"));
    linha.comValores = true;
    m_saida(linha);
}

void DocumentosEfd::Fecha()
{
    m_aberto = false;
    if (m_analiticos > 0)
        return;
    // Cancelled, denied and voided numbers have no amounts; any other
    // document without analytic rows shows the totals of its own line.
    LinhaLivro linha = m_doc;
    if (linha.comValores) {
        linha.valores = m_totalDoc;
        linha.observacao = linha.observacao.isEmpty() ? QStringLiteral("Sem registro analítico: totais do documento")
                                                      : linha.observacao + QStringLiteral("; sem registro analítico");
    }
    m_saida(linha);
}

QString LeResumo(const QString &arquivo, ResumoEfd &resumo)
{
    DocumentosEfd docs([&resumo](const LinhaLivro &l) { (l.saida ? resumo.saidas : resumo.entradas).Soma(l); });
    QDate e100Inicio, e100Fim;
    const QString erro = LeituraEfd::Percorre(arquivo, [&](const LinhaEfd &l) {
        docs.Linha(l);
        if (l.reg == "E100") {
            e100Inicio = l.Data("DT_INI");
            e100Fim = l.Data("DT_FIN");
        } else if (l.reg == "E110") {
            ApuracaoIcms a;
            a.inicio = e100Inicio;
            a.fim = e100Fim;
            if (const QList<Leiaute::Campo> *campos = Leiaute::Campos("E110", l.versao))
                for (qsizetype i = 1; i < campos->size(); ++i)
                    a.valores.append({campos->at(i).nome, l.Centavos(campos->at(i).nome)});
            resumo.apuracoes.append(a);
        } else if (l.reg == "E111" && !resumo.apuracoes.isEmpty()) {
            resumo.apuracoes.last().ajustes.append(
                {l.Texto("COD_AJ_APUR"), l.Texto("DESCR_COMPL_AJ"), l.Centavos("VL_AJ_APUR")});
        } else if (l.reg == "E116" && !resumo.apuracoes.isEmpty()) {
            ApuracaoIcms::Obrigacao o;
            o.codigo = l.Texto("COD_OR");
            o.valor = l.Centavos("VL_OR");
            o.vencimento = l.Data("DT_VCTO");
            o.receita = l.Texto("COD_REC");
            o.mesReferencia = l.Texto("MES_REF");
            resumo.apuracoes.last().obrigacoes.append(o);
        } else if (l.reg == "H005") {
            InventarioLivro inv;
            inv.data = l.Data("DT_INV");
            inv.valorInformado = l.Centavos("VL_INV");
            inv.motivo = l.Texto("MOT_INV");
            resumo.inventarios.append(inv);
        } else if (l.reg == "H010" && !resumo.inventarios.isEmpty()) {
            ++resumo.inventarios.last().itens;
            resumo.inventarios.last().total += l.Centavos("VL_ITEM");
        }
    });
    docs.Fim();
    resumo.empresa = docs.Empresa();
    return erro;
}
