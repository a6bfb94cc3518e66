#include "tax/RegrasIcms.h"

#include "common/TStr.h"

#include <QRegularExpression>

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

std::optional<qint64> RegrasIcms::LeValor(const QString &texto)
{
    // Plain digits with "," or "." before the cents, or thousands grouped by
    // "." with "," before the cents. A comma that groups ("1,234.56") is
    // refused: read the Brazilian way it would be a decimal comma.
    static const QRegularExpression simples(QStringLiteral("^(\\d{1,13})(?:[.,](\\d{0,2}))?$"));
    static const QRegularExpression agrupado(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+)(?:,(\\d{0,2}))?$"));
    const QString t = texto.trimmed();
    QRegularExpressionMatch m = simples.match(t);
    if (!m.hasMatch())
        m = agrupado.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString inteiro = m.captured(1).remove(u'.');
    if (inteiro.size() > 13)
        return std::nullopt;
    const QString decimais = m.captured(2).leftJustified(2, u'0');
    return inteiro.toLongLong() * 100 + decimais.toLongLong();
}

qint64 RegrasIcms::Centavos(double valor)
{
    // The digits the writer puts in the file, so the sums are those of the lines.
    QString t = TStr::FormataValor(valor, 2);
    t.remove(u',');
    return t.toLongLong();
}
