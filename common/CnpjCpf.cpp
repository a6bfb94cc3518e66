#include "common/CnpjCpf.h"

namespace CnpjCpf {

namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Alfanumerico(char c) { return Digito(c) || (c >= 'A' && c <= 'Z'); }
int Valor(char c) { return c - '0'; }

int Mod11(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Module 11 of the first n characters, weights 2 to 9 from the right.
int DigitoModulo11(QByteArrayView v, qsizetype n)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = n - 1; i >= 0; --i) {
        soma += Valor(v[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return Mod11(soma);
}

} // namespace

QString LimpaCnpj(const QString &texto, int tamanho)
{
    QString r;
    if (tamanho <= 0)
        return r;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            r.append(c);
        else if (u >= u'a' && u <= u'z')
            r.append(QChar(char16_t(u - u'a' + u'A')));
        else
            continue;
        if (r.size() >= tamanho)
            break;
    }
    return r;
}

bool FormaCnpj(QByteArrayView v)
{
    if (v.size() != 14)
        return false;
    for (qsizetype i = 0; i < 12; ++i)
        if (!Alfanumerico(v[i]))
            return false;
    return Digito(v[12]) && Digito(v[13]);
}

bool CnpjValido(QByteArrayView v)
{
    return FormaCnpj(v) && DigitoModulo11(v, 12) == Valor(v[12]) && DigitoModulo11(v, 13) == Valor(v[13]);
}

bool CnpjValido(const QString &cnpj)
{
    return CnpjValido(QByteArrayView(cnpj.toLatin1()));
}

bool CpfValido(QByteArrayView v)
{
    if (v.size() != 11)
        return false;
    for (const char c : v)
        if (!Digito(c))
            return false;
    int s = 0;
    for (int i = 0; i < 9; ++i)
        s += Valor(v[i]) * (10 - i);
    if (Mod11(s) != Valor(v[9]))
        return false;
    s = 0;
    for (int i = 0; i < 10; ++i)
        s += Valor(v[i]) * (11 - i);
    return Mod11(s) == Valor(v[10]);
}

bool CpfValido(const QString &cpf)
{
    return CpfValido(QByteArrayView(cpf.toLatin1()));
}

int DigitoChave(QByteArrayView chave43)
{
    for (const char c : chave43)
        if (!Alfanumerico(c))
            return -1;
    return DigitoModulo11(chave43, chave43.size());
}

bool FormaChave(QByteArrayView chave)
{
    if (chave.size() != 44)
        return false;
    for (qsizetype i = 0; i < 44; ++i) {
        const bool cnpjLivre = i >= 6 && i < 18;
        if (!(cnpjLivre ? Alfanumerico(chave[i]) : Digito(chave[i])))
            return false;
    }
    return true;
}

} // namespace CnpjCpf
