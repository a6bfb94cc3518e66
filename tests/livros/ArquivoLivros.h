#pragma once

#include "ArquivoSped.h"

#include <QStringList>

// Small EFD ICMS/IPI months for the fiscal books: the company, four
// participants (two in SP, one in PR, one in RJ), items (one with accents)
// and an assessment with an adjustment and an obligation; the documents of
// each case come on top.
namespace ArquivoLivros {

inline QString Cadastro(const QString &nome = QStringLiteral("EMPRESA TESTE LTDA"))
{
    return QStringLiteral("|0000|018|0|01012024|31012024|%1|11222333000181||SP|110042490114|3550308|||A|1|").arg(nome);
}

inline QStringList Corpo(const QStringList &documentos, const QString &nome = QStringLiteral("EMPRESA TESTE LTDA"),
                         bool apuracao = true)
{
    QStringList c{
        Cadastro(nome),
        "|0005|FANTASIA|01001000|RUA A|1||CENTRO|1133334444||loja@empresa.com.br|",
        "|0100|CONTADOR|52998224725|1SP000000|||||||||contador@escritorio.com.br|3550308|",
        "|0150|F1|FORNECEDOR PAULISTA LTDA|01058|11444777000161|||3550308||RUA B|2||BAIRRO|",
        "|0150|F2|FORNECEDOR PARANAENSE LTDA|01058|33000167000101|||4106902||RUA D|4||BAIRRO|",
        "|0150|C1|CLIENTE|01058||52998224725||3550308||RUA C|3||BAIRRO|",
        "|0150|C2|CLIENTE CARIOCA SA|01058|60746948000112|||3304557||RUA E|5||BAIRRO|",
        "|0190|UN|UNIDADE|",
        "|0190|KG|QUILOGRAMA|",
        "|0200|1|PRODUTO|7891234567895||UN|00|12345678||||18,00||",
        "|0200|2|AÇÚCAR CRISTAL ESPECIAL|7891234567896||KG|00|17019900||||18,00||",
    };
    c << documentos;
    if (apuracao)
        c << "|E100|01012024|31012024|"
          << "|E110|528,00|0,00|0,00|0,00|222,00|0,00|10,00|0,00|0,00|296,00|0,00|296,00|0,00|0,00|"
          << "|E111|SP020999|AJUSTE DE CRÉDITO DO MÊS|10,00|"
          << "|E116|000|296,00|09022024|046-2|||||012024|";
    c << "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|";
    return c;
}

// A sale (IND_OPER 1) of model 55 with its C190 rows ("CST|CFOP|ALIQ|VL_OPR|VL_BC|VL_ICMS").
inline QStringList Saida(int numero, const QString &part, const QStringList &analiticos, const QString &dia = "15")
{
    const QString data = dia + QStringLiteral("012024");
    QStringList l{QStringLiteral("|C100|1|0|%1|55|00|001|%2||%3|%3|0,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|"
                                 "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
                      .arg(part)
                      .arg(numero)
                      .arg(data)};
    for (const QString &a : analiticos)
        l << QStringLiteral("|C190|%1|0,00|0,00|0,00|0,00||").arg(a);
    return l;
}

// A purchase (IND_OPER 0) of model 55: issued on the 10th, entered on the 12th.
inline QStringList Entrada(int numero, const QString &part, const QStringList &analiticos)
{
    QStringList l{QStringLiteral("|C100|0|1|%1|55|00|001|%2||10012024|12012024|0,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|"
                                 "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
                      .arg(part)
                      .arg(numero)};
    for (const QString &a : analiticos)
        l << QStringLiteral("|C190|%1|0,00|0,00|0,00|0,00||").arg(a);
    return l;
}

} // namespace ArquivoLivros
