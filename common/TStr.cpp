#include "common/TStr.h"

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
    if (aValor == 0.0) // the most common amount of all
        return aNrDecimal > 0 ? QStringLiteral("0,") + QString(aNrDecimal, u'0') : QStringLiteral("0");

    // Fast path for the common amounts: when the scaled value is below 1e9 the
    // rounding to 15 significant digits moves it by less than 5e-7, so away
    // from a half it cannot change the result of rounding it to an integer.
    static const double kPotencias[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (aNrDecimal <= 8) {
        const double escalado = std::fabs(aValor) * kPotencias[aNrDecimal];
        if (escalado < 1e9) {
            const double fracao = escalado - std::floor(escalado);
            if (std::fabs(fracao - 0.5) > 1e-6) {
                const long long inteiro = std::llround(escalado);
                QString r = QString::number(inteiro);
                if (aNrDecimal > 0) {
                    if (r.size() <= aNrDecimal)
                        r.prepend(QString(aNrDecimal + 1 - r.size(), u'0'));
                    r.insert(r.size() - aNrDecimal, u',');
                }
                if (aValor < 0 && inteiro != 0)
                    r.prepend(u'-');
                return r;
            }
        }
    }

    // First step: the value with 15 significant digits, halves away from zero.
    // The exact decimal expansion (glibc prints it exactly) is cut by hand, so
    // that an exact tie is not rounded to even.
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.40e", std::fabs(aValor));
    QByteArray digitos;
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digitos.append(*p);
    int expoente = std::atoi(std::strchr(buf, 'e') + 1);
    const bool sobe15 = digitos.at(15) >= '5';
    digitos.truncate(15);
    if (sobe15) {
        int i = 14;
        while (i >= 0 && digitos.at(i) == '9') {
            digitos[i] = '0';
            --i;
        }
        if (i >= 0) {
            digitos[i] = char(digitos.at(i) + 1);
        } else {
            digitos.prepend('1');
            digitos.truncate(15);
            ++expoente;
        }
    }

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

QString TStr::Quantidade(qint64 n, const char *singular, const char *plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? singular : plural));
}
