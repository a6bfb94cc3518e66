#include "common/InscricaoEstadual.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

// How a registration is checked:
//  1. The text is cleaned: ".", "-", "/" and blanks are dropped wherever they
//     are, so "01.004.823/001-12" and "P-01100424.3/002" are read as printed.
//     Whatever remains must be ASCII digits, except one leading upper-case
//     letter that some state forms carry (only São Paulo's rural "P").
//  2. The state's formats are tried in turn; a format fixes the letter (if
//     any), the number of digits and the allowed two-digit prefixes, and names
//     the check-digit rule. The registration is valid when one format
//     accepts it.
//
// Positions in the comments below count from 1 on the left; "9..2" means the
// descending weights 9,8,7,6,5,4,3,2 applied from the leftmost digit.

namespace {

// Only ASCII digits, and never shorter than the format that received them.
using Digitos = std::string_view;

int Digito(Digitos d, std::size_t pos) // pos counted from 1
{
    return d[pos - 1] - '0';
}

// The digits from position 1 times the weights, as many digits as weights.
int Soma(Digitos d, std::initializer_list<int> pesos)
{
    int soma = 0;
    std::size_t i = 0;
    for (int peso : pesos) {
        if (i >= d.size())
            break;
        soma += (d[i] - '0') * peso;
        ++i;
    }
    return soma;
}

// The first n digits times the descending weights pesoInicial, pesoInicial-1, ...
int SomaDecrescente(Digitos d, std::size_t n, int pesoInicial)
{
    int soma = 0;
    for (std::size_t i = 0; i < n && i < d.size(); ++i)
        soma += (d[i] - '0') * (pesoInicial - static_cast<int>(i));
    return soma;
}

// The usual modulus-11 digit: 11 - r, and 0 when r is 0 or 1.
int Modulo11(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Same digit as Modulo11, written the way Alagoas and Rio Grande do Norte
// publish it: (S x 10) mod 11, with 10 turned into 0.
int Vezes10Modulo11(int soma)
{
    const int r = (soma * 10) % 11;
    return r == 10 ? 0 : r;
}

// 11 - r, minus 10 when that is 10 or 11: r = 0 gives 1, r = 1 gives 0
// (Rondônia and the old Pernambuco numbers).
int OnzeMenosRestoCircular(int soma)
{
    const int x = 11 - soma % 11;
    return x >= 10 ? x - 10 : x;
}

bool Confere(Digitos d, std::size_t pos, int esperado)
{
    return Digito(d, pos) == esperado;
}

int ComoInteiro(Digitos d, std::size_t n)
{
    int valor = 0;
    for (std::size_t i = 0; i < n && i < d.size(); ++i)
        valor = valor * 10 + (d[i] - '0');
    return valor;
}

// ---- Rules shared by several states ----

// 9 digits, digit 9 = modulus 11 of positions 1-8 x 9..2.
bool Nove9a2(Digitos d)
{
    return Confere(d, 9, Modulo11(SomaDecrescente(d, 8, 9)));
}

// 13 digits, two modulus-11 digits (Acre and the Federal District).
bool DoisDigitos13(Digitos d)
{
    return Confere(d, 12, Modulo11(Soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})))
           && Confere(d, 13, Modulo11(Soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

// ---- One rule per state where it is its own ----

bool Alagoas(Digitos d)
{
    // The third digit (company type) is deliberately not checked: numbers
    // with types outside the old published list are in use.
    return Confere(d, 9, Vezes10Modulo11(SomaDecrescente(d, 8, 9)));
}

bool Amapa(Digitos d)
{
    // Positions 1-8 as an integer pick a constant added to the sum and the
    // digit used when 11 - r is 11.
    const int n = ComoInteiro(d, 8);
    int p = 0;
    int dd = 0;
    if (n >= 3000001 && n <= 3017000) {
        p = 5;
        dd = 0;
    } else if (n >= 3017001 && n <= 3019022) {
        p = 9;
        dd = 1;
    }
    const int x = 11 - (p + SomaDecrescente(d, 8, 9)) % 11;
    const int dv = x == 10 ? 0 : x == 11 ? dd : x;
    return Confere(d, 9, dv);
}

bool Amazonas(Digitos d)
{
    // A sum under 11 gives 11 - S; an all-zero body (S = 0) asks for 11 and
    // can never match.
    const int soma = SomaDecrescente(d, 8, 9);
    return Confere(d, 9, soma < 11 ? 11 - soma : Modulo11(soma));
}

int BahiaDigito(int soma, int modulo)
{
    const int r = soma % modulo;
    if (modulo == 10)
        return r == 0 ? 0 : 10 - r;
    return r <= 1 ? 0 : 11 - r;
}

bool Bahia(Digitos d)
{
    // 8 or 9 digits: k number digits, then the first and the second check
    // digit. The modulus comes from the 1st digit (8 digits) or the 2nd
    // (9 digits). The last digit is computed first and takes the place of the
    // other one in the second sum.
    const std::size_t k = d.size() - 2;
    const char seletor = d.size() == 8 ? d[0] : d[1];
    const int modulo = (seletor == '6' || seletor == '7' || seletor == '9') ? 11 : 10;

    const int segundo = BahiaDigito(SomaDecrescente(d, k, static_cast<int>(k) + 1), modulo);
    if (!Confere(d, k + 2, segundo))
        return false;

    std::string semPrimeiro(d.substr(0, k));
    semPrimeiro.push_back(d[k + 1]);
    const int primeiro = BahiaDigito(SomaDecrescente(semPrimeiro, k + 1, static_cast<int>(k) + 2), modulo);
    return Confere(d, k + 1, primeiro);
}

bool Goias(Digitos d)
{
    // r = 1 gives 1 only for positions 1-8 between 10103105 and 10119997
    // (bounds included), otherwise 0.
    const int r = SomaDecrescente(d, 8, 9) % 11;
    int dv = 0;
    if (r == 1) {
        const int n = ComoInteiro(d, 8);
        dv = (n >= 10103105 && n <= 10119997) ? 1 : 0;
    } else if (r > 1) {
        dv = 11 - r;
    }
    return Confere(d, 9, dv);
}

bool MatoGrosso(Digitos d)
{
    // The rule counts 11 positions, but registrations are printed with 9
    // (sometimes 10) digits: the missing leading zeros are put back first.
    std::string onze(11 - d.size(), '0');
    onze.append(d);
    return Confere(onze, 11, Modulo11(Soma(onze, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool MinasGerais(Digitos d)
{
    // Digit 12: a "0" is slipped in after position 3, the 12 resulting digits
    // are multiplied by 1,2,1,2,... and the decimal digits of the products
    // are added up; the check digit completes the total to a multiple of ten.
    std::string comZero(d.substr(0, 3));
    comZero.push_back('0');
    comZero.append(d.substr(3, 8));
    int total = 0;
    for (std::size_t i = 0; i < comZero.size(); ++i) {
        const int produto = (comZero[i] - '0') * (i % 2 == 0 ? 1 : 2);
        total += produto / 10 + produto % 10;
    }
    if (!Confere(d, 12, (10 - total % 10) % 10))
        return false;
    // Digit 13: modulus 11 of the original positions 1-12.
    return Confere(d, 13, Modulo11(Soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool Parana(Digitos d)
{
    return Confere(d, 9, Modulo11(Soma(d, {3, 2, 7, 6, 5, 4, 3, 2})))
           && Confere(d, 10, Modulo11(Soma(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

bool PernambucoEFisco(Digitos d)
{
    return Confere(d, 8, Modulo11(SomaDecrescente(d, 7, 8)))
           && Confere(d, 9, Modulo11(SomaDecrescente(d, 8, 9)));
}

bool PernambucoAntigo(Digitos d)
{
    // Old 14-digit numbers. Note the weight 1 at position 5.
    return Confere(d, 14, OnzeMenosRestoCircular(Soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool RioDeJaneiro(Digitos d)
{
    return Confere(d, 8, Modulo11(Soma(d, {2, 7, 6, 5, 4, 3, 2})));
}

bool RioGrandeDoNorte(Digitos d)
{
    // 9 digits: weights 9..2; 10 digits: weights 10..2.
    const std::size_t n = d.size() - 1;
    return Confere(d, d.size(), Vezes10Modulo11(SomaDecrescente(d, n, static_cast<int>(n) + 1)));
}

bool RioGrandeDoSul(Digitos d)
{
    // The municipality code at positions 1-3 is not checked: registrations of
    // individual micro-entrepreneurs start with 8.
    return Confere(d, 10, Modulo11(Soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool Rondonia(Digitos d)
{
    return Confere(d, 14, OnzeMenosRestoCircular(Soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool RondoniaAntigo(Digitos d)
{
    // Numbers before August 2000: positions 1-3 are the municipality and stay
    // out of the sum.
    return Confere(d, 9, OnzeMenosRestoCircular(Soma(d.substr(3), {6, 5, 4, 3, 2})));
}

bool Roraima(Digitos d)
{
    return Confere(d, 9, Soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

// São Paulo's digits are (S mod 11) mod 10: a remainder of 10 gives 0.
int SaoPauloDigito(int soma)
{
    return soma % 11 % 10;
}

bool SaoPaulo(Digitos d)
{
    return Confere(d, 9, SaoPauloDigito(Soma(d, {1, 3, 4, 5, 6, 7, 8, 10})))
           && Confere(d, 12, SaoPauloDigito(Soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool SaoPauloRural(Digitos d)
{
    // The 12 digits after the "P": only the 9th is a check digit; the last
    // three are not checked, nor is the first one required to be 0.
    return Confere(d, 9, SaoPauloDigito(Soma(d, {1, 3, 4, 5, 6, 7, 8, 10})));
}

bool TocantinsAntigo(Digitos d)
{
    // Old 11-digit numbers: positions 3-4 are a type code (01, 02, 03 or 99)
    // left out of the sum.
    const Digitos tipo = d.substr(2, 2);
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99")
        return false;
    std::string semTipo(d.substr(0, 2));
    semTipo.append(d.substr(4, 6));
    return Confere(d, 11, Modulo11(SomaDecrescente(semTipo, 8, 9)));
}

// ---- The table ----

struct Formato
{
    char letra;            // leading letter, 0 for none
    std::size_t tamanho;   // digits after the letter; 0 marks an unused slot
    const char *prefixos;  // allowed two-digit prefixes separated by blanks; "" for any
    bool (*confere)(Digitos);
};

struct Regra
{
    const char *uf;
    std::array<Formato, 3> formatos;
};

constexpr Formato Nenhum{0, 0, "", nullptr};

const std::array<Regra, 27> kRegras{{
    {"AC", {{{0, 13, "01", DoisDigitos13}, Nenhum, Nenhum}}},
    {"AL", {{{0, 9, "24", Alagoas}, Nenhum, Nenhum}}},
    {"AP", {{{0, 9, "03", Amapa}, Nenhum, Nenhum}}},
    {"AM", {{{0, 9, "", Amazonas}, Nenhum, Nenhum}}},
    {"BA", {{{0, 8, "", Bahia}, {0, 9, "", Bahia}, Nenhum}}},
    // Most Ceará numbers start with 06, but 07 exists: no prefix check.
    {"CE", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    // 07 ran out in 2020; 08 is issued since.
    {"DF", {{{0, 13, "07 08", DoisDigitos13}, Nenhum, Nenhum}}},
    {"ES", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    {"GO", {{{0, 9, "10 11 15 20 21 22 23 24 25 26 27 28 29", Goias}, Nenhum, Nenhum}}},
    {"MA", {{{0, 9, "12", Nove9a2}, Nenhum, Nenhum}}},
    {"MT", {{{0, 9, "", MatoGrosso}, {0, 10, "", MatoGrosso}, {0, 11, "", MatoGrosso}}}},
    {"MS", {{{0, 9, "28", Nove9a2}, Nenhum, Nenhum}}},
    {"MG", {{{0, 13, "", MinasGerais}, Nenhum, Nenhum}}},
    // 75 is issued since 2024.
    {"PA", {{{0, 9, "15 75", Nove9a2}, Nenhum, Nenhum}}},
    {"PB", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    {"PR", {{{0, 10, "", Parana}, Nenhum, Nenhum}}},
    {"PE", {{{0, 9, "", PernambucoEFisco}, {0, 14, "", PernambucoAntigo}, Nenhum}}},
    {"PI", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    {"RJ", {{{0, 8, "", RioDeJaneiro}, Nenhum, Nenhum}}},
    {"RN", {{{0, 9, "20", RioGrandeDoNorte}, {0, 10, "20", RioGrandeDoNorte}, Nenhum}}},
    {"RS", {{{0, 10, "", RioGrandeDoSul}, Nenhum, Nenhum}}},
    {"RO", {{{0, 14, "", Rondonia}, {0, 9, "", RondoniaAntigo}, Nenhum}}},
    {"RR", {{{0, 9, "24", Roraima}, Nenhum, Nenhum}}},
    {"SC", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    {"SP", {{{0, 12, "", SaoPaulo}, {'P', 12, "", SaoPauloRural}, Nenhum}}},
    {"SE", {{{0, 9, "", Nove9a2}, Nenhum, Nenhum}}},
    {"TO", {{{0, 9, "", Nove9a2}, {0, 11, "", TocantinsAntigo}, Nenhum}}},
}};

bool PrefixoPermitido(Digitos d, std::string_view prefixos)
{
    if (prefixos.empty())
        return true;
    while (!prefixos.empty()) {
        const std::size_t fim = prefixos.find(' ');
        const std::string_view prefixo = prefixos.substr(0, fim);
        if (!prefixo.empty() && d.starts_with(prefixo))
            return true;
        if (fim == std::string_view::npos)
            break;
        prefixos.remove_prefix(fim + 1);
    }
    return false;
}

const Regra *RegraDaUF(const QString &uf)
{
    // Two ASCII letters, any case, blanks around ignored.
    const QString sigla = uf.trimmed();
    if (sigla.size() != 2)
        return nullptr;
    char s[2];
    for (int i = 0; i < 2; ++i) {
        const char16_t c = sigla.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            s[i] = static_cast<char>(c - u'a' + 'A');
        else if (c >= u'A' && c <= u'Z')
            s[i] = static_cast<char>(c);
        else
            return nullptr;
    }
    for (const Regra &regra : kRegras) {
        if (regra.uf[0] == s[0] && regra.uf[1] == s[1])
            return &regra;
    }
    return nullptr;
}

constexpr std::size_t kMaiorTexto = 14; // longest form: 14 digits (RO, PE) or "P" + 12

} // namespace

bool ConsisteIE(const QString &inscricao, const QString &uf)
{
    const Regra *regra = RegraDaUF(uf);
    if (!regra)
        return false;

    std::string texto;
    for (const QChar c : inscricao) {
        if (c == u'.' || c == u'-' || c == u'/' || c.isSpace())
            continue;
        if (c.unicode() > 0x7f || texto.size() >= kMaiorTexto)
            return false;
        texto.push_back(static_cast<char>(c.unicode()));
    }
    if (texto.empty())
        return false;

    char letra = 0;
    if (texto.front() < '0' || texto.front() > '9') {
        letra = texto.front();
        texto.erase(0, 1);
    }
    if (texto.empty())
        return false;
    for (const char c : texto) {
        if (c < '0' || c > '9')
            return false;
    }

    const Digitos digitos(texto);
    for (const Formato &formato : regra->formatos) {
        if (formato.tamanho == 0 || formato.confere == nullptr)
            continue;
        if (formato.letra == letra && formato.tamanho == digitos.size()
            && PrefixoPermitido(digitos, formato.prefixos) && formato.confere(digitos))
            return true;
    }
    return false;
}

QString IEComZeros(const QString &inscricao, const QString &uf)
{
    const Regra *regra = RegraDaUF(uf);
    if (!regra || ConsisteIE(inscricao, uf))
        return {};
    QString digitos;
    for (const QChar c : inscricao) {
        if (c == u'.' || c == u'-' || c == u'/' || c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return {};
        digitos += c;
    }
    if (digitos.size() < 2)
        return {};
    for (const Formato &formato : regra->formatos) {
        if (formato.letra != 0 || formato.tamanho <= std::size_t(digitos.size()))
            continue;
        const QString completa = digitos.rightJustified(qsizetype(formato.tamanho), u'0');
        if (ConsisteIE(completa, uf))
            return completa;
    }
    return {};
}
