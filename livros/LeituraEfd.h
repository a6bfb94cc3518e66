#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVarLengthArray>

#include <functional>

// One line of an EFD ICMS/IPI file, its fields read by name through the
// layout catalogue of the file's version.
class LinhaEfd
{
public:
    QByteArrayView reg;
    int versao = 0;

    // The value of a field of this register in the file's version; empty
    // when the version has no such field or the line is short of it.
    QByteArrayView Campo(QByteArrayView nome) const;
    QString Texto(QByteArrayView nome) const;      // Windows-1252 to text
    qint64 Centavos(QByteArrayView nome) const;    // "1234,567" -> 123457 (half away from zero)
    QDate Data(QByteArrayView nome) const;         // ddmmaaaa; null when not a date

    QVarLengthArray<QByteArrayView, 64> partes; // partes[1] is REG, as the catalogue counts
};

namespace LeituraEfd {

// Amounts of the file: "1234,5" -> 123450 centavos (the third decimal rounds, half away from zero).
qint64 Centavos(QByteArrayView valor);
// Quantities: "1,5" -> 1500 thousandths (the fourth decimal rounds, half away from zero).
qint64 Milesimos(QByteArrayView valor);
QString Texto(QByteArrayView valor);

// Reads the file in blocks of 1 MB and hands each line to `linha`, up to the
// 9999 line. A file that cannot be read or is not an EFD ICMS/IPI file (its
// first line) gives the message in Portuguese; empty when read to the end.
QString Percorre(const QString &caminho, const std::function<void(const LinhaEfd &)> &linha);

} // namespace LeituraEfd
