#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>

// A short text kept inside the object (codes, series, numbers, CNPJ/CPF): a
// month of notes holds several of them per note, and a block of the heap for
// each would be most of the comparison's memory. Longer texts are cut; none
// of the fields kept this way is that long when well formed.
class TextoCurto
{
public:
    static constexpr int kTamanho = 22;

    TextoCurto() = default;
    TextoCurto(QByteArrayView v) { Define(v); } // NOLINT: from literals and views
    TextoCurto(const QByteArray &v) { Define(v); } // NOLINT

    void Define(QByteArrayView v)
    {
        m_n = static_cast<unsigned char>(qMin<qsizetype>(v.size(), kTamanho));
        if (m_n > 0)
            std::memcpy(m_c, v.data(), m_n);
    }
    QByteArrayView Vista() const { return QByteArrayView(m_c, m_n); }
    QByteArray Bytes() const { return QByteArray(m_c, m_n); }
    QString Texto() const { return QString::fromLatin1(m_c, m_n); }
    bool isEmpty() const { return m_n == 0; }
    char Primeiro() const { return m_n ? m_c[0] : '\0'; }

    friend bool operator==(const TextoCurto &a, const TextoCurto &b) { return a.Vista() == b.Vista(); }
    friend bool operator!=(const TextoCurto &a, const TextoCurto &b) { return !(a == b); }
    friend bool operator==(const TextoCurto &a, QByteArrayView b) { return a.Vista() == b; }
    friend bool operator!=(const TextoCurto &a, QByteArrayView b) { return !(a == b); }
    friend bool operator==(const TextoCurto &a, const QByteArray &b) { return a.Vista() == QByteArrayView(b); }
    friend bool operator!=(const TextoCurto &a, const QByteArray &b) { return !(a == b); }
    friend bool operator==(const TextoCurto &a, const char *b) { return a.Vista() == QByteArrayView(b); }
    friend bool operator!=(const TextoCurto &a, const char *b) { return !(a == b); }

private:
    char m_c[kTamanho] = {};
    unsigned char m_n = 0;
};
