#include "layout/AberturaEfd.h"

#include "common/LinhasArquivo.h"
#include "common/Windows1252.h"
#include "layout/Leiaute.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>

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

std::optional<AberturaEfd::Identificacao> AberturaEfd::Identifica(QByteArrayView bruta)
{
    if (!Recusa(bruta).isEmpty())
        return std::nullopt;
    QByteArrayView t = bruta;
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.sliced(3);
    if (t.endsWith('\r'))
        t.chop(1);
    // partes[1] is REG, as the catalogue counts the fields.
    QVarLengthArray<QByteArrayView, 20> partes;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == '|') {
            partes.append(t.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    const auto campo = [&partes](int posicao) {
        return posicao > 0 && posicao < partes.size() ? partes[posicao].trimmed() : QByteArrayView();
    };
    const int versao = std::clamp(campo(Leiaute::Posicao("0000", "COD_VER", Leiaute::kUltimaVersao)).toInt(),
                                  Leiaute::kPrimeiraVersao, Leiaute::kUltimaVersao);
    const auto valor = [&](const char *nome) { return campo(Leiaute::Posicao("0000", nome, versao)); };
    const auto data = [&](const char *nome) {
        return QDate::fromString(QString::fromLatin1(valor(nome)), QStringLiteral("ddMMyyyy"));
    };
    Identificacao r;
    r.cnpj = valor("CNPJ").toByteArray().toUpper();
    r.cpf = valor("CPF").toByteArray();
    for (const char c : valor("NOME"))
        r.nome += Windows1252::Caractere(static_cast<unsigned char>(c));
    r.inicio = data("DT_INI");
    r.fim = data("DT_FIN");
    return r;
}

std::optional<AberturaEfd::Identificacao> AberturaEfd::IdentificaArquivo(const QString &caminho)
{
    std::optional<Identificacao> r;
    const QString falha = LinhasArquivo::Percorre(caminho, [&r](QByteArrayView linha, bool) {
        r = Identifica(linha);
        return false; // the first line says it
    });
    return falha.isEmpty() ? r : std::nullopt;
}
