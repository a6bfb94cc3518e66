#include "tax/RegrasIcms.h"

#include "common/TStr.h"

namespace {

char Letra(char c) { return c; }
char Letra(QChar c) { return c.unicode() < 128 ? char(c.unicode()) : '\0'; }

template <typename Texto>
RegrasIcms::Natureza NaturezaDe(const Texto &cfop)
{
    using RegrasIcms::Natureza;
    if (cfop.size() != 4)
        return Natureza::Nenhuma;
    const char c = Letra(cfop[0]);
    const bool transferencia = Letra(cfop[1]) == '6' && Letra(cfop[2]) == '0' && Letra(cfop[3]) == '5';
    if (transferencia && c == '5')
        return Natureza::Credito; // 5605
    if (transferencia && c == '1')
        return Natureza::Debito; // 1605
    if (c >= '5' && c <= '7')
        return Natureza::Debito;
    if (c >= '1' && c <= '3')
        return Natureza::Credito;
    return Natureza::Nenhuma;
}

} // namespace

RegrasIcms::Natureza RegrasIcms::DoCfop(QStringView cfop)
{
    return NaturezaDe(cfop.trimmed());
}

RegrasIcms::Natureza RegrasIcms::DoCfop(QByteArrayView cfop)
{
    return NaturezaDe(cfop.trimmed());
}

QString RegrasIcms::Valor(qint64 centavos)
{
    return TStr::FormataValor(double(centavos) / 100.0, 2);
}

qint64 RegrasIcms::Centavos(double valor)
{
    // The digits the writer puts in the file, so the sums are those of the lines.
    QString t = TStr::FormataValor(valor, 2);
    t.remove(u',');
    return t.toLongLong();
}
