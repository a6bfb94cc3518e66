#pragma once

#include <QDate>
#include <QString>

// Field shaping helpers used by the extraction routines and by the writer.
class TStr
{
public:
    TStr() = delete;

    // The ASCII digits of aValue, at most iTamanho of them (the first ones).
    static QString SoNumero(const QString &aValue, int iTamanho);

    // aValue with the common Portuguese accents replaced, trimmed of
    // blanks/control characters at both ends and cut to iTamanho characters.
    static QString LimpaTexto(const QString &aValue, int iTamanho);

    // The amount with exactly aNrDecimal decimals, a decimal comma and no
    // grouping, whatever the machine's locale. Rounded once to at most 15
    // significant digits, halves away from zero.
    static QString FormataValor(double aValor, int aNrDecimal);

    // ddMMyyyy. A date without a value gives an empty text.
    static QString FormataData(const QDate &aData);

    // A count with its noun in the singular or the plural (UTF-8 texts):
    // "1 erro", "2 erros".
    static QString Quantidade(qint64 n, const char *singular, const char *plural);
};
