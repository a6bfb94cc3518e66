#pragma once

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

// A small EFD ICMS/IPI month that the pre-validation accepts without any
// finding, for the tests that change one thing in it.

// A January 2024 month: one purchase (NF-e of a supplier, with items), one
// NF-e sale, one fiscal printer day (profile A), the assessment and block 1.
// Block openers, closers and block 9 are added by MontaArquivoSped.
inline QStringList CorpoSpedValido()
{
    return {
        "|0000|018|0|01012024|31012024|EMPRESA TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
        "|0005|FANTASIA|01001000|RUA A|1||CENTRO|1133334444||loja@empresa.com.br|",
        "|0100|CONTADOR|52998224725|1SP000000|||||||||contador@escritorio.com.br|3550308|",
        "|0150|F1|FORNECEDOR LTDA|01058|11444777000161|||3550308||RUA B|2||BAIRRO|",
        "|0150|C1|CLIENTE|01058||52998224725||3550308||RUA C|3||BAIRRO|",
        "|0190|UN|UNIDADE|",
        "|0200|1|PRODUTO|7891234567895||UN|00|12345678||||18,00||",
        "|C100|0|1|F1|55|00|001|123|35240111444777000161550010000001231123456780|10012024|11012024|100,00|0|0,00|0,00|"
        "100,00|9|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|C170|1|1||1,00000|UN|100,00|0,00|0|000|1102||100,00|18,00|18,00|0,00|0,00|0,00|0|||0,00|0,00|0,00||0,00|"
        "0,00|0,000|0,0000|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|",
        "|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
        "|C100|1|0|C1|55|00|001|456|35240111222333000181550010000004561876543211|15012024|15012024|200,00|0|0,00|0,00|"
        "200,00|0|0,00|0,00|0,00|200,00|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||",
        "|C400|2D|MODELO X|FAB123|1|",
        "|C405|20012024|1|10|500|10000,00|100,00|",
        "|C420|T1800|100,00|||",
        "|C460|2D|00|499|20012024|100,00|0,00|0,00|||",
        "|C470|1|1,000|0,000|UN|100,00|000|5102|18,00|0,00|0,00|",
        "|C490|000|5102|18,00|100,00|100,00|18,00||",
        "|E100|01012024|31012024|",
        "|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|",
        "|E116|000|36,00|09022024|046-2|||||012024|",
        "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
    };
}

// An access key of 43 characters with its check digit, worked out here on its
// own (module 11, weights 2 to 9 from the right, each character worth its
// code minus 48, so letters of an alphanumeric CNPJ count too).
inline QString ComDigito(const QString &chave43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += (chave43.at(i).unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return chave43 + QString::number(r < 2 ? 0 : 11 - r);
}

// The whole file: each block framed with its opener and closer, then block 9.
// `blocos` are the blocks of the layout version (B from 2019, K from 2016).
inline QByteArray MontaArquivoSped(const QStringList &corpo, const QString &blocos = QStringLiteral("0BCDEGHK1"))
{
    QStringList linhas;
    QMap<QString, int> porReg;
    for (const QChar b : blocos) {
        QStringList doBloco;
        for (const QString &l : corpo)
            if (l.mid(1, 1) == b && l.mid(1, 4) != u"0000")
                doBloco << l;
        if (b == u'0')
            linhas << corpo.first();
        linhas << u'|' + b + QStringLiteral("001|%1|").arg(doBloco.isEmpty() ? 1 : 0) << doBloco;
        linhas << u'|' + b + QStringLiteral("990|%1|").arg(doBloco.size() + 2 + (b == u'0' ? 1 : 0));
    }
    for (const QString &l : std::as_const(linhas))
        ++porReg[l.mid(1, 4)];
    QStringList bloco9{"|9001|0|"};
    porReg["9001"] = 1;
    porReg["9990"] = 1;
    porReg["9999"] = 1;
    porReg["9900"] = int(porReg.size()) + 1;
    for (auto it = porReg.cbegin(); it != porReg.cend(); ++it)
        bloco9 << QStringLiteral("|9900|%1|%2|").arg(it.key()).arg(it.value());
    bloco9 << QStringLiteral("|9990|%1|").arg(bloco9.size() + 2);
    linhas << bloco9;
    linhas << QStringLiteral("|9999|%1|").arg(linhas.size() + 1);
    return linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// The valid month moved to the month `mes` (mmaaaa, a month of 31 days) in
// the layout `versao`, without what that layout did not have yet: 0200
// without CEST before 011, C170 without VL_ABAT_NT before 013, 1010 with
// nine indicators before 013 and twelve in 013. The access keys carry the
// month.
inline QString CorpoEm(const QString &mes, int versao)
{
    const QDate inicio = QDate::fromString("01" + mes, "ddMMyyyy");
    QStringList corpo = CorpoSpedValido();
    for (QString &l : corpo) {
        l.replace(QRegularExpression("(\\d\\d)012024"), "\\1" + mes);
        l.replace("|09022024|", inicio.addMonths(1).addDays(8).toString("|ddMMyyyy|"));
        l.replace("|012024|", "|" + mes + "|");
        l.replace("|0000|018|", QStringLiteral("|0000|%1|").arg(versao, 3, 10, QLatin1Char('0')));
        if (versao < 11 && l.startsWith("|0200|"))
            l.chop(1); // CEST
        if (versao < 13 && l.startsWith("|C170|"))
            l.chop(5); // VL_ABAT_NT
        if (versao < 14 && l.startsWith("|1010|"))
            l = versao < 13 ? "|1010|N|N|N|N|N|N|N|N|N|" : "|1010|N|N|N|N|N|N|N|N|N|N|N|N|";
        if (l.startsWith("|C100|")) {
            const QRegularExpressionMatch m = QRegularExpression("\\|(\\d{44})\\|").match(l);
            const QString chave = m.captured(1);
            l.replace(chave, ComDigito(chave.left(2) + inicio.toString("yyMM") + chave.mid(6, 37)));
        }
    }
    return corpo.join(u'\n');
}

// The blocks of a layout version (block 9 apart): K from 010, B from 013.
inline QString BlocosDaVersao(int versao)
{
    return versao >= 13 ? "0BCDEGHK1" : versao >= 10 ? "0CDEGHK1" : "0CDEGH1";
}
