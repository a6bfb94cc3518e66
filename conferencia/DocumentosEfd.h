#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "conferencia/TextoCurto.h"

// What the comparison with the XMLs needs of an EFD ICMS/IPI file: the
// company and period of 0000, the CNPJ/CPF of each participant (0150) and
// the NF-e/NFC-e booked in C100, fields found by name in the layout of the
// file's own version.
namespace ConferenciaXml {

// One C100 of model 55 or 65 with an access key.
struct DocumentoEfd
{
    qint64 linha = 0;
    QByteArray chave;
    QByteArray codPart;
    TextoCurto indOper, indEmit, codMod, codSit, ser, numDoc;
    TextoCurto dtDocTexto; // as written (ddmmaaaa)
    QDate dtDoc;
    // Cents; -1 when the field is empty.
    qint64 vlDoc = -1, vlBc = -1, vlIcms = -1, vlSt = -1, vlIpi = -1;
};

struct ArquivoEfd
{
    QString falha; // not read, or not an EFD ICMS/IPI file
    int versao = 0;
    QByteArray cnpj; // the company: CNPJ of 0000, or its CPF
    QDate inicio, fim;
    QHash<QByteArray, QByteArray> participantes; // COD_PART -> CNPJ or CPF
    QList<DocumentoEfd> documentos;              // in file order
    QSet<QByteArray> chaves;                     // the keys the file books
};

// Reads the file up to its 9999 line (what follows is the validator's
// signature, not part of the file).
ArquivoEfd LeArquivoEfd(const QString &caminho);

// Cents of an amount written "1234,56" (EFD) or "1234.56" (XML); -1 when it
// is empty or not a number.
qint64 Centavos(QByteArrayView valor);

} // namespace ConferenciaXml
