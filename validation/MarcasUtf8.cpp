#include "validation/MarcasUtf8.h"

#include <QStringList>

namespace {

bool Continuacao(QByteArrayView t, qsizetype i)
{
    return i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80;
}

// The size of the well-formed UTF-8 sequence of two or three bytes at `i`; 0 when there is none.
int SequenciaUtf8(QByteArrayView t, qsizetype i)
{
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0xC2 && c <= 0xDF)
        return Continuacao(t, i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF)
        return Continuacao(t, i + 1) && Continuacao(t, i + 2) ? 3 : 0;
    return 0;
}

// The second byte of a UTF-8 letter (80 to BF) read as Windows-1252 and
// written as UTF-8 again: C2 xx, or one of the sequences of the characters
// Windows-1252 has from 80 to 9F (C5 xx, C6 92, CB xx, E2 xx xx). Its size, 0 when there is none.
int SegundoByte(QByteArrayView t, qsizetype i)
{
    if (i >= t.size())
        return 0;
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c != 0xC2 && c != 0xC5 && c != 0xC6 && c != 0xCB && c != 0xE2)
        return 0;
    return SequenciaUtf8(t, i);
}

} // namespace

void Validacao::MarcasUtf8::Linha(qint64 num, QByteArrayView t)
{
    bool utf8 = false, dupla = false, substituicao = false;
    QByteArrayView primeira;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0xC2)
            continue;
        const unsigned char d = static_cast<unsigned char>(t[i + 1]);
        qsizetype tamanho = 0;
        if (c == 0xEF && d == 0xBF && i + 2 < t.size() && static_cast<unsigned char>(t[i + 2]) == 0xBD) {
            substituicao = true;
            tamanho = 3;
        } else if (c == 0xC3 && (d == 0x82 || d == 0x83) && SegundoByte(t, i + 2) > 0) {
            // "Ã" or "Â" written as UTF-8, then the second byte of the letter, once more as UTF-8.
            dupla = true;
            tamanho = 2 + SegundoByte(t, i + 2);
        } else if ((c == 0xC3 && d >= 0x80 && d <= 0xBF) || (c == 0xC2 && d >= 0xA0 && d <= 0xBF)) {
            utf8 = true;
            tamanho = 2;
        }
        if (tamanho == 0)
            continue;
        if (primeira.isEmpty())
            primeira = t.sliced(i, tamanho);
        i += tamanho - 1;
    }
    if (!(utf8 || dupla || substituicao))
        return;
    if (m_primeira == 0) {
        m_primeira = num;
        m_exemplo = primeira.toByteArray();
    }
    ++m_linhas;
    m_utf8 += utf8;
    m_duplas += dupla;
    m_substituicoes += substituicao;
}

QString Validacao::MarcasUtf8::Mensagem() const
{
    const auto linhas = [](qint64 n) { return n == 1 ? QStringLiteral("1 linha") : QStringLiteral("%1 linhas").arg(n); };
    QStringList achados;
    if (m_utf8)
        achados << QStringLiteral("letras acentuadas gravadas em UTF-8, como \"Ã§\" no lugar de \"ç\" (%1)").arg(linhas(m_utf8));
    if (m_duplas)
        achados << QStringLiteral("letras convertidas duas vezes para UTF-8, como \"ÃƒÂ§\" no lugar de \"ç\" (%1)")
                       .arg(linhas(m_duplas));
    if (m_substituicoes)
        achados << QStringLiteral("o caractere de substituição U+FFFD (bytes EF BF BD) no lugar de letras acentuadas, "
                                  "que se perderam na conversão (%1)")
                       .arg(linhas(m_substituicoes));
    return QStringLiteral("O texto do arquivo passou por uma conversão para UTF-8 (%1 ao todo): %2. O arquivo deve estar "
                          "em Windows-1252 (Latin-1); gere-o de novo nessa codificação")
        .arg(linhas(m_linhas), achados.join(QStringLiteral("; ")));
}
