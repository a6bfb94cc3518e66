#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "conferencia/TextoCurto.h"

// One NF-e/NFC-e XML as the comparison sees it: a processed note (nfeProc
// with protNFe, or a bare NFe without one), a cancellation event
// (procEventoNFe) or a summary of the distribution service (resNFe). Read
// with Qt's stream reader: no tree is built, and a document with a DTD is
// refused before anything in it is expanded.
namespace ConferenciaXml {

enum class Situacao { Desconhecida, Autorizada, Denegada, Cancelada };

struct DocumentoXml
{
    enum class Tipo {
        Nota,     // nfeProc, or NFe without a protocol (situacao Desconhecida)
        Resumo,   // resNFe
        Evento,   // procEventoNFe of a cancellation, authorised
        Outro,    // an XML of something else (CT-e, another event, a request ...)
        Recusado, // malformed, with a DTD, too deep, or missing what the comparison needs
    };
    Tipo tipo = Tipo::Outro;
    const char *regra = nullptr; // Recusado: the rule of the finding ("XML-20" ...)
    QString motivo;              // Recusado: why, in Portuguese; Nota: why it has no valid protocol

    QByteArray chave;
    TextoCurto emitente;     // CNPJ or CPF
    TextoCurto destinatario; // CNPJ, CPF or the foreign id; empty when the note has no recipient
    QDate emissao;
    char tpNF = '1';
    bool homologacao = false; // tpAmb 2
    TextoCurto mod, serie, nNF;
    // Cents; -1 when the note does not carry it.
    qint64 vNF = -1, vBC = -1, vICMS = -1, vST = -1, vIPI = -1;
    qint64 vNFTot = -1, vIBS = -1, vCBS = -1, vIS = -1; // from 2026 (IBSCBSTot, ISTot, vNFTot)
    Situacao situacao = Situacao::Desconhecida;

    // The note's total: vNFTot when it has one, else vNF; -1 unknown.
    qint64 Total() const { return vNFTot >= 0 ? vNFTot : vNF; }
};

// Reads one XML document; `maxProfundidade` bounds the nesting of its elements.
DocumentoXml LeDocumento(const QByteArray &conteudo, int maxProfundidade);

} // namespace ConferenciaXml
