// The NF-e 4.00 layout as far as the comparison reads it (Manual de
// Orientação do Contribuinte; totals of IBS, CBS and IS from NT 2025.002):
//   nfeProc/NFe/infNFe (Id "NFe" + key)
//     ide: mod, serie, nNF, dhEmi (dEmi before 3.10), tpNF, tpAmb
//     emit: CNPJ | CPF          dest: CNPJ | CPF | idEstrangeiro
//     total/ICMSTot: vBC, vICMS, vST, vIPI, vNF
//     total/ISTot: vIS          total/IBSCBSTot: gIBS/vIBS, gCBS/vCBS       total: vNFTot
//   nfeProc/protNFe/infProt: chNFe, cStat
//   procEventoNFe/evento/infEvento: chNFe, tpEvento (110111, 110112), CNPJ | CPF, tpAmb
//   procEventoNFe/retEvento/infEvento: cStat
//   resNFe: chNFe, CNPJ | CPF, dhEmi, tpNF, vNF, cSitNFe
#include "conferencia/LeitorNfe.h"

#include "common/CnpjCpf.h"
#include "conferencia/DocumentosEfd.h"

#include <QXmlStreamReader>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace ConferenciaXml {

namespace {

enum Tag : unsigned char {
    tOutro,
    tNfeProc, tNFe, tInfNFe, tIde, tMod, tSerie, tNNF, tDhEmi, tDEmi, tTpNF, tTpAmb,
    tEmit, tDest, tCNPJ, tCPF, tIdEstrangeiro,
    tTotal, tICMSTot, tVBC, tVICMS, tVST, tVIPI, tVNF, tISTot, tVIS, tIBSCBSTot, tGIBS, tVIBS, tGCBS, tVCBS, tVNFTot,
    tProtNFe, tInfProt, tChNFe, tCStat,
    tProcEventoNFe, tEvento, tInfEvento, tTpEvento, tRetEvento,
    tResNFe, tCSitNFe,
};

Tag Busca(QStringView nome)
{
    static const std::unordered_map<std::u16string_view, Tag> kTags = [] {
        const std::pair<const char16_t *, Tag> lista[] = {
            {u"nfeProc", tNfeProc}, {u"NFe", tNFe}, {u"infNFe", tInfNFe}, {u"ide", tIde}, {u"mod", tMod},
            {u"serie", tSerie}, {u"nNF", tNNF}, {u"dhEmi", tDhEmi}, {u"dEmi", tDEmi}, {u"tpNF", tTpNF},
            {u"tpAmb", tTpAmb}, {u"emit", tEmit}, {u"dest", tDest}, {u"CNPJ", tCNPJ}, {u"CPF", tCPF},
            {u"idEstrangeiro", tIdEstrangeiro}, {u"total", tTotal}, {u"ICMSTot", tICMSTot}, {u"vBC", tVBC},
            {u"vICMS", tVICMS}, {u"vST", tVST}, {u"vIPI", tVIPI}, {u"vNF", tVNF}, {u"ISTot", tISTot},
            {u"vIS", tVIS}, {u"IBSCBSTot", tIBSCBSTot}, {u"gIBS", tGIBS}, {u"vIBS", tVIBS}, {u"gCBS", tGCBS},
            {u"vCBS", tVCBS}, {u"vNFTot", tVNFTot}, {u"protNFe", tProtNFe}, {u"infProt", tInfProt},
            {u"chNFe", tChNFe}, {u"cStat", tCStat}, {u"procEventoNFe", tProcEventoNFe}, {u"evento", tEvento},
            {u"infEvento", tInfEvento}, {u"tpEvento", tTpEvento}, {u"retEvento", tRetEvento},
            {u"resNFe", tResNFe}, {u"cSitNFe", tCSitNFe},
        };
        std::unordered_map<std::u16string_view, Tag> m;
        for (const auto &[nome, tag] : lista)
            m.emplace(nome, tag);
        return m;
    }();
    const auto it = kTags.find(std::u16string_view(reinterpret_cast<const char16_t *>(nome.utf16()), nome.size()));
    return it == kTags.end() ? tOutro : it->second;
}

QDate DataIso(const QString &v)
{
    return QDate::fromString(v.left(10), Qt::ISODate);
}

// What one document gathers while it is read.
class Leitura
{
public:
    DocumentoXml d;
    QByteArray chaveProtocolo, chaveRetorno;
    int cStat = -1, cStatRetorno = -1, tpEvento = 0;

    // The value of a leaf element that matters where it stands; false: not one of them.
    bool Folha(Tag raiz, Tag tag, Tag pai, Tag avo, QXmlStreamReader &r)
    {
        QByteArray *texto = nullptr;
        TextoCurto *curto = nullptr;
        qint64 *valor = nullptr;
        int *inteiro = nullptr;
        QDate *data = nullptr;
        QByteArray temp;
        if (raiz == tNfeProc || raiz == tNFe) {
            if (pai == tIde) {
                switch (tag) {
                case tMod: curto = &d.mod; break;
                case tSerie: curto = &d.serie; break;
                case tNNF: curto = &d.nNF; break;
                case tDhEmi: case tDEmi: data = &d.emissao; break;
                case tTpNF: case tTpAmb: texto = &temp; break;
                default: return false;
                }
            } else if ((pai == tEmit || pai == tDest) && (tag == tCNPJ || tag == tCPF || tag == tIdEstrangeiro)) {
                curto = pai == tEmit ? &d.emitente : &d.destinatario;
            } else if (pai == tICMSTot) {
                switch (tag) {
                case tVBC: valor = &d.vBC; break;
                case tVICMS: valor = &d.vICMS; break;
                case tVST: valor = &d.vST; break;
                case tVIPI: valor = &d.vIPI; break;
                case tVNF: valor = &d.vNF; break;
                default: return false;
                }
            } else if (pai == tISTot && tag == tVIS) {
                valor = &d.vIS;
            } else if (pai == tGIBS && avo == tIBSCBSTot && tag == tVIBS) {
                valor = &d.vIBS;
            } else if (pai == tGCBS && avo == tIBSCBSTot && tag == tVCBS) {
                valor = &d.vCBS;
            } else if (pai == tTotal && tag == tVNFTot) {
                valor = &d.vNFTot;
            } else if (pai == tInfProt && tag == tChNFe) {
                texto = &chaveProtocolo;
            } else if (pai == tInfProt && tag == tCStat) {
                inteiro = &cStat;
            } else {
                return false;
            }
        } else if (raiz == tProcEventoNFe && pai == tInfEvento) {
            if (avo == tEvento && tag == tChNFe)
                texto = &d.chave;
            else if (avo == tEvento && (tag == tCNPJ || tag == tCPF))
                curto = &d.emitente;
            else if (avo == tEvento && tag == tTpEvento)
                inteiro = &tpEvento;
            else if (avo == tEvento && tag == tTpAmb)
                texto = &temp;
            else if (avo == tRetEvento && tag == tCStat)
                inteiro = &cStatRetorno;
            else if (avo == tRetEvento && tag == tChNFe)
                texto = &chaveRetorno;
            else
                return false;
        } else if (raiz == tResNFe && pai == tResNFe) {
            switch (tag) {
            case tChNFe: texto = &d.chave; break;
            case tCNPJ: case tCPF: curto = &d.emitente; break;
            case tDhEmi: data = &d.emissao; break;
            case tTpNF: texto = &temp; break;
            case tVNF: valor = &d.vNF; break;
            case tCSitNFe: inteiro = &cStat; break;
            default: return false;
            }
        } else {
            return false;
        }
        const QString v = r.readElementText().trimmed();
        if (texto)
            *texto = v.toLatin1().toUpper();
        if (curto)
            curto->Define(v.toLatin1().toUpper());
        if (valor)
            *valor = Centavos(v.toLatin1());
        if (inteiro)
            *inteiro = v.toInt();
        if (data)
            *data = DataIso(v);
        if (tag == tTpNF)
            d.tpNF = temp.isEmpty() ? '1' : temp.at(0);
        if (tag == tTpAmb)
            d.homologacao = temp == "2";
        return true;
    }

    void Recusa(const char *regra, const QString &motivo)
    {
        d.tipo = DocumentoXml::Tipo::Recusado;
        d.regra = regra;
        d.motivo = motivo;
    }

    // What the document is once it has been read to its end.
    void Conclui(Tag raiz)
    {
        QStringList faltam;
        const auto exige = [&faltam](bool tem, const char *tag) {
            if (!tem)
                faltam << QLatin1String(tag);
        };
        if (raiz == tNfeProc || raiz == tNFe) {
            d.tipo = DocumentoXml::Tipo::Nota;
            if (d.chave.isEmpty())
                d.chave = chaveProtocolo;
            exige(!d.chave.isEmpty(), "infNFe/@Id");
            exige(!d.emitente.isEmpty(), "emit/CNPJ");
            exige(d.emissao.isValid(), "ide/dhEmi");
            exige(d.vNF >= 0, "ICMSTot/vNF");
            if (!chaveProtocolo.isEmpty() && !d.chave.isEmpty() && chaveProtocolo != d.chave)
                return Recusa("XML-22", QStringLiteral("A chave do protocolo (%1) difere da chave da nota (%2)")
                                            .arg(QString::fromLatin1(chaveProtocolo), QString::fromLatin1(d.chave)));
            if (cStat == 100 || cStat == 150)
                d.situacao = Situacao::Autorizada;
            else if (cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303)
                d.situacao = Situacao::Denegada;
            else if (cStat == 101 || cStat == 151 || cStat == 135 || cStat == 155)
                d.situacao = Situacao::Cancelada;
            else
                d.motivo = cStat < 0 ? QStringLiteral("XML sem o protocolo de autorização (protNFe)")
                                     : QStringLiteral("O protocolo da nota tem cStat %1, que não autoriza o uso").arg(cStat);
        } else if (raiz == tResNFe) {
            d.tipo = DocumentoXml::Tipo::Resumo;
            exige(!d.chave.isEmpty(), "chNFe");
            exige(!d.emitente.isEmpty(), "CNPJ");
            exige(d.emissao.isValid(), "dhEmi");
            exige(d.vNF >= 0, "vNF");
            exige(cStat >= 1 && cStat <= 3, "cSitNFe");
            d.situacao = cStat == 1 ? Situacao::Autorizada : cStat == 2 ? Situacao::Denegada : Situacao::Cancelada;
        } else if (raiz == tProcEventoNFe) {
            // Other events (CC-e, the recipient's acknowledgements ...) change nothing here,
            // nor a cancellation the authority did not register.
            if (tpEvento != 110111 && tpEvento != 110112)
                return;
            if (cStatRetorno != 135 && cStatRetorno != 136 && cStatRetorno != 155)
                return;
            d.tipo = DocumentoXml::Tipo::Evento;
            d.situacao = Situacao::Cancelada;
            if (d.chave.isEmpty())
                d.chave = chaveRetorno;
            exige(!d.chave.isEmpty(), "infEvento/chNFe");
        } else {
            return;
        }
        if (!faltam.isEmpty())
            return Recusa("XML-22", QStringLiteral("Faltam no XML: %1").arg(faltam.join(QStringLiteral(", "))));
        if (!CnpjCpf::FormaChave(d.chave))
            Recusa("XML-22", QStringLiteral("Chave de acesso inválida: \"%1\" (%2 caracteres; são 44)")
                                 .arg(QString::fromLatin1(d.chave))
                                 .arg(d.chave.size()));
        else if (d.mod.isEmpty()) {
            // A summary names the note only by its key.
            d.mod = QByteArrayView(d.chave).sliced(20, 2);
            d.serie = QByteArrayView(d.chave).sliced(22, 3);
            d.nNF = QByteArrayView(d.chave).sliced(25, 9);
        }
    }
};

} // namespace

DocumentoXml LeDocumento(const QByteArray &conteudo, int maxProfundidade)
{
    Leitura l;
    QXmlStreamReader r(conteudo);
    // Internal entities are never expanded either: a DTD ends the reading first.
    r.setEntityExpansionLimit(0);
    std::vector<Tag> pilha;
    pilha.reserve(16);
    Tag raiz = tOutro;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            l.Recusa("XML-21", QStringLiteral("O XML traz uma declaração DOCTYPE (DTD); por segurança não é lido"));
            return l.d;
        case QXmlStreamReader::EntityReference:
            l.Recusa("XML-21", QStringLiteral("O XML usa a entidade \"&%1;\", que não é do XML da NF-e")
                                   .arg(r.name().toString()));
            return l.d;
        case QXmlStreamReader::StartElement: {
            const Tag tag = Busca(r.name());
            if (pilha.empty()) {
                raiz = tag;
                if (raiz != tNfeProc && raiz != tNFe && raiz != tProcEventoNFe && raiz != tResNFe)
                    return l.d; // some other document: not read further
            }
            if (int(pilha.size()) >= maxProfundidade) {
                l.Recusa("XML-20", QStringLiteral("O XML tem mais de %1 níveis de elementos").arg(maxProfundidade));
                return l.d;
            }
            const Tag pai = pilha.empty() ? tOutro : pilha.back();
            const Tag avo = pilha.size() < 2 ? tOutro : pilha[pilha.size() - 2];
            if (l.Folha(raiz, tag, pai, avo, r)) {
                if (r.hasError())
                    break;
                continue;
            }
            if (tag == tInfNFe && pai == tNFe) {
                const QStringView id = r.attributes().value(QLatin1String("Id"));
                if (id.startsWith(QLatin1String("NFe")))
                    l.d.chave = id.mid(3).toLatin1().toUpper();
            }
            pilha.push_back(tag);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!pilha.empty())
                pilha.pop_back();
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        l.Recusa("XML-20", QStringLiteral("XML mal formado: %1 (linha %2, coluna %3)")
                               .arg(r.errorString())
                               .arg(r.lineNumber())
                               .arg(r.columnNumber()));
        return l.d;
    }
    l.Conclui(raiz);
    return l.d;
}

} // namespace ConferenciaXml
