#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Validacao {

// The marks a conversion to UTF-8 leaves in a text that should be
// Windows-1252: accented letters written as UTF-8 ("Ã§" for "ç" when read as
// Windows-1252), the same converted twice ("ÃƒÂ§"), and the replacement
// character U+FFFD (bytes EF BF BD) where a letter was lost. A genuine
// Windows-1252 "Ã" is followed by anything but a UTF-8 continuation, so
// "AÇÃO" shows none.
class MarcasUtf8
{
public:
    // One line of the file, without its line break.
    void Linha(qint64 num, QByteArrayView texto);

    bool Achou() const { return m_primeira > 0; }
    qint64 Primeira() const { return m_primeira; }
    // The bytes of the first mark found, as they were.
    const QByteArray &Exemplo() const { return m_exemplo; }
    // What was found and in how many lines, and what the file must be.
    QString Mensagem() const;

private:
    qint64 m_primeira = 0;
    QByteArray m_exemplo;
    qint64 m_linhas = 0, m_utf8 = 0, m_duplas = 0, m_substituicoes = 0;
};

} // namespace Validacao
