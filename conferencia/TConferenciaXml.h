#pragma once

#include "validation/TValidadorSped.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One difference between an EFD ICMS/IPI file and the NF-e/NFC-e XMLs of a
// folder, or one XML that could not be taken into the comparison. The rule,
// severity, line, register, field, values and message are those of a
// validation finding (rules "XML-01" ...), so that the same list shows both;
// the note's key, counterpart, date and value come beside them.
struct TAchadoXml
{
    TOcorrencia ocorrencia; // linha > 0: the C100 line the finding is about
    QString chave;          // access key of the note, when known
    QString papel;          // "emitente" or "destinatário": whose CNPJ/CPF `participante` is
    QString participante;   // the issuer (notes of third parties) or the recipient (the company's own)
    QDate data;             // emission date of the note (DT_DOC when there is no XML)
    qint64 valor = -1;      // cents: the note's total (VL_DOC when there is no XML); -1 unknown
    QString origem;         // the XML: "pasta/nota.xml", "notas.zip:2024/nota.xml"; relative to the folder

    bool Erro() const { return ocorrencia.Erro(); }
    // "[ERRO XML-06] Linha 13, C100 VL_DOC: ... (encontrado: "100,00"; esperado: "150,00") — chave ..., emitente ..., 10/01/2024, R$ 150,00"
    QString Texto() const;
};

// Count, total value and ICMS (cents) of a group of notes.
struct TGrupoConferencia
{
    qint64 qtd = 0;
    qint64 valor = 0;
    qint64 icms = 0;
    void Soma(qint64 v, qint64 i)
    {
        ++qtd;
        valor += v;
        icms += i;
    }
};

struct TResumoConferencia
{
    qint64 xmlsLidos = 0;         // XML documents opened (files and members of ZIP archives)
    qint64 xmlsRecusados = 0;     // malformed, with a DTD, too large or unreadable
    qint64 outrosArquivos = 0;    // files that are neither XML nor ZIP (PDFs of the DANFE ...)
    qint64 outrosDocumentos = 0;  // XMLs that are no NF-e, event or summary (CT-e, other events ...)
    qint64 notasLidas = 0;        // distinct keys of notes and summaries read
    qint64 eventosLidos = 0;      // authorised cancellation events read
    qint64 deOutrasEmpresas = 0;  // notes neither issued by nor addressed to the company: left out
    qint64 daEmpresa = 0;         // notes issued by or addressed to the company
    qint64 foraDoPeriodo = 0;     // the company's notes of other periods that the file does not book
    qint64 homologacao = 0;       // the company's notes of the test environment (tpAmb 2)
    qint64 documentosNoArquivo = 0; // C100 lines of models 55 and 65 with a key

    TGrupoConferencia conferem;                // booked, and the note agrees
    TGrupoConferencia divergentes;             // booked, with a difference
    TGrupoConferencia entradasNaoEscrituradas; // notes of the period addressed to the company, not booked
    TGrupoConferencia saidasNaoEscrituradas;   // notes of the period the company issued, not booked
    TGrupoConferencia canceladas;              // the company's notes of the period cancelled or denied at the authority
    TGrupoConferencia semXml;                  // booked without an XML in the folder (VL_DOC, VL_ICMS)

    // The summary as lines for a terminal or a report.
    QStringList Texto() const;
};

struct TResultadoConferencia
{
    bool lido = false; // false: the file or the folder could not be read (see falha)
    QString falha;
    QString arquivo;   // the EFD file compared
    QString pasta;     // the folder of XMLs
    QList<TAchadoXml> achados; // errors first, then warnings; each by rule, line and key
    int qtdErros = 0;
    int qtdAdvertencias = 0;
    TResumoConferencia resumo;

    bool Confere() const { return lido && achados.isEmpty(); }
    // "Conferência com os XMLs: N erros, M advertências"
    QString Resumo() const;
    // The findings as a validation's, for the list of findings.
    TResultadoValidacao ComoValidacao() const;
};

// Bounds on what the folder may hand over: beyond them an XML or an archive
// member is refused with a finding and never read whole.
struct TLimitesXml
{
    qint64 maxXml = 16 << 20;          // bytes of one XML (a note of 990 items is a few MB)
    qint64 taxaAPartirDe = 1 << 20;    // members at least this large are checked for their compression ratio
    int maxTaxa = 100;                 // uncompressed / compressed size of a member
    qint64 maxZipInterno = 64 << 20;   // bytes of a ZIP inside a ZIP (read in memory)
    int maxNiveisZip = 3;              // ZIPs inside ZIPs
    int maxProfundidadeXml = 64;       // nested elements of one XML
};

// Compares an EFD ICMS/IPI file (written by this program or any other, of
// any layout version) with every NF-e/NFC-e XML under a folder: its
// subfolders and the ZIP archives in it, read in place. The company is the
// CNPJ (or CPF) of the file's 0000; its notes are those it issued (exits) or
// that are addressed to it (entries); other companies' XMLs are counted and
// left out. Both sides are read as streams.
class TConferenciaXml
{
public:
    TConferenciaXml() = delete;

    static TResultadoConferencia Confere(const QString &arquivoEfd, const QString &pastaXml,
                                         const TLimitesXml &limites = {});
};
