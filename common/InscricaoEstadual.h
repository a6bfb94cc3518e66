#pragma once

#include <QString>

// State registration (inscrição estadual) check, one rule per state.
//
// inscricao is the registration as the ERP stores it. The separators people
// type when copying a printed number (".", "-", "/" and blanks, anywhere) are
// ignored; after that, only ASCII digits are accepted, plus the leading
// upper-case letter "P" of São Paulo's rural-producer form. Any other
// character (another letter, a digit of another script, the word ISENTO)
// makes the registration invalid: exemption is the caller's business.
//
// uf is the state abbreviation; surrounding blanks and letter case do not
// matter. An empty or unknown state, or an empty registration, gives false.
//
// Leading zeros count: a registration is checked with exactly the digits it
// has (Mato Grosso alone accepts its short printed forms, see the .cpp).
//
// Never throws; any input is safe.
bool ConsisteIE(const QString &inscricao, const QString &uf);

// The registration with the leading zeros it lacks: the digits left-padded
// to a longer length of the state's forms that then passes ConsisteIE
// ("26047365", PE: "026047365"). Empty when no padded form is valid, or when
// the registration already passes as given.
QString IEComZeros(const QString &inscricao, const QString &uf);

class TInscricaoEstadual
{
public:
    TInscricaoEstadual() = delete;

    static bool Consiste(const QString &inscricao, const QString &uf) { return ConsisteIE(inscricao, uf); }
};
