#pragma once

#include <QByteArray>
#include <QList>

// Field layout of the registers the validator knows, per layout version.
namespace Leiaute {

enum class Tipo : char {
    Texto = 'C',   // text up to `tamanho` characters (0: no limit)
    Digitos = 'X', // exactly `tamanho` digits
    Inteiro = 'I', // digits, at most `tamanho` (0: no limit)
    Numero = 'N',  // decimal number with at most `tamanho` decimals
    Data = 'D',    // ddmmaaaa
};

enum class Presenca : char { Livre, Obrigatorio, Vazio };

struct Campo
{
    QByteArray nome;
    Tipo tipo = Tipo::Texto;
    int tamanho = 0;
    Presenca presenca = Presenca::Livre;
};

// The fields of a register in that version, REG included as field 1 (so the
// list has the field count of the layout); null for an unknown register.
const QList<Campo> *Campos(const QByteArray &reg, int versao);

// The layout code (two or three digits) a file of that period must carry,
// empty when no version covers it.
QByteArray VersaoDoPeriodo(int anoFim, int mesFim);

// The position of a register in the layout (its order in the file); -1 when unknown.
int Ordem(const QByteArray &reg);
// The register a line of `reg` must be under ("" for a block opener, 0000 and 9999).
QByteArray Pai(const QByteArray &reg);

} // namespace Leiaute
