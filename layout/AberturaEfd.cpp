#include "layout/AberturaEfd.h"

#include <QDate>
#include <QVarLengthArray>

namespace {

// What a file that is not an EFD ICMS/IPI file starts with.
QString TipoDeArquivo(QByteArrayView inicio)
{
    if (inicio.startsWith("%PDF"))
        return QStringLiteral("é um PDF");
    if (inicio.startsWith("\x1f\x8b"))
        return QStringLiteral("é um arquivo compactado (gzip)");
    if (inicio.startsWith("PK\x03\x04"))
        return QStringLiteral("é um arquivo compactado (zip)");
    if (inicio.startsWith("|0000|LECD|"))
        return QStringLiteral("é uma Escrituração Contábil Digital (ECD)");
    if (inicio.startsWith("|0000|LECF|"))
        return QStringLiteral("é uma Escrituração Contábil Fiscal (ECF)");
    return {};
}

bool EhData(QByteArrayView v)
{
    if (v.size() != 8)
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    const int dia = (v[0] - '0') * 10 + (v[1] - '0');
    const int mes = (v[2] - '0') * 10 + (v[3] - '0');
    const int ano = (v[4] - '0') * 1000 + (v[5] - '0') * 100 + (v[6] - '0') * 10 + (v[7] - '0');
    return QDate(ano, mes, dia).isValid();
}

} // namespace

QString AberturaEfd::Recusa(QByteArrayView bruta)
{
    const QString tipo = TipoDeArquivo(bruta);
    if (!tipo.isEmpty())
        return tipo;
    QByteArrayView t = bruta;
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.sliced(3);
    if (t.endsWith('\r'))
        t.chop(1);
    if (!t.startsWith("|0000|"))
        return QStringLiteral("a primeira linha não é o registro 0000 (|0000|...|)");
    // A 0000 line of this layout has the period in fields 4 and 5 (REG is
    // field 1); EFD Contribuições has other fields there. A line with a field
    // missing or too many is still taken for one.
    QVarLengthArray<QByteArrayView, 20> campos;
    qsizetype inicio = 1;
    for (qsizetype i = 1; i < t.size() && campos.size() < 20; ++i)
        if (t[i] == '|') {
            campos.append(t.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    const auto campo = [&](int n) { return n - 1 < campos.size() ? campos[n - 1] : QByteArrayView(); };
    if (!EhData(campo(4)) && !EhData(campo(5)))
        return EhData(campo(6)) && EhData(campo(7))
                   ? QStringLiteral("o registro 0000 é de outro arquivo do SPED (o da EFD Contribuições tem o "
                                    "período nos campos 6 e 7)")
                   : QStringLiteral("o registro 0000 não tem o período da EFD ICMS/IPI nos campos 4 e 5");
    return {};
}

QString AberturaEfd::Mensagem(const QString &recusa)
{
    return QStringLiteral("O arquivo não é um arquivo da EFD ICMS/IPI: %1").arg(recusa);
}

QString AberturaEfd::MensagemVazio()
{
    return QStringLiteral("O arquivo está vazio: não é um arquivo da EFD ICMS/IPI");
}
