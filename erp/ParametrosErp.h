#pragma once

#include <QString>
#include <QStringList>

// The company (PARAMETR) and accountant (PARAMETRO2) parameter queries, read
// by the main window and by the opening registers.
namespace ParametrosErp {

inline QString SqlParam1()
{
    return QStringLiteral("SELECT\n"
                          "RAZAO_SOCIAL,CGC,UF,INSCRICAO,FONE,FAX,FANTASIA,CEP,ENDERECO,NUMERO,BAIRRO,E_MAIL\n"
                          "FROM PARAMETR\n"
                          "WHERE CODIGO = 1");
}

inline QString SqlParam2()
{
    return QStringLiteral("SELECT\n"
                          "NOME_CONTADOR,CPF_CONTADOR,CRC_CONTADOR,CNPJ_CONTADOR,CEP_CONTADOR,END_CONTADOR,\n"
                          "BAIRRO_CONTADOR,FONE_CONTADOR,FAX_CONTADOR,COD_MUNICIPIO,EMAIL_CONTADOR,\n"
                          "COD_SUBSTITUTO_TRIBUTARIO\n"
                          "FROM PARAMETRO2\n"
                          "WHERE CODIGO = 1");
}

// The columns of the two statements, in their order.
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

// The PARAMETRO2 columns the main window may change.
inline const QStringList &ColunasContador()
{
    static const QStringList colunas{
        QStringLiteral("NOME_CONTADOR"), QStringLiteral("CPF_CONTADOR"),  QStringLiteral("CRC_CONTADOR"),
        QStringLiteral("CNPJ_CONTADOR"), QStringLiteral("END_CONTADOR"),  QStringLiteral("BAIRRO_CONTADOR"),
        QStringLiteral("CEP_CONTADOR"),  QStringLiteral("FONE_CONTADOR"), QStringLiteral("FAX_CONTADOR"),
        QStringLiteral("EMAIL_CONTADOR"), QStringLiteral("COD_MUNICIPIO"),
    };
    return colunas;
}

} // namespace ParametrosErp
