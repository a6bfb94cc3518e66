#include "common/Dinheiro.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxDigitos = 13; // before the cents: a qint64 of cents with room to spare

} // namespace

std::optional<qint64> Dinheiro::LeCentavos(const QString &texto)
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
    if (inteiro.size() > kMaxDigitos)
        return std::nullopt;
    const QString decimais = m.captured(2).leftJustified(2, u'0');
    return inteiro.toLongLong() * 100 + decimais.toLongLong();
}

QString Dinheiro::MotivoRecusa(const QString &texto)
{
    if (LeCentavos(texto))
        return QString();
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QStringLiteral("valor não informado");
    if (t.contains(u'-') || t.contains(u'+'))
        return QStringLiteral("o valor não leva sinal");
    for (const QChar c : t)
        if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u',')
            return QStringLiteral("use só algarismos, ponto e vírgula");
    const qsizetype virgula = t.lastIndexOf(u',');
    const qsizetype ponto = t.lastIndexOf(u'.');
    if (t.count(u',') > 1 || (virgula >= 0 && ponto > virgula))
        return QStringLiteral("vírgula separando milhares é ambígua: escreva 1.234,56 ou 1234.56");
    const qsizetype separador = virgula >= 0 ? virgula : (t.count(u'.') == 1 ? ponto : -1);
    if (separador >= 0 && t.size() - separador - 1 > 2)
        return QStringLiteral("no máximo dois decimais");
    QString digitos = t.left(separador >= 0 ? separador : t.size());
    digitos.remove(u'.');
    if (digitos.isEmpty())
        return QStringLiteral("faltam os algarismos");
    if (digitos.size() > kMaxDigitos)
        return QStringLiteral("valor grande demais (até %1 algarismos antes dos centavos)").arg(kMaxDigitos);
    return QStringLiteral("pontos de milhar a cada três algarismos: escreva 1.234.567,89");
}
