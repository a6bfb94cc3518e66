#pragma once

// Internal to the main window's sources (TT_Principal*.cpp): the parameter
// columns and the accountant's fields, shared by the layout and the start-up.

#include "erp/ParametrosErp.h"

#include <QString>
#include <QStringList>

namespace TT_PrincipalComum {

// The columns of qryParam1 and qryParam2, in the order of their statements.
using ParametrosErp::ColunasParam1;
using ParametrosErp::ColunasParam2;

// The accountant's fields: label, column, upper case, longest text.
struct CampoContador
{
    const char16_t *rotulo;
    const char16_t *coluna;
    bool maiusculas;
    int tamanho;
};

inline constexpr CampoContador kCamposContador[] = {
    {u"Nome", u"NOME_CONTADOR", false, 60}, // as typed: names have lower-case letters
    {u"CPF", u"CPF_CONTADOR", false, 14},
    {u"CRC", u"CRC_CONTADOR", false, 20},
    {u"CNPJ Escritório", u"CNPJ_CONTADOR", false, 18},
    {u"Endereço", u"END_CONTADOR", true, 100},
    {u"Bairro", u"BAIRRO_CONTADOR", true, 60},
    {u"CEP", u"CEP_CONTADOR", false, 10},
    {u"Telefone", u"FONE_CONTADOR", false, 20},
    {u"Fax", u"FAX_CONTADOR", false, 20},
    {u"E-Mail Contador", u"EMAIL_CONTADOR", false, 100},
};

} // namespace TT_PrincipalComum
