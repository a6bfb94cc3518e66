#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The EFD ICMS/IPI layout as data: every register of every block, with its
// level, parent, occurrence and fields, for every layout version from 002 on.
// The catalogue is compiled in (catalogo/*.txt); the writer and the validator
// read registers and fields from here.
namespace Leiaute {

constexpr int kPrimeiraVersao = 2;
constexpr int kUltimaVersao = 21;

// How a value is checked, derived from the guide's type, size and decimals.
enum class Tipo : char {
    Texto = 'C',   // text up to `tamanho` characters (0: no limit); exactly `tamanho` when `exato`
    Digitos = 'X', // exactly `tamanho` digits
    Inteiro = 'I', // digits, at most `tamanho` (0: no limit)
    Numero = 'N',  // decimal number with at most `decimais` decimals
    Data = 'D',    // ddmmaaaa
};

enum class Presenca : char { Livre, Obrigatorio, Vazio };

struct Campo
{
    QByteArray nome;
    Tipo tipo = Tipo::Texto;
    char tipoGuia = 'C'; // C or N, as the guide gives it
    int tamanho = 0;
    bool exato = false;
    int decimais = -1; // -1: no decimals
    Presenca presenca = Presenca::Livre;
    int desde = kPrimeiraVersao, ate = 99; // the versions the field exists in
};

enum class Ocorrencia : char { UmPorArquivo, VariosPorArquivo, UmPorPai, VariosPorPai };

struct Registro
{
    QByteArray codigo;
    int nivel = 0;
    QByteArray pai; // empty for 0000, 9999 and the block openers and closers
    Ocorrencia ocorrencia = Ocorrencia::VariosPorPai;
    int desde = kPrimeiraVersao, ate = 99;
    int ordem = 0;        // position in the layout (the order of a file)
    QList<Campo> campos;  // of every version, in order; see Campos()

    bool Existe(int versao) const { return versao >= desde && versao <= ate; }
};

// A register of any version; null when the layout never had it.
const Registro *Busca(QByteArrayView reg);
// Whether the register exists in that version.
bool Existe(QByteArrayView reg, int versao);
// The fields of a register in that version, REG included as field 1 (so the
// list has the field count of the layout); null when the register does not
// exist in that version.
const QList<Campo> *Campos(QByteArrayView reg, int versao);
// The position (2 = first after REG) of a field in that version; 0 when absent.
int Posicao(QByteArrayView reg, QByteArrayView campo, int versao);

// How many registers the catalogue has, of every version; Ordem() is below it.
int QtdRegistros();
// Every register of a version, in the layout's order.
QList<const Registro *> Registros(int versao);
// The blocks of a version in file order ("0BCDEGHK19" from 013 on).
QByteArray Blocos(int versao);

// The position of a register in the layout (its order in the file); -1 when unknown.
int Ordem(QByteArrayView reg);
// The register a line of `reg` must be under ("" for a block opener, 0000 and 9999).
QByteArray Pai(QByteArrayView reg);

// The layout code of a period ("018"), empty when no version covers it: the
// first version whose validity holds both dates.
QString CodigoVersao(const QDate &inicio, const QDate &fim);
// The layout code a file of that month must carry, empty when none.
QByteArray VersaoDoPeriodo(int anoFim, int mesFim);
// The first and last day a version applies to.
QDate InicioVersao(int versao);
QDate FimVersao(int versao);

// Reads a catalogue text; on a malformed line returns false with the line
// and the reason in `erro`. Used for the compiled-in files and by the tests.
bool Carrega(const QByteArray &texto, QList<Registro> &registros, QString *erro);

} // namespace Leiaute
