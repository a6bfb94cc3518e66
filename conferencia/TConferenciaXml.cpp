// The comparison itself: the file's C100 lines on one side, the company's
// notes gathered from the XMLs on the other, met by access key.
#include "conferencia/TConferenciaXml.h"

#include "conferencia/DocumentosEfd.h"
#include "conferencia/LeitorNfe.h"
#include "conferencia/PastaXml.h"
#include "tax/RegrasIcms.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

using namespace ConferenciaXml;

namespace {

// What the folder says of one note of the company, from every XML that names it.
struct NotaXml
{
    DocumentoXml doc;        // the fullest document read (a note before a summary)
    bool completa = false;   // read from the note itself, not only from a summary
    Situacao situacao = Situacao::Desconhecida;
    QString origem;
    bool escriturada = false;
};

// A cancellation event whose note the folder may or may not have.
struct Cancelamento
{
    TextoCurto emitente;
    QString origem;
};

int Prioridade(Situacao s)
{
    switch (s) {
    case Situacao::Cancelada: return 3;
    case Situacao::Denegada: return 2;
    case Situacao::Autorizada: return 1;
    default: return 0;
    }
}

QString Reais(qint64 centavos)
{
    return centavos < 0 ? QString() : RegrasIcms::Valor(centavos);
}

// The classes of COD_SIT the authority's situation is compared with.
enum class Escrita { Regular, Cancelada, Denegada, Inutilizada };

Escrita ClasseDe(const TextoCurto &codSit)
{
    if (codSit == "02" || codSit == "03")
        return Escrita::Cancelada;
    if (codSit == "04")
        return Escrita::Denegada;
    if (codSit == "05")
        return Escrita::Inutilizada;
    return Escrita::Regular;
}

qint64 Numero(const TextoCurto &v, bool *ok)
{
    return v.Vista().trimmed().toLongLong(ok);
}

class Conferencia
{
public:
    Conferencia(const ArquivoEfd &efd, TResultadoConferencia &r) : m_efd(efd), m_r(r) {}

    void Recusado(const QString &origem, const char *regra, const QString &motivo)
    {
        ++m_r.resumo.xmlsRecusados;
        Aviso(origem, regra, motivo);
    }

    // A warning about one XML, not about a line of the file.
    void Aviso(const QString &origem, const char *regra, const QString &motivo)
    {
        TAchadoXml a;
        a.ocorrencia.regra = QLatin1String(regra);
        a.ocorrencia.gravidade = TOcorrencia::Gravidade::Advertencia;
        a.ocorrencia.mensagem = motivo;
        a.origem = origem;
        m_r.achados.append(std::move(a));
    }

    void Le(const QString &origem, const QByteArray &conteudo, int maxProfundidade)
    {
        ++m_r.resumo.xmlsLidos;
        DocumentoXml d = LeDocumento(conteudo, maxProfundidade);
        switch (d.tipo) {
        case DocumentoXml::Tipo::Outro:
            ++m_r.resumo.outrosDocumentos;
            return;
        case DocumentoXml::Tipo::Recusado:
            --m_r.resumo.xmlsLidos;
            Recusado(origem, d.regra, d.motivo);
            return;
        case DocumentoXml::Tipo::Evento:
            ++m_r.resumo.eventosLidos;
            m_cancelamentos.insert(d.chave, Cancelamento{d.emitente, origem});
            return;
        case DocumentoXml::Tipo::Nota:
        case DocumentoXml::Tipo::Resumo:
            Nota(origem, std::move(d));
            return;
        }
    }

    void Compara();

private:
    bool DaEmpresa(const DocumentoXml &d) const
    {
        // A summary comes to the company as the note's recipient.
        return d.emitente == m_efd.cnpj || d.destinatario == m_efd.cnpj || d.tipo == DocumentoXml::Tipo::Resumo;
    }

    void Nota(const QString &origem, DocumentoXml d)
    {
        if (!DaEmpresa(d)) {
            m_outras.insert(d.chave);
            return;
        }
        const bool completa = d.tipo == DocumentoXml::Tipo::Nota;
        if (completa && d.situacao == Situacao::Desconhecida)
            Aviso(origem, "XML-25", d.motivo + QStringLiteral(": a nota não é tida por autorizada"));
        NotaXml &n = m_notas[d.chave];
        const Situacao s = d.situacao;
        if (completa && !n.completa) {
            n.doc = std::move(d);
            n.completa = true;
            n.origem = origem;
        } else if (n.origem.isEmpty()) {
            n.doc = std::move(d);
            n.origem = origem;
        }
        if (Prioridade(s) > Prioridade(n.situacao))
            n.situacao = s;
    }

    void Achado(const char *regra, TOcorrencia::Gravidade g, const DocumentoEfd *doc, const NotaXml *nota,
                const QString &campo, const QString &valor, const QString &esperado, const QString &mensagem);
    void ComparaDocumento(const DocumentoEfd &d, NotaXml &n);
    void NaoEscrituradas();

    const ArquivoEfd &m_efd;
    TResultadoConferencia &m_r;
    QHash<QByteArray, NotaXml> m_notas;
    QHash<QByteArray, Cancelamento> m_cancelamentos;
    QSet<QByteArray> m_outras;
};

void Conferencia::Achado(const char *regra, TOcorrencia::Gravidade g, const DocumentoEfd *doc, const NotaXml *nota,
                         const QString &campo, const QString &valor, const QString &esperado, const QString &mensagem)
{
    TAchadoXml a;
    a.ocorrencia.regra = QLatin1String(regra);
    a.ocorrencia.gravidade = g;
    a.ocorrencia.campo = campo;
    a.ocorrencia.valor = valor;
    a.ocorrencia.esperado = esperado;
    a.ocorrencia.mensagem = mensagem;
    if (doc) {
        a.ocorrencia.linha = doc->linha;
        a.ocorrencia.registro = QStringLiteral("C100");
        a.chave = QString::fromLatin1(doc->chave);
        a.data = doc->dtDoc;
        a.valor = doc->vlDoc;
        const auto part = m_efd.participantes.constFind(doc->codPart);
        if (part != m_efd.participantes.constEnd()) {
            a.papel = doc->indEmit == "0" ? QStringLiteral("destinatário") : QStringLiteral("emitente");
            a.participante = QString::fromLatin1(*part);
        }
    }
    if (nota) {
        const DocumentoXml &x = nota->doc;
        const bool propria = x.emitente == m_efd.cnpj;
        const TextoCurto &outro = propria ? x.destinatario : x.emitente;
        a.chave = QString::fromLatin1(x.chave);
        if (!outro.isEmpty()) {
            a.papel = propria ? QStringLiteral("destinatário") : QStringLiteral("emitente");
            a.participante = outro.Texto();
        }
        if (x.emissao.isValid())
            a.data = x.emissao;
        if (x.Total() >= 0)
            a.valor = x.Total();
        a.origem = nota->origem;
    }
    m_r.achados.append(std::move(a));
}

void Conferencia::ComparaDocumento(const DocumentoEfd &d, NotaXml &n)
{
    using G = TOcorrencia::Gravidade;
    const qsizetype antes = m_r.achados.size();
    const DocumentoXml &x = n.doc;
    const Escrita escrita = ClasseDe(d.codSit);
    const QString codSit = d.codSit.Texto();
    const bool propria = x.emitente == m_efd.cnpj;
    if (n.situacao == Situacao::Cancelada && escrita != Escrita::Cancelada)
        Achado("XML-03", G::Erro, &d, &n, QStringLiteral("COD_SIT"), codSit, propria ? QStringLiteral("02") : QString(),
               QStringLiteral("A nota está cancelada na SEFAZ e foi escriturada como %1%2")
                   .arg(escrita == Escrita::Regular ? QStringLiteral("regular") : QStringLiteral("denegada ou inutilizada"),
                        propria ? QString() : QStringLiteral("; nota de terceiro cancelada não se escritura")));
    else if (n.situacao == Situacao::Denegada && escrita != Escrita::Denegada)
        Achado("XML-04", G::Erro, &d, &n, QStringLiteral("COD_SIT"), codSit, QStringLiteral("04"),
               QStringLiteral("A nota teve o uso denegado na SEFAZ e foi escriturada como %1")
                   .arg(escrita == Escrita::Regular ? QStringLiteral("regular") : QStringLiteral("cancelada ou inutilizada")));
    else if (n.situacao == Situacao::Autorizada && escrita != Escrita::Regular)
        Achado("XML-05", G::Erro, &d, &n, QStringLiteral("COD_SIT"), codSit, QStringLiteral("00"),
               QStringLiteral("A nota está autorizada na SEFAZ (sem evento de cancelamento na pasta) e foi escriturada "
                              "como cancelada, denegada ou inutilizada"));

    // The fields of a note kept as issued.
    const bool valores = escrita == Escrita::Regular && n.situacao != Situacao::Cancelada
                         && n.situacao != Situacao::Denegada && !x.chave.isEmpty();
    if (valores) {
        const auto compara = [&](const char *regra, const char *campo, qint64 escrito, qint64 daNota, const QString &msg) {
            if (escrito < 0 || daNota < 0 || qAbs(escrito - daNota) <= 1)
                return;
            Achado(regra, G::Erro, &d, &n, QLatin1String(campo), Reais(escrito), Reais(daNota), msg);
        };
        const bool comTot = x.vNFTot >= 0;
        // From 2027 IBS, CBS and IS are part of the note's total and of VL_DOC: compared as they stand.
        QString totalMsg = QStringLiteral("Valor do documento difere do valor total da nota (%1)")
                               .arg(comTot ? QStringLiteral("vNFTot") : QStringLiteral("vNF"));
        if (comTot && (x.vIBS > 0 || x.vCBS > 0 || x.vIS > 0))
            totalMsg = QStringLiteral("Valor do documento difere do valor total da nota (vNFTot, que inclui IBS %1, CBS %2 "
                                      "e IS %3)")
                           .arg(Reais(qMax<qint64>(0, x.vIBS)), Reais(qMax<qint64>(0, x.vCBS)), Reais(qMax<qint64>(0, x.vIS)));
        compara("XML-06", "VL_DOC", d.vlDoc, x.Total(), totalMsg);
        if (n.completa) {
            compara("XML-07", "VL_BC_ICMS", d.vlBc, x.vBC, QStringLiteral("Base do ICMS difere da nota (vBC)"));
            compara("XML-08", "VL_ICMS", d.vlIcms, x.vICMS, QStringLiteral("ICMS difere da nota (vICMS)"));
            compara("XML-09", "VL_ICMS_ST", d.vlSt, x.vST, QStringLiteral("ICMS ST difere da nota (vST)"));
            compara("XML-10", "VL_IPI", d.vlIpi, x.vIPI, QStringLiteral("IPI difere da nota (vIPI)"));
        }
        if (d.dtDoc.isValid() && x.emissao.isValid() && d.dtDoc != x.emissao)
            Achado("XML-11", G::Erro, &d, &n, QStringLiteral("DT_DOC"), d.dtDocTexto.Texto(),
                   x.emissao.toString(QStringLiteral("ddMMyyyy")),
                   QStringLiteral("Data do documento difere da data de emissão da nota (dhEmi)"));
    }
    if (!x.chave.isEmpty()) {
        if (d.codMod != x.mod)
            Achado("XML-12", G::Erro, &d, &n, QStringLiteral("COD_MOD"), d.codMod.Texto(), x.mod.Texto(),
                   QStringLiteral("Modelo difere da nota"));
        bool ok1 = false, ok2 = false;
        const qint64 s1 = Numero(d.ser, &ok1), s2 = Numero(x.serie, &ok2);
        if (ok1 && ok2 ? s1 != s2 : d.ser.Vista().trimmed() != x.serie.Vista())
            Achado("XML-12", G::Erro, &d, &n, QStringLiteral("SER"), d.ser.Texto(), x.serie.Texto(),
                   QStringLiteral("Série difere da nota"));
        const qint64 n1 = Numero(d.numDoc, &ok1), n2 = Numero(x.nNF, &ok2);
        if (!ok1 || !ok2 || n1 != n2)
            Achado("XML-12", G::Erro, &d, &n, QStringLiteral("NUM_DOC"), d.numDoc.Texto(), x.nNF.Texto(),
                   QStringLiteral("Número difere da nota"));
    }
    if (n.completa || propria || x.tipo == DocumentoXml::Tipo::Resumo) {
        const QByteArrayView indEmit = propria ? "0" : "1";
        if (!d.indEmit.isEmpty() && d.indEmit != indEmit)
            Achado("XML-14", G::Erro, &d, &n, QStringLiteral("IND_EMIT"), d.indEmit.Texto(),
                   QString::fromLatin1(indEmit),
                   propria ? QStringLiteral("A nota foi emitida pela empresa e está escriturada como de terceiros")
                           : QStringLiteral("A nota foi emitida por terceiro e está escriturada como emissão própria"));
        else if (propria && n.completa && !d.indOper.isEmpty() && d.indOper.Primeiro() != x.tpNF)
            Achado("XML-14", G::Erro, &d, &n, QStringLiteral("IND_OPER"), d.indOper.Texto(),
                   QString(QLatin1Char(x.tpNF)),
                   x.tpNF == '0' ? QStringLiteral("A nota é de entrada (tpNF 0) e está escriturada como saída")
                                 : QStringLiteral("A nota é de saída (tpNF 1) e está escriturada como entrada"));
    }
    // The participant: the recipient of the company's own notes, the issuer of the others'.
    const TextoCurto daNota = propria ? (n.completa ? x.destinatario : TextoCurto()) : x.emitente;
    const auto part = m_efd.participantes.constFind(d.codPart);
    if (!d.codPart.isEmpty() && !daNota.isEmpty() && part != m_efd.participantes.constEnd() && daNota != *part)
        Achado("XML-13", G::Erro, &d, &n, QStringLiteral("COD_PART"), QString::fromLatin1(d.codPart), daNota.Texto(),
               QStringLiteral("O CNPJ/CPF do participante %1 no registro 0150 (%2) difere do %3 da nota")
                   .arg(QString::fromLatin1(d.codPart), QString::fromLatin1(*part),
                        propria ? QStringLiteral("destinatário") : QStringLiteral("emitente")));

    (m_r.achados.size() == antes ? m_r.resumo.conferem : m_r.resumo.divergentes).Soma(qMax<qint64>(0, x.Total()),
                                                                                       qMax<qint64>(0, x.vICMS));
}

void Conferencia::Compara()
{
    using G = TOcorrencia::Gravidade;
    // Events first: a cancellation tells on the note whatever else the folder has of it.
    for (auto it = m_cancelamentos.cbegin(); it != m_cancelamentos.cend(); ++it) {
        auto n = m_notas.find(it.key());
        if (n == m_notas.end()) {
            // Only its key: enough for a note the file books.
            if (!m_efd.chaves.contains(it.key()))
                continue;
            NotaXml nova;
            nova.doc.tipo = DocumentoXml::Tipo::Evento;
            nova.doc.chave = it.key();
            const QByteArrayView chave(it.key());
            nova.doc.emitente = chave.sliced(6, 14);
            nova.doc.mod = chave.sliced(20, 2);
            nova.doc.serie = chave.sliced(22, 3);
            nova.doc.nNF = chave.sliced(25, 9);
            nova.origem = it->origem;
            n = m_notas.insert(it.key(), nova);
        }
        n->situacao = Situacao::Cancelada;
    }
    for (const DocumentoEfd &d : m_efd.documentos) {
        ++m_r.resumo.documentosNoArquivo;
        auto n = m_notas.find(d.chave);
        if (n == m_notas.end()) {
            if (d.codSit == "05")
                continue; // an unused number has no note
            Achado("XML-15", G::Advertencia, &d, nullptr, QStringLiteral("CHV_NFE"), QString::fromLatin1(d.chave), {},
                   QStringLiteral("Nota escriturada sem XML na pasta"));
            m_r.resumo.semXml.Soma(qMax<qint64>(0, d.vlDoc), qMax<qint64>(0, d.vlIcms));
            continue;
        }
        if (n->escriturada)
            continue; // the same key twice is the pre-validation's to point out
        n->escriturada = true;
        ComparaDocumento(d, *n);
    }
    NaoEscrituradas();
    // Distinct keys of notes and summaries: the company's, and the others' not also taken for its.
    qint64 lidas = 0;
    for (const NotaXml &n : std::as_const(m_notas))
        lidas += n.doc.tipo != DocumentoXml::Tipo::Evento;
    for (const QByteArray &chave : std::as_const(m_outras))
        lidas += !m_notas.contains(chave);
    m_r.resumo.notasLidas = lidas;
    m_r.resumo.deOutrasEmpresas = m_outras.size();
}

void Conferencia::NaoEscrituradas()
{
    using G = TOcorrencia::Gravidade;
    TResumoConferencia &s = m_r.resumo;
    // By key, so that the findings come in the same order on every run.
    QList<QByteArray> chaves = m_notas.keys();
    std::sort(chaves.begin(), chaves.end());
    for (const QByteArray &chave : std::as_const(chaves)) {
        NotaXml &n = m_notas[chave];
        if (n.doc.tipo == DocumentoXml::Tipo::Evento)
            continue;
        ++s.daEmpresa;
        if (n.doc.homologacao)
            ++s.homologacao;
        const DocumentoXml &x = n.doc;
        const bool noPeriodo = x.emissao >= m_efd.inicio && x.emissao <= m_efd.fim;
        const qint64 total = qMax<qint64>(0, x.Total());
        const qint64 icms = qMax<qint64>(0, x.vICMS);
        const bool extinta = n.situacao == Situacao::Cancelada || n.situacao == Situacao::Denegada;
        if (noPeriodo && extinta)
            s.canceladas.Soma(total, icms);
        if (n.escriturada)
            continue;
        if (!noPeriodo) {
            ++s.foraDoPeriodo;
            continue;
        }
        const bool propria = x.emitente == m_efd.cnpj;
        if (propria && n.situacao == Situacao::Autorizada) {
            Achado("XML-02", G::Erro, nullptr, &n, {}, {}, {}, QStringLiteral("Nota emitida pela empresa, autorizada e não escriturada"));
            s.saidasNaoEscrituradas.Soma(total, icms);
        } else if (propria && extinta) {
            const bool cancelada = n.situacao == Situacao::Cancelada;
            Achado("XML-02", G::Erro, nullptr, &n, {}, {}, cancelada ? QStringLiteral("02") : QStringLiteral("04"),
                   cancelada ? QStringLiteral("Nota emitida pela empresa, cancelada na SEFAZ e não escriturada: informe-a com COD_SIT 02")
                             : QStringLiteral("Nota emitida pela empresa, denegada na SEFAZ e não escriturada: informe-a com COD_SIT 04"));
        } else if (!propria && n.situacao == Situacao::Autorizada) {
            Achado("XML-01", G::Erro, nullptr, &n, {}, {}, {}, QStringLiteral("Nota de entrada autorizada e não escriturada"));
            s.entradasNaoEscrituradas.Soma(total, icms);
        }
    }
}

} // namespace

TResultadoConferencia TConferenciaXml::Confere(const QString &arquivoEfd, const QString &pastaXml,
                                               const TLimitesXml &limites)
{
    TResultadoConferencia r;
    r.arquivo = arquivoEfd;
    r.pasta = pastaXml;
    const ArquivoEfd efd = LeArquivoEfd(arquivoEfd);
    if (!efd.falha.isEmpty()) {
        r.falha = efd.falha;
        return r;
    }
    if (efd.cnpj.isEmpty()) {
        r.falha = QStringLiteral("O registro 0000 do arquivo %1 não traz o CNPJ nem o CPF da empresa")
                      .arg(QDir::toNativeSeparators(arquivoEfd));
        return r;
    }
    Conferencia c(efd, r);
    PercursoXml percurso(limites);
    percurso.aoLer = [&c, &limites](const QString &origem, const QByteArray &conteudo) {
        c.Le(origem, conteudo, limites.maxProfundidadeXml);
    };
    percurso.aoRecusar = [&c](const QString &origem, const char *regra, const QString &motivo) {
        c.Recusado(origem, regra, motivo);
    };
    if (const QString falha = percurso.Percorre(pastaXml); !falha.isEmpty()) {
        r.achados.clear();
        r.falha = falha;
        return r;
    }
    r.resumo.outrosArquivos = percurso.outrosArquivos;
    c.Compara();
    std::stable_sort(r.achados.begin(), r.achados.end(), [](const TAchadoXml &a, const TAchadoXml &b) {
        if (a.ocorrencia.gravidade != b.ocorrencia.gravidade)
            return a.ocorrencia.gravidade == TOcorrencia::Gravidade::Erro;
        if (a.ocorrencia.regra != b.ocorrencia.regra)
            return a.ocorrencia.regra < b.ocorrencia.regra;
        if (a.ocorrencia.linha != b.ocorrencia.linha)
            return a.ocorrencia.linha < b.ocorrencia.linha;
        return a.chave < b.chave;
    });
    for (const TAchadoXml &a : std::as_const(r.achados))
        (a.Erro() ? r.qtdErros : r.qtdAdvertencias)++;
    r.lido = true;
    return r;
}
