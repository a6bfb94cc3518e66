#pragma once

// Internal to the main window's sources (TT_Principal*.cpp): the parameter
// columns and the accountant's fields, shared by the layout and the start-up.

#include <QString>
#include <QStringList>

namespace TT_PrincipalComum {

// The columns of qryParam2, in the order of its statement.
inline const QStringList &ColunasParam2()
{
    static const QStringList c{
        QStringLiteral("NOME_CONTADOR"),   QStringLiteral("CPF_CONTADOR"),  QStringLiteral("CRC_CONTADOR"),
        QStringLiteral("CNPJ_CONTADOR"),   QStringLiteral("CEP_CONTADOR"),  QStringLiteral("END_CONTADOR"),
        QStringLiteral("BAIRRO_CONTADOR"), QStringLiteral("FONE_CONTADOR"), QStringLiteral("FAX_CONTADOR"),
        QStringLiteral("COD_MUNICIPIO"),   QStringLiteral("EMAIL_CONTADOR"),
        QStringLiteral("COD_SUBSTITUTO_TRIBUTARIO"),
    };
    return c;
}

inline const QStringList &ColunasParam1()
{
    static const QStringList c{
        QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CGC"),    QStringLiteral("UF"),
        QStringLiteral("INSCRICAO"),    QStringLiteral("FONE"),   QStringLiteral("FAX"),
        QStringLiteral("FANTASIA"),     QStringLiteral("CEP"),    QStringLiteral("ENDERECO"),
        QStringLiteral("NUMERO"),       QStringLiteral("BAIRRO"), QStringLiteral("E_MAIL"),
    };
    return c;
}

// The accountant's fields: label, column, upper case, longest text.
struct CampoContador
{
    const char16_t *rotulo;
    const char16_t *coluna;
    bool maiusculas;
    int tamanho;
};

inline constexpr CampoContador kCamposContador[] = {
    {u"Nome", u"NOME_CONTADOR", true, 60},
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
