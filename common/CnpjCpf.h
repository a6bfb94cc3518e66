#pragma once

#include <QByteArrayView>
#include <QString>

// CNPJ and CPF as the file carries them, and their check digits.
//
// A CNPJ has 12 characters, letters A-Z or digits (the alphanumeric CNPJ,
// issued since July 2026; IN RFB 2.229/2024), then 2 check digits. The check
// digits are module 11 with weights 2 to 9 over the value of each character,
// its ASCII code minus 48: a digit keeps its value, A is 17, B 18 and so on, so
// a numeric CNPJ is checked as it always was. A CPF is 11 digits.
namespace CnpjCpf {

// The characters of a CNPJ typed with punctuation ("12.ABC.345/01DE-35"):
// letters in upper case and digits, in order, at most `tamanho`.
QString LimpaCnpj(const QString &texto, int tamanho = 14);

// 12 characters [A-Z0-9] and 2 digits, whatever the digits say.
bool FormaCnpj(QByteArrayView cnpj);
// That form, and check digits that agree with the 12 characters.
bool CnpjValido(QByteArrayView cnpj);
bool CnpjValido(const QString &cnpj);
// 11 digits whose check digits agree with the first 9.
bool CpfValido(QByteArrayView cpf);
bool CpfValido(const QString &cpf);

// The check digit of the first 43 characters of an NF-e, NFC-e or CT-e key:
// module 11 with weights 2 to 9, each character worth its ASCII code minus 48
// (the issuer's CNPJ in positions 7-20 may carry letters). -1 when a
// character is neither a digit nor a letter A-Z.
int DigitoChave(QByteArrayView chave43);

// 44 characters: digits, except the issuer's CNPJ (positions 7-20), which
// may carry letters A-Z in its first 12 characters.
bool FormaChave(QByteArrayView chave);

} // namespace CnpjCpf
