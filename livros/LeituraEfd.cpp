#include "livros/LeituraEfd.h"

#include "layout/AberturaEfd.h"
#include "layout/Leiaute.h"
#include "common/LinhasArquivo.h"
#include "common/Windows1252.h"


QByteArrayView LinhaEfd::Campo(QByteArrayView nome) const
{
    const int p = Leiaute::Posicao(reg, nome, versao);
    return p > 0 && p < partes.size() ? partes[p] : QByteArrayView();
}

QString LinhaEfd::Texto(QByteArrayView nome) const
{
    return LeituraEfd::Texto(Campo(nome));
}

qint64 LinhaEfd::Centavos(QByteArrayView nome) const
{
    return LeituraEfd::Centavos(Campo(nome));
}

QDate LinhaEfd::Data(QByteArrayView nome) const
{
    const QByteArrayView v = Campo(nome);
    if (v.size() != 8)
        return {};
    return QDate::fromString(QString::fromLatin1(v), QStringLiteral("ddMMyyyy"));
}

namespace {

// A decimal amount in units of 10^-casas, the next decimal rounding half away from zero.
qint64 Fixo(QByteArrayView v, int casas)
{
    bool negativo = false;
    qsizetype i = 0;
    if (i < v.size() && v[i] == '-') {
        negativo = true;
        ++i;
    }
    qint64 inteiro = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        inteiro = inteiro * 10 + (v[i] - '0');
    qint64 fracao = 0;
    int lidas = 0;
    if (i < v.size() && (v[i] == ',' || v[i] == '.'))
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            if (lidas <= casas) {
                fracao = fracao * 10 + (v[i] - '0');
                ++lidas;
            }
    for (; lidas <= casas; ++lidas)
        fracao *= 10;
    qint64 escala = 1;
    for (int c = 0; c < casas; ++c)
        escala *= 10;
    const qint64 r = inteiro * escala + (fracao + 5) / 10;
    return negativo ? -r : r;
}

} // namespace

qint64 LeituraEfd::Milesimos(QByteArrayView v)
{
    return Fixo(v, 3);
}

qint64 LeituraEfd::Centavos(QByteArrayView v)
{
    return Fixo(v, 2);
}

QString LeituraEfd::Texto(QByteArrayView v)
{
    QString r;
    r.reserve(v.size());
    for (char c : v)
        r.append(Windows1252::Caractere(static_cast<unsigned char>(c)));
    return r;
}

namespace {

class Leitor
{
public:
    explicit Leitor(const std::function<void(const LinhaEfd &)> &f) : m_f(f) {}

    QString recusa;
    qint64 num = 0;
    bool fim = false; // the 9999 line went by

    void Linha(QByteArrayView t)
    {
        ++num;
        if (num == 1) {
            recusa = AberturaEfd::Recusa(t);
            if (!recusa.isEmpty())
                return;
            if (t.startsWith("\xEF\xBB\xBF"))
                t = t.sliced(3);
        }
        if (t.endsWith('\r'))
            t.chop(1);
        if (t.size() < 6 || t.front() != '|')
            return;
        LinhaEfd &l = m_linha;
        l.partes.clear();
        l.partes.append(QByteArrayView()); // before the first bar
        qsizetype inicio = 1;
        for (qsizetype i = 1; i < t.size(); ++i)
            if (t[i] == '|') {
                l.partes.append(t.sliced(inicio, i - inicio));
                inicio = i + 1;
            }
        if (inicio < t.size())
            l.partes.append(t.sliced(inicio)); // a line without its last bar
        l.reg = l.partes.size() > 1 ? l.partes[1] : QByteArrayView();
        if (l.reg.size() != 4)
            return;
        if (l.reg == "0000") {
            // COD_VER is the first field of every version; an unknown code
            // is read as the nearest version of the catalogue.
            const int v = l.partes.size() > 2 ? QByteArray(l.partes[2].data(), l.partes[2].size()).toInt() : 0;
            l.versao = qBound(Leiaute::kPrimeiraVersao, v > 0 ? v : Leiaute::kUltimaVersao, Leiaute::kUltimaVersao);
        }
        m_f(l);
        if (l.reg == "9999")
            fim = true;
    }

private:
    const std::function<void(const LinhaEfd &)> &m_f;
    LinhaEfd m_linha;
};

} // namespace

QString LeituraEfd::Percorre(const QString &caminho, const std::function<void(const LinhaEfd &)> &linha)
{
    Leitor leitor(linha);
    const QString falha = LinhasArquivo::Percorre(caminho, [&leitor](QByteArrayView l, bool) {
        leitor.Linha(l);
        return leitor.recusa.isEmpty() && !leitor.fim;
    });
    if (!falha.isEmpty())
        return falha;
    if (!leitor.recusa.isEmpty())
        return AberturaEfd::Mensagem(leitor.recusa);
    if (leitor.num == 0)
        return AberturaEfd::MensagemVazio();
    return {};
}
