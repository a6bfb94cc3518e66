#include "conferencia/DocumentosEfd.h"

#include "common/LinhasArquivo.h"
#include "layout/AberturaEfd.h"
#include "layout/Leiaute.h"

#include <QVarLengthArray>

#include <optional>

namespace ConferenciaXml {

namespace {

using Campos = QVarLengthArray<QByteArrayView, 48>;

// The fields of a line "|REG|A|B|": index 1 is REG, as the layout counts them.
void Separa(QByteArrayView linha, Campos &campos)
{
    campos.clear();
    if (linha.endsWith('\r'))
        linha.chop(1);
    if (linha.startsWith("\xEF\xBB\xBF"))
        linha = linha.sliced(3);
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < linha.size(); ++i)
        if (linha[i] == '|') {
            campos.append(linha.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    campos.append(linha.sliced(inicio));
}

QDate Data(QByteArrayView v)
{
    if (v.size() != 8)
        return {};
    int n[8];
    for (int i = 0; i < 8; ++i) {
        if (v[i] < '0' || v[i] > '9')
            return {};
        n[i] = v[i] - '0';
    }
    return QDate(n[4] * 1000 + n[5] * 100 + n[6] * 10 + n[7], n[2] * 10 + n[3], n[0] * 10 + n[1]);
}

// Where each field the comparison reads sits in the file's version.
struct Posicoes
{
    int cnpj0000 = 0, cpf0000 = 0, dtIni = 0, dtFin = 0;
    int codPart0150 = 0, cnpj0150 = 0, cpf0150 = 0;
    int indOper = 0, indEmit = 0, codPart = 0, codMod = 0, codSit = 0, ser = 0, numDoc = 0, chvNfe = 0, dtDoc = 0,
        vlDoc = 0, vlBc = 0, vlIcms = 0, vlSt = 0, vlIpi = 0;

    explicit Posicoes(int v)
    {
        const auto p = [v](const char *reg, const char *campo) { return Leiaute::Posicao(reg, campo, v); };
        cnpj0000 = p("0000", "CNPJ");
        cpf0000 = p("0000", "CPF");
        dtIni = p("0000", "DT_INI");
        dtFin = p("0000", "DT_FIN");
        codPart0150 = p("0150", "COD_PART");
        cnpj0150 = p("0150", "CNPJ");
        cpf0150 = p("0150", "CPF");
        indOper = p("C100", "IND_OPER");
        indEmit = p("C100", "IND_EMIT");
        codPart = p("C100", "COD_PART");
        codMod = p("C100", "COD_MOD");
        codSit = p("C100", "COD_SIT");
        ser = p("C100", "SER");
        numDoc = p("C100", "NUM_DOC");
        chvNfe = p("C100", "CHV_NFE");
        dtDoc = p("C100", "DT_DOC");
        vlDoc = p("C100", "VL_DOC");
        vlBc = p("C100", "VL_BC_ICMS");
        vlIcms = p("C100", "VL_ICMS");
        vlSt = p("C100", "VL_ICMS_ST");
        vlIpi = p("C100", "VL_IPI");
    }
};

QByteArrayView Campo(const Campos &c, int posicao)
{
    return posicao > 0 && posicao < c.size() ? c[posicao] : QByteArrayView();
}

} // namespace

qint64 Centavos(QByteArrayView v)
{
    v = v.trimmed();
    bool negativo = false;
    if (v.startsWith('-')) {
        negativo = true;
        v = v.sliced(1);
    }
    if (v.isEmpty())
        return -1;
    qint64 inteiro = 0;
    qsizetype i = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        if (inteiro > (Q_INT64_C(1) << 50))
            return -1;
        inteiro = inteiro * 10 + (v[i] - '0');
    }
    if (i == 0)
        return -1;
    int mil = 0, casas = 0;
    if (i < v.size()) {
        if (v[i] != ',' && v[i] != '.')
            return -1;
        for (++i; i < v.size(); ++i) {
            if (v[i] < '0' || v[i] > '9')
                return -1;
            if (casas < 3) {
                mil = mil * 10 + (v[i] - '0');
                ++casas;
            }
        }
    }
    while (casas < 3) {
        mil *= 10;
        ++casas;
    }
    const qint64 r = inteiro * 100 + (mil + 5) / 10;
    return negativo ? -r : r;
}

ArquivoEfd LeArquivoEfd(const QString &caminho)
{
    ArquivoEfd a;
    std::optional<Posicoes> pos;
    Campos c;
    qint64 num = 0;
    const QString falha = LinhasArquivo::Percorre(caminho, [&](QByteArrayView linha, bool) {
        if (++num == 1) {
            const QString recusa = AberturaEfd::Recusa(linha);
            if (!recusa.isEmpty()) {
                a.falha = AberturaEfd::Mensagem(recusa);
                return false;
            }
        }
        Separa(linha, c);
        if (c.size() < 3)
            return true;
        const QByteArrayView reg = c[1];
        if (reg == "9999")
            return false;
        if (reg == "0000") {
            a.versao = c[2].toInt();
            if (a.versao < Leiaute::kPrimeiraVersao || a.versao > Leiaute::kUltimaVersao)
                a.versao = Leiaute::kUltimaVersao;
            pos.emplace(a.versao);
            a.cnpj = Campo(c, pos->cnpj0000).trimmed().toByteArray().toUpper();
            if (a.cnpj.isEmpty())
                a.cnpj = Campo(c, pos->cpf0000).trimmed().toByteArray();
            a.inicio = Data(Campo(c, pos->dtIni));
            a.fim = Data(Campo(c, pos->dtFin));
            return true;
        }
        if (!pos)
            return true;
        if (reg == "0150") {
            QByteArray doc = Campo(c, pos->cnpj0150).trimmed().toByteArray().toUpper();
            if (doc.isEmpty())
                doc = Campo(c, pos->cpf0150).trimmed().toByteArray();
            a.participantes.insert(Campo(c, pos->codPart0150).toByteArray(), doc);
            return true;
        }
        if (reg != "C100")
            return true;
        const QByteArrayView mod = Campo(c, pos->codMod);
        const QByteArrayView chave = Campo(c, pos->chvNfe).trimmed();
        if ((mod != "55" && mod != "65") || chave.isEmpty())
            return true;
        DocumentoEfd d;
        d.chave = chave.toByteArray().toUpper();
        d.indOper = Campo(c, pos->indOper);
        d.indEmit = Campo(c, pos->indEmit);
        d.codPart = Campo(c, pos->codPart).toByteArray();
        d.codMod = mod;
        d.codSit = Campo(c, pos->codSit);
        d.ser = Campo(c, pos->ser);
        d.numDoc = Campo(c, pos->numDoc);
        d.dtDocTexto = Campo(c, pos->dtDoc);
        d.dtDoc = Data(Campo(c, pos->dtDoc));
        d.vlDoc = Centavos(Campo(c, pos->vlDoc));
        d.vlBc = Centavos(Campo(c, pos->vlBc));
        d.vlIcms = Centavos(Campo(c, pos->vlIcms));
        d.vlSt = Centavos(Campo(c, pos->vlSt));
        d.vlIpi = Centavos(Campo(c, pos->vlIpi));
        d.linha = num;
        a.chaves.insert(d.chave);
        a.documentos.append(std::move(d));
        return true;
    });
    if (!falha.isEmpty())
        a.falha = falha;
    else if (num == 0)
        a.falha = AberturaEfd::MensagemVazio();
    return a;
}

} // namespace ConferenciaXml
