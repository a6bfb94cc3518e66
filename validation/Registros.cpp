// What the catalogue tells of each register: its fields, the references to
// block 0 it carries, and its share in the assessment of block E.
#include "validation/Validador_p.h"

#include "tax/RegrasIcms.h"

namespace Validacao {

namespace {

// The date that places a document's analytic rows and adjustments in an
// assessment period, and the one used when it is empty.
struct DataDocumento
{
    const char *reg;
    const char *campo;
};
const DataDocumento kDatas[] = {
    {"C100", "DT_E_S"}, {"C500", "DT_E_S"},     {"D700", "DT_E_S"},     {"D100", "DT_A_P"}, {"D500", "DT_A_P"},
    {"C700", "DT_DOC_FIN"}, {"D695", "DT_DOC_FIN"}, {"C300", "DT_DOC"}, {"C350", "DT_DOC"}, {"C405", "DT_DOC"},
    {"C600", "DT_DOC"}, {"C800", "DT_DOC"},     {"C860", "DT_DOC"},     {"D300", "DT_DOC"}, {"D355", "DT_DOC"},
    {"D400", "DT_DOC"}, {"D600", "DT_DOC"},     {"D750", "DT_DOC"},
};

// Analytic registers whose ICMS makes up the debits of E110, and those that
// also make up its credits.
const char *const kDebitos[] = {"C190", "C320", "C390", "C490", "C590", "C690", "C790", "C850", "C890",
                                "D190", "D300", "D390", "D410", "D590", "D690", "D696", "D730", "D760"};
const char *const kCreditos[] = {"C190", "C590", "D190", "D590", "D730"};
// Document adjustments.
const char *const kAjustes[] = {"C197", "C597", "C857", "C897", "D197", "D737"};

template <std::size_t N>
bool Em(const QByteArray &reg, const char *const (&lista)[N])
{
    for (const char *r : lista)
        if (reg == r)
            return true;
    return false;
}

// 'P' participant, 'I' item, 'U' unit: a field that names one declared in
// block 0, wherever it is. The declarations themselves are not references.
char Referencia(const QByteArray &reg, const QByteArray &campo)
{
    if (campo.startsWith("COD_PART"))
        return reg == "0150" || reg == "0175" ? 0 : 'P';
    if (campo.startsWith("COD_ITEM") || campo == "COD_INS_SUBST")
        return reg == "0200" && campo == "COD_ITEM" ? 0 : 'I';
    if (campo.startsWith("UNID"))
        return reg == "0190" ? 0 : 'U';
    return 0;
}

} // namespace

const InfoRegistro &Validador::Info(const QByteArray &reg)
{
    auto it = infoRegistros.find(reg);
    if (it != infoRegistros.end())
        return *it;
    InfoRegistro info;
    info.def = Leiaute::Busca(reg);
    info.campos = Leiaute::Campos(reg, versao);
    if (info.campos) {
        const auto pos = [&](const char *campo) { return Leiaute::Posicao(reg, campo, versao); };
        info.posSit = pos("COD_SIT");
        for (int i = 1; i < info.campos->size(); ++i)
            if (const char tipo = Referencia(reg, info.campos->at(i).nome))
                info.referencias.append({i + 1, tipo});
        for (const DataDocumento &d : kDatas)
            if (reg == d.reg) {
                info.posData = pos(d.campo);
                info.posDataDoc = pos("DT_DOC");
            }
        info.debito = Em(reg, kDebitos);
        info.credito = Em(reg, kCreditos);
        if (info.debito) {
            info.posCfop = pos("CFOP");
            info.posIcms = pos("VL_ICMS");
        }
        if (Em(reg, kAjustes)) {
            info.posCodAj = pos("COD_AJ");
            info.posIcms = pos("VL_ICMS");
        }
    }
    return *infoRegistros.insert(reg, info);
}

void Validador::Referencias(const Linha &l, const InfoRegistro &info)
{
    for (const auto &[pos, tipo] : info.referencias) {
        const Bytes v = l.f(pos);
        if (v.isEmpty())
            continue;
        if (tipo == 'P') {
            auto it = participantes.find(v.toByteArray());
            if (it != participantes.end())
                it->usado = true;
        } else if (tipo == 'I') {
            auto it = itens.find(v.toByteArray());
            if (it != itens.end())
                it->usado = true;
        } else {
            auto it = unidades.find(Unid(v));
            if (it != unidades.end())
                it->usada = true;
        }
    }
}

void Validador::SomasApuracao(const Linha &l, const InfoRegistro &info)
{
    if (info.posData) {
        Bytes d = l.f(info.posData);
        if (d.isEmpty() && info.posDataDoc)
            d = l.f(info.posDataDoc);
        dataApuracao = Data(d);
        const Bytes sit = info.posSit ? l.f(info.posSit) : Bytes();
        extemporaneo = sit == "01" || sit == "07";
        if (sit == "02" || sit == "03" || sit == "04" || sit == "05")
            dataApuracao = QDate(); // nothing of a cancelled document is assessed
    }
    if (info.debito && info.posCfop && info.posIcms) {
        const RegrasIcms::Natureza natureza = RegrasIcms::DoCfop(l.f(info.posCfop));
        const qint64 icms = Centavos(l.f(info.posIcms));
        const bool debito = natureza == RegrasIcms::Natureza::Debito;
        const bool credito = info.credito && natureza == RegrasIcms::Natureza::Credito;
        if (debito && extemporaneo)
            debEspTotal += icms;
        else if (credito && extemporaneo)
            creditosExtemporaneos += icms;
        else if (dataApuracao.isValid() && (debito || credito)) {
            Apuracao &a = apuracaoPorDia[int(dataApuracao.toJulianDay())];
            (debito ? a.debitos : a.creditos) += icms;
        }
    }
    if (info.posCodAj && info.posIcms) {
        const Bytes cod = l.f(info.posCodAj);
        if (cod.size() < 4)
            return;
        const char terceiro = cod[2], quarto = cod[3];
        const qint64 icms = Centavos(l.f(info.posIcms));
        const bool proprio = quarto == '0' || (quarto >= '3' && quarto <= '8');
        if (terceiro == '7' && quarto == '0') {
            debEspAjustes += icms;
            return;
        }
        const bool debito = terceiro >= '3' && terceiro <= '5' && proprio;
        const bool credito = terceiro >= '0' && terceiro <= '2' && proprio;
        const bool deducao = terceiro == '6' && quarto == '0';
        if (extemporaneo) {
            if (debito)
                debEspAjustes += icms;
            else if (credito)
                ajCreditosExtemporaneos += icms;
            else if (deducao)
                deducoesExtemporaneas += icms;
            return;
        }
        if (!dataApuracao.isValid())
            return;
        Apuracao &a = apuracaoPorDia[int(dataApuracao.toJulianDay())];
        if (debito)
            a.ajDebitos += icms;
        else if (credito)
            a.ajCreditos += icms;
        else if (deducao)
            a.deducoes += icms;
    }
}

} // namespace Validacao
