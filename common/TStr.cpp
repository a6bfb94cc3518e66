#include "TStr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kComAcento = QStringLiteral(u"àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ");
const QString kSemAcento = QStringLiteral(u"aaeouaoaeioucunyAAEOUAOAEIOUCUNY");

} // namespace

QString TStr::SoNumero(const QString &aValue, int iTamanho)
{
    QString r;
    if (iTamanho <= 0)
        return r;
    r.reserve(qMin<qsizetype>(aValue.size(), iTamanho));
    for (const QChar c : aValue) {
        if (c >= u'0' && c <= u'9') {
            r.append(c);
            if (r.size() >= iTamanho)
                break;
        }
    }
    return r;
}

QString TStr::LimpaTexto(const QString &aValue, int iTamanho)
{
    if (iTamanho <= 0)
        return QString();
    QString r = aValue;
    for (QChar &c : r) {
        if (c.unicode() < 0xC0)
            continue;
        const qsizetype p = kComAcento.indexOf(c);
        if (p >= 0)
            c = kSemAcento.at(p);
    }
    qsizetype ini = 0;
    qsizetype fim = r.size();
    while (ini < fim && r.at(ini).unicode() <= 32)
        ++ini;
    while (fim > ini && r.at(fim - 1).unicode() <= 32)
        --fim;
    return r.mid(ini, qMin<qsizetype>(fim - ini, iTamanho));
}

QString TStr::FormataValor(double aValor, int aNrDecimal)
{
    if (aNrDecimal < 0)
        aNrDecimal = 0;
    if (!std::isfinite(aValor))
        aValor = 0.0;

    // First step: the value with 15 significant digits, d.dddddddddddddde±x.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(aValor));
    QByteArray digitos;
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digitos.append(*p);
    const int expoente = std::atoi(std::strchr(buf, 'e') + 1);

    // digitos[i] is worth 10^(expoente - i). Keep the digits down to 10^-aNrDecimal
    // and round the rest half away from zero.
    const int ultimo = expoente + aNrDecimal; // index of the last digit kept
    QByteArray inteiro; // the result times 10^aNrDecimal, as decimal digits
    if (ultimo >= 0) {
        inteiro = digitos.left(qMin(ultimo + 1, int(digitos.size())));
        while (inteiro.size() < ultimo + 1)
            inteiro.append('0');
    }
    const int proximo = ultimo + 1;
    if (proximo >= 0 && proximo < digitos.size() && digitos.at(proximo) >= '5') {
        int i = int(inteiro.size()) - 1;
        while (i >= 0 && inteiro.at(i) == '9') {
            inteiro[i] = '0';
            --i;
        }
        if (i >= 0)
            inteiro[i] = char(inteiro.at(i) + 1);
        else
            inteiro.prepend('1');
    }

    qsizetype zeros = 0;
    while (zeros < inteiro.size() && inteiro.at(zeros) == '0')
        ++zeros;
    inteiro.remove(0, zeros);
    const bool negativo = aValor < 0 && !inteiro.isEmpty();
    while (inteiro.size() < aNrDecimal + 1)
        inteiro.prepend('0');

    QString r = QString::fromLatin1(inteiro);
    if (aNrDecimal > 0)
        r.insert(r.size() - aNrDecimal, u',');
    if (negativo)
        r.prepend(u'-');
    return r;
}

QString TStr::FormataData(const QDate &aData)
{
    if (!aData.isValid())
        return QString();
    return aData.toString(QStringLiteral("ddMMyyyy"));
}
