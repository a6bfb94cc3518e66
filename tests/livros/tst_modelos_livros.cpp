// The fiscal books as the legal models have them (P1/P2, P7, P8, P9): small
// EFD months against the PDFs' text (pdftotext), one point of the models
// per case, the totals computed here from the file's amounts.
#include "ArquivoLivros.h"
#include "MainTeste.h"
#include "TextoPdf.h"
#include "livros/TLivrosFiscais.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArquivoLivros;

namespace {

struct Livros
{
    TResultadoLivros r;
    QMap<QString, QString> texto; // by the file name's word after "Registro de" ("Saidas", "Apuracao", ...)
    QString erro;
};

Livros Renderiza(const QTemporaryDir &dir, const QByteArray &conteudo, int numero = 1)
{
    Livros l;
    const QString arquivo = dir.filePath(QStringLiteral("SPED.TXT"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
        l.erro = f.errorString();
        return l;
    }
    f.close();
    l.r = LivrosFiscais::Gera(arquivo, dir.filePath(QStringLiteral("livros")), numero);
    for (const QString &pdf : std::as_const(l.r.arquivos)) {
        const QString base = QFileInfo(pdf).completeBaseName();
        QString nome = base.mid(base.indexOf(QStringLiteral("Registro de ")) + 12).section(u' ', 0, 0);
        if (pdf.contains(QStringLiteral("do IPI")))
            nome = QStringLiteral("ApuracaoIpi");
        l.texto[nome] = TextoPdf(pdf, &l.erro);
    }
    return l;
}

// The month of the shared fixture with `extras` put before block 1 (after E116).
QStringList ComApuracao(const QStringList &documentos, const QStringList &extras, bool industrial = false)
{
    QStringList c = Corpo(documentos);
    const qsizetype i = c.indexOf(QStringLiteral("|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"));
    for (qsizetype k = 0; k < extras.size(); ++k)
        c.insert(i + k, extras.at(k));
    if (industrial)
        c[0].replace(QStringLiteral("|A|1|"), QStringLiteral("|A|0|"));
    return c;
}

// Where a line with `tokens` starts in `texto` (as TemLinha reads them), or -1.
qsizetype Posicao(const QString &texto, const QString &tokens)
{
    QStringList partes;
    for (const QString &t : tokens.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(t);
    const QRegularExpression re(QStringLiteral("(^|[ \\t])") + partes.join(QStringLiteral("[ \\t]+")) + QStringLiteral("($|[ \\t])"),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(texto);
    return m.hasMatch() ? m.capturedStart() : -1;
}

// An analytic C190 with ICMS ST and IPI: "CST|CFOP|ALIQ|VL_OPR|VL_BC|VL_ICMS|VL_BC_ST|VL_ICMS_ST|VL_IPI".
QString C190(const QString &valores)
{
    const QStringList v = valores.split(u'|');
    return QStringLiteral("|C190|%1|%2|%3|%4|%5|%6|%7|%8|0,00|%9||").arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

QString C100(bool saida, const QString &part, int numero, const QString &emissao, const QString &entrada)
{
    return QStringLiteral("|C100|%1|%2|%3|55|00|001|%4||%5|%6|0,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                          "0,00|0,00|0,00|0,00|0,00|")
        .arg(saida ? "1" : "0", saida ? "0" : "1", part)
        .arg(numero)
        .arg(emissao, entrada);
}

} // namespace

class TstModelosLivros : public QObject
{
    Q_OBJECT

private slots:
    void modelos_data();
    void modelos();
    void volumes();
};

void TstModelosLivros::modelos_data()
{
    QTest::addColumn<QStringList>("corpo");
    QTest::addColumn<int>("numero");    // --numero-livro
    QTest::addColumn<QStringList>("livros");
    // "Livro|tokens": a line holds them; "Livro|~text": the text (blanks
    // simplified) holds it; "Livro|!text": it does not; "Livro|<a<b": the
    // line with tokens a comes before the line with tokens b.
    QTest::addColumn<QStringList>("esperado");
    const QStringList tres{"Apuracao", "Entradas", "Saidas"};

    // An NF-e of 28/12 entered on 02/01, a CT-e entered on 05/01; exits of
    // three register types given out of date order: an NF-e of 25/01, an
    // NFC-e of 06/01 and a fiscal printer's day of 10/01 with coupons 101 to 103.
    QTest::newRow("ordem cronológica, data do documento e emitente")
        << QStringList(Corpo(QStringList{"|0150|F3|ATACADO DO INTERIOR LTDA|01058|11444777000161||112223334445|3550308||RUA F|6||BAIRRO|",
                                         C100(false, "F3", 900, "28122023", "02012024"),
                                         C190("000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00"),
                                         "|D100|0|1|F2|57|00|1||88||04012024|05012024|0||||90,00|0,00|1|90,00|90,00|10,80|0,00|||4106902|3550308|",
                                         "|D190|000|2353|12,00|90,00|90,00|10,80|0,00||",
                                         C100(true, "C2", 5, "25012024", "25012024"),
                                         C190("000|6102|12,00|1000,00|1000,00|120,00|0,00|0,00|0,00"),
                                         "|C100|1|0||65|00|001|3||06012024|06012024|50,00|0|0,00|0,00|50,00|0|0,00|0,00|0,00|50,00|9,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                                         C190("000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00"),
                                         "|C400|2D|MODELO X|FAB123|7|", "|C405|10012024|1|10|103|10000,00|30,00|",
                                         "|C420|T1800|30,00|||",
                                         "|C460|2D|00|101|10012024|10,00|0,00|0,00|||",
                                         "|C460|2D|00|102|10012024|10,00|0,00|0,00|||",
                                         "|C460|2D|00|103|10012024|10,00|0,00|0,00|||",
                                         "|C490|000|5102|18,00|30,00|30,00|5,40||"}))
        << 1 << tres
        << QStringList{"Entradas|02/01/2024 55 001 900 28/12/2023 ATACADO DO INTERIOR LTDA 11.444.777/0001-61 SP 100,00 1102",
                       "Entradas|IE 112223334445",
                       "Entradas|<02/01/2024 55 001 900<05/01/2024 57 1 88",
                       "Saidas|<65 001 3 06/01/2024<2D 7 101 a 103 10/01/2024",
                       "Saidas|<2D 7 101 a 103 10/01/2024<55 001 5 25/01/2024 CLIENTE CARIOCA SA",
                       "Saidas|2D 7 101 a 103 10/01/2024 SP 30,00 5102 30,00 18,00 5,40 0,00 0,00 Redução Z nº 10",
                       "Saidas|!IPI - valores fiscais", "Entradas|!IPI - valores fiscais"};

    // IND_ATIV 0: the IPI columns in both books and the IPI assessment (E500 to E530).
    QTest::newRow("contribuinte do IPI")
        << ComApuracao(QStringList{C100(true, "C2", 40, "15012024", "15012024"),
                                   "|C170|1|1||10,00000|UN|1000,00|0,00|0|000|6101||1000,00|12,00|120,00|0,00|0,00|0,00|0|50||1000,00|10,00|100,00||0,00|0,00|0,000|0,0000|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|",
                                   C190("000|6101|12,00|1100,00|1000,00|120,00|0,00|0,00|100,00"),
                                   C100(false, "F1", 41, "10012024", "12012024"),
                                   C190("000|1101|18,00|550,00|500,00|90,00|0,00|0,00|50,00")},
                       {"|E500|0|01012024|31012024|", "|E510|1101|00|550,00|500,00|50,00|", "|E510|6101|50|1100,00|1000,00|100,00|",
                        "|E520|20,00|100,00|50,00|5,00|7,00|0,00|28,00|", "|E530|0|5,00|199|0||AJUSTE DE DÉBITO|",
                        "|E530|1|7,00|001|0||ESTORNO DE DÉBITO|"},
                       true)
        << 1 << QStringList{"Apuracao", "ApuracaoIpi", "Entradas", "Saidas"}
        << QStringList{"Saidas|~IPI - valores fiscais",
                       "Saidas|55 001 40 15/01/2024 CLIENTE CARIOCA SA 60.746.948/0001-12 RJ 1.100,00 6101 1.000,00 12,00 120,00 0,00 100,00 1.000,00 100,00 0,00 0,00",
                       // no items: the IPI's base is the operation less the IPI
                       "Entradas|12/01/2024 55 001 41 10/01/2024 FORNECEDOR",
                       "Entradas|11.444.777/0001-61 SP 550,00 1101 500,00 18,00 90,00 0,00 50,00 500,00 50,00 0,00 0,00 base do IPI",
                       "Saidas|Total do período 1.100,00 1.000,00 120,00 0,00 100,00 1.000,00 100,00 0,00 0,00",
                       "ApuracaoIpi|~Modelo 8",
                       "ApuracaoIpi|1101 550,00 500,00 50,00 0,00 0,00", "ApuracaoIpi|Subtotal 1.000 550,00 500,00 50,00 0,00 0,00",
                       "ApuracaoIpi|6101 1.100,00 1.000,00 100,00 0,00 0,00",
                       "ApuracaoIpi|001 Por entradas do mercado nacional 50,00", "ApuracaoIpi|004 Estornos de débitos 7,00",
                       "ApuracaoIpi|006 Subtotal 57,00", "ApuracaoIpi|007 Saldo credor do período anterior 20,00",
                       "ApuracaoIpi|008 Total 77,00", "ApuracaoIpi|009 Por saídas para o mercado nacional 100,00",
                       "ApuracaoIpi|012 Outros débitos 5,00", "ApuracaoIpi|013 Total 105,00",
                       "ApuracaoIpi|016 Saldo devedor (débito menos crédito), a recolher 28,00",
                       "ApuracaoIpi|Débito 199 AJUSTE DE DÉBITO 5,00",
                       "ApuracaoIpi|!Observação: os débitos por saídas"};

    // The fixture's E110 (debits 528,00, credits 222,00 with 10,00 of
    // adjustments) against books that add up to it: items 001 to 016 and the groups' subtotals, no note.
    QTest::newRow("itens 001 a 016 e subtotais por grupo de CFOP")
        << Corpo(Saida(1, "C1", {"000|5102|18,00|1000,00|1000,00|180,00", "060|5405|0,00|500,00|0,00|0,00"})
                 + Saida(2, "C2", {"000|6102|12,00|2000,00|2000,00|240,00", "040|6102|0,00|300,00|0,00|0,00"})
                 + Saida(4, "C1", {"020|5102|18,00|1000,00|600,00|108,00"})
                 + Entrada(10, "F1", {"000|1102|18,00|100,00|100,00|18,00"})
                 + Entrada(11, "F2", {"000|2102|12,00|1500,00|1500,00|180,00", "010|2403|12,00|250,00|200,00|24,00"}))
        << 1 << tres
        << QStringList{"Apuracao|001 Por saídas/prestações com débito do imposto 528,00", "Apuracao|002 Outros débitos 0,00",
                       "Apuracao|003 Estorno de créditos 0,00", "Apuracao|004 0,00", "Apuracao|005 Subtotal 528,00",
                       "Apuracao|006 Por entradas/aquisições com crédito do imposto 222,00",
                       "Apuracao|007 Outros créditos 10,00", "Apuracao|008 Estorno de débitos 0,00", "Apuracao|009 0,00",
                       "Apuracao|010 Subtotal 232,00", "Apuracao|011 Saldo credor do período anterior 0,00",
                       "Apuracao|012 Total 232,00", "Apuracao|013 Saldo devedor (débito menos crédito) 296,00",
                       "Apuracao|014 Deduções 0,00", "Apuracao|015 Imposto a recolher 296,00",
                       "Apuracao|016 Saldo credor (crédito menos débito) a transportar para o período seguinte 0,00",
                       "Apuracao|007 SP020999 AJUSTE DE CRÉDITO DO MÊS 10,00",
                       "Apuracao|1102 100,00 100,00 18,00 0,00 0,00", "Apuracao|Subtotal 1.000 100,00 100,00 18,00 0,00 0,00",
                       "Apuracao|Subtotal 2.000 1.750,00 1.700,00 204,00 0,00 50,00",
                       "Apuracao|Subtotal 5.000 2.500,00 1.600,00 288,00 0,00 900,00",
                       "Apuracao|Subtotal 6.000 2.300,00 2.000,00 240,00 300,00 0,00",
                       "Apuracao|Total 4.800,00 3.600,00 528,00 300,00 900,00",
                       "Saidas|Subtotal 5.000 2.500,00 1.600,00 288,00 0,00 900,00",
                       "Apuracao|!Observação: o total dos", "Apuracao|!VL_TOT_DEBITOS"};

    // Debits by CFOP of 314,40 against the E110's 528,00, credits of 0,00 against 222,00.
    QTest::newRow("E110 que contradiz os livros")
        << Corpo(Saida(1, "C1", {"000|5102|18,00|1746,67|1746,67|314,40"}))
        << 1 << tres
        << QStringList{"Apuracao|~o total dos débitos por saídas da apuração (item 001, E110 VL_TOT_DEBITOS: 528,00) difere do "
                       "ICMS debitado nas saídas escrituradas no Registro de Saídas (314,40).",
                       "Apuracao|~o total dos créditos por entradas da apuração (item 006, E110 VL_TOT_CREDITOS: 222,00) "
                       "difere do ICMS creditado nas entradas escrituradas no Registro de Entradas (0,00)."};

    // ICMS ST withheld on two exits (40,00 to RJ, 10,00 to SP) and its assessment for the two states.
    QTest::newRow("substituição tributária em dois estados")
        << ComApuracao(QStringList{C100(true, "C2", 50, "15012024", "15012024"),
                                   C190("010|6403|12,00|440,00|400,00|48,00|500,00|40,00|0,00"),
                                   C100(true, "C1", 51, "16012024", "16012024"),
                                   C190("010|5403|18,00|110,00|100,00|18,00|120,00|10,00|0,00")},
                       {"|E200|SP|01012024|31012024|", "|E210|1|0,00|0,00|0,00|0,00|0,00|10,00|0,00|0,00|10,00|0,00|10,00|0,00|0,00|",
                        "|E250|002|10,00|09022024|100099|||||012024|",
                        "|E200|RJ|01012024|31012024|", "|E210|1|5,00|0,00|0,00|0,00|0,00|40,00|0,00|0,00|35,00|0,00|35,00|0,00|0,00|",
                        "|E220|RJ020001|CRÉDITO DE ST DO MÊS|5,00||", "|E250|999|35,00|09022024|100099|||||012024|"})
        << 1 << tres
        << QStringList{"Saidas|~ICMS ST retido: 40,00", "Saidas|~ICMS ST retido: 10,00",
                       "Saidas|~Observações: ICMS retido por substituição tributária nas saídas do período: 50,00.",
                       "Apuracao|~ICMS retido por substituição tributária nas saídas (Registro de Saídas): 50,00.",
                       "Apuracao|~ICMS retido por substituição tributária, UF SP (E210): 10,00.",
                       "Apuracao|~ICMS retido por substituição tributária, UF RJ (E210): 40,00.",
                       "Apuracao|~Apuração do ICMS por substituição tributária - UF SP, de 01/01/2024 a 31/01/2024",
                       "Apuracao|~Apuração do ICMS por substituição tributária - UF RJ, de 01/01/2024 a 31/01/2024",
                       "Apuracao|Saldo credor de período anterior VL_SLD_CRED_ANT_ST 5,00",
                       "Apuracao|Imposto a recolher VL_ICMS_RECOL_ST 35,00", "Apuracao|RJ020001 CRÉDITO DE ST DO MÊS 5,00",
                       "Apuracao|999 35,00 09/02/2024 100099 012024", "Apuracao|002 10,00 09/02/2024 100099 012024"};

    QTest::newRow("diferencial de alíquota e FCP")
        << ComApuracao(QStringList{C100(true, "C2", 60, "15012024", "15012024"),
                                   C190("000|6108|12,00|1000,00|1000,00|120,00|0,00|0,00|0,00")},
                       {"|E300|RJ|01012024|31012024|",
                        "|E310|1|0,00|80,00|0,00|0,00|0,00|80,00|0,00|80,00|0,00|0,00|0,00|20,00|0,00|0,00|0,00|20,00|0,00|20,00|0,00|0,00|",
                        "|E311|RJ000001|AJUSTE DIFAL|0,00|", "|E316|000|80,00|09022024|100102|||||012024|",
                        "|E316|006|20,00|09022024|100110|||||012024|"})
        << 1 << tres
        << QStringList{"Apuracao|~Apuração do diferencial de alíquota e do FCP (EC 87/2015) - UF RJ, de 01/01/2024 a 31/01/2024",
                       "Apuracao|Diferencial de alíquota: débitos VL_TOT_DEBITOS_DIFAL 80,00",
                       "Apuracao|Diferencial de alíquota: imposto a recolher VL_RECOL_DIFAL 80,00",
                       "Apuracao|FCP: débitos VL_TOT_DEB_FCP 20,00", "Apuracao|FCP: imposto a recolher VL_RECOL_FCP 20,00",
                       "Apuracao|000 80,00 09/02/2024 100102 012024", "Apuracao|006 20,00 09/02/2024 100110 012024"};

    // Units by code from 0190 ("1" is "UN"), three ownership groups, two
    // NCMs given out of order, quantities of 0, 1 and 4 decimals, unit values of 2 and 3.
    QTest::newRow("inventário por propriedade e NCM")
        << Corpo({"|0190|1|UN|", "|0190|3|KG|",
                  "|0200|30|PARAFUSO|||1|00|73181500||||18,00||", "|0200|31|PORCA|||1|00|73181600||||18,00||",
                  "|0200|32|FARINHA|||3|00|11010010||||7,00||",
                  "|H005|31122023|1873,37|01|",
                  "|H010|30|1|5|2,5|12,50|0||||12,50|",
                  "|H010|32|3|35,1|10,00|351,00|0||||351,00|",
                  "|H010|31|1|14,6015|100,00|1460,15|0||||1460,15|",
                  "|H010|30|1|1,000|2,500|2,50|1|C2|||2,50|",
                  "|H010|32|3|1,000|0,156|0,16|2|F1|||0,16|",
                  "|H010|30|1|2,000|23,53|47,06|0||||47,06|"},
                 QStringLiteral("EMPRESA TESTE LTDA"), false)
        << 1 << QStringList{"Entradas", "Inventario", "Saidas", "Apuracao"}
        << QStringList{"Inventario|11010010 32 FARINHA 35,100 KG 10,000 351,00",
                       "Inventario|73181500 30 PARAFUSO 5,000 UN 2,500 12,50",
                       "Inventario|73181600 31 PORCA 14,602 UN 100,000 1.460,15",
                       "Inventario|Total da classificação 73181500 59,56",
                       "Inventario|Total da classificação 11010010 351,00",
                       "Inventario|Total - Do informante, em seu poder 1.870,71",
                       "Inventario|73181500 30 PARAFUSO 1,000 UN 2,500 2,50 Em poder de CLIENTE CARIOCA SA, CNPJ/CPF",
                       "Inventario|Total - Do informante, com terceiros 2,50",
                       "Inventario|11010010 32 FARINHA 1,000 KG 0,156 0,16 Propriedade de FORNECEDOR PAULISTA LTDA,",
                       "Inventario|Total - De terceiros, com o informante 0,16",
                       "Inventario|Total do inventário 6 itens 1.873,37",
                       "Inventario|<11010010 32 FARINHA 35,100<73181500 30 PARAFUSO 5,000",
                       "Inventario|<73181500 30 PARAFUSO 2,000<73181600 31 PORCA",
                       "Inventario|<73181600 31 PORCA<Total - Do informante, em seu poder",
                       "Inventario|<Total - Do informante, em seu poder<Em poder de CLIENTE",
                       "Inventario|<Em poder de CLIENTE<Propriedade de FORNECEDOR",
                       "Inventario|~relativo ao inventário de 31/12/2023, contém",
                       "Inventario|!referente ao período",
                       "Inventario|!14,6015", "Inventario|! 35,1 "};

    QTest::newRow("termos com número, endereço e assinaturas")
        << Corpo(Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"})) << 7 << tres
        << QStringList{"Saidas|~Termo de abertura: este livro, Registro de Saídas nº 7, volume 1, da empresa EMPRESA TESTE LTDA, "
                       "CNPJ/CPF 11.222.333/0001-81, inscrição estadual 110042490114, referente ao período de 01/01/2024 a "
                       "31/01/2024, contém 3 folhas numeradas de 1 a 3.",
                       "Saidas|~Termo de encerramento: este livro, Registro de Saídas nº 7, volume 1,",
                       "Apuracao|~Termo de abertura: este livro, Registro de Apuração do ICMS nº 7,",
                       "Saidas|~Endereço: RUA A, 1, CENTRO, CEP 01001-000 - município 3550308 (IBGE) - SP",
                       "Saidas|~Local e data: município 3550308 (IBGE) - SP, 01/01/2024",
                       "Saidas|~Local e data: município 3550308 (IBGE) - SP, 31/01/2024",
                       "Saidas|EMPRESA TESTE LTDA CONTADOR", "Saidas|Contribuinte Contabilista, CRC 1SP000000",
                       "Saidas|CNPJ/CPF 11.222.333/0001-81 CPF 529.982.247-25",
                       "Saidas|~Modelo 2-A (Convênio SINIEF s/nº, de 15 de dezembro de 1970)",
                       "Entradas|~Modelo 1-A (Convênio SINIEF s/nº", "Apuracao|~Modelo 9 (Convênio SINIEF s/nº"};

    // A long description, observation and adjustment text wrap inside their columns: every word printed, none cut.
    const QString longa = QStringLiteral("AÇÚCAR CRISTAL ESPECIAL EM PACOTES DE CINCO QUILOS PARA REVENDA NO ATACADO "
                                         "E NO VAREJO DE TODA A REGIÃO METROPOLITANA COM ENTREGA PROGRAMADA SEMANAL");
    QTest::newRow("células longas quebram sem corte")
        << ComApuracao(QStringList{"|0200|77|" + longa + "|||UN|00|17019900||||18,00||",
                                   C100(true, "C2", 70, "15012024", "15012024"),
                                   C190("010|6403|12,00|440,00|400,00|48,00|500,00|40,00|0,00"),
                                   "|H005|31122023|10,00|01|", "|H010|77|UN|1,000|10,00|10,00|0||||10,00|"},
                       {})
        << 1 << QStringList{"Apuracao", "Entradas", "Inventario", "Saidas"}
        << QStringList{"Inventario|~" + longa.section(u' ', 0, 2), "Saidas|!…", "Inventario|!…", "Apuracao|!…"};

    // Base above the document's value, no analytic row: no base over the valor contábil, nothing negative.
    QTest::newRow("documento sem analítico com base maior que o valor")
        << Corpo({"|C100|1|0|C2|55|00|001|78||15012024|15012024|150,00|0|0,00|0,00|150,00|0|0,00|0,00|0,00|300,00|"
                  "36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"})
        << 1 << tres
        << QStringList{"Saidas|55 001 78 15/01/2024 CLIENTE CARIOCA SA 60.746.948/0001-12 RJ 150,00 150,00 0,00 36,00 0,00 0,00",
                       "Saidas|~cuja base de cálculo (300,00) excede o valor contábil",
                       "Saidas|Total do período 150,00 150,00 36,00 0,00 0,00", "Saidas|!-150,00",
                       "Saidas|!150,00 300,00"};

    // Every analytic register of blocks C and D, each with its own CFOP and amount.
    QTest::newRow("registros analíticos de todos os documentos")
        << Corpo({"|C350|1||501|05012024||100,00|100,00|0,00|0,00|0,00||", "|C390|000|5101|18,00|100,00|100,00|18,00|0,00||",
                  "|C600|06|3550308|1||01|10|0|07012024|200,00|0,00|1000|200,00|0,00|0,00|0,00|200,00|36,00|0,00|0,00|0,00|0,00|",
                  "|C690|000|5251|18,00|200,00|200,00|36,00|0,00|0,00|0,00||",
                  "|C700|06|1|1|50|01012024|31012024|MESTRE.TXT|ABCDEF|",
                  "|C790|000|5252|18,00|300,00|300,00|54,00|0,00|0,00|0,00||",
                  "|C860|59|900001|08012024|1001|1010|", "|C890|000|5103|18,00|400,00|400,00|72,00||",
                  "|D350|2E|MODELO|FAB9|3|", "|D355|09012024|1|20|800|9000,00|500,00|",
                  "|D390|000|5357|12,00|500,00|0,00|0,00|0,00|500,00|60,00||",
                  "|D400||13|00|1||77|10012024|600,00|0,00|600,00|600,00|72,00|0,00|0,00||",
                  "|D410|13|1||1|60|10012024|000|5353|12,00|600,00|0,00|600,00|600,00|72,00|",
                  "|D695|22|1|1|30|01012024|31012024|MESTRE.TXT|ABCDEF|",
                  "|D696|000|5301|18,00|700,00|700,00|126,00|0,00|0,00|0,00||"})
        << 1 << tres
        << QStringList{"Saidas|02 1 501 05/01/2024", "Saidas|5101 100,00 100,00 18,00 0,00 0,00",
                       "Saidas|5251 200,00 200,00 36,00 0,00 0,00", "Saidas|06 1 1 a 50 31/01/2024",
                       "Saidas|5252 300,00 300,00 54,00 0,00 0,00", "Saidas|59 900001 1001 a 1010 08/01/2024",
                       "Saidas|5103 400,00 400,00 72,00 0,00 0,00", "Saidas|2E 3 até 800 09/01/2024",
                       "Saidas|5357 500,00 500,00 60,00 0,00 0,00", "Saidas|13 1 1 a 60 10/01/2024",
                       "Saidas|5353 600,00 600,00 72,00 0,00 0,00", "Saidas|22 1 1 a 30 31/01/2024",
                       "Saidas|5301 700,00 700,00 126,00 0,00 0,00",
                       "Saidas|Total do período 2.800,00 2.800,00 438,00 0,00 0,00"};
}

void TstModelosLivros::modelos()
{
    QFETCH(QStringList, corpo);
    QFETCH(int, numero);
    QFETCH(QStringList, livros);
    QFETCH(QStringList, esperado);
    QTemporaryDir dir;
    const Livros l = Renderiza(dir, MontaArquivoSped(corpo), numero);
    QVERIFY2(l.r.Ok(), qPrintable(l.r.erro));
    QVERIFY2(l.erro.isEmpty(), qPrintable(l.erro));
    livros.sort();
    QCOMPARE(l.texto.keys(), livros);
    for (const QString &e : esperado) {
        const QString livro = e.section(u'|', 0, 0);
        const QString linha = e.section(u'|', 1);
        const QString &texto = l.texto[livro];
        const QString falha = QStringLiteral("%1: \"%2\" em:\n%3").arg(livro, linha, texto);
        if (linha.startsWith(u'~')) {
            QVERIFY2(texto.simplified().contains(linha.mid(1)), qPrintable(falha));
        } else if (linha.startsWith(u'!')) {
            QVERIFY2(!texto.simplified().contains(linha.mid(1)), qPrintable(falha));
        } else if (linha.startsWith(u'<')) {
            const qsizetype a = Posicao(texto, linha.section(u'<', 1, 1)), b = Posicao(texto, linha.section(u'<', 2, 2));
            QVERIFY2(a >= 0 && b >= 0 && a < b, qPrintable(falha));
        } else {
            QVERIFY2(TemLinha(texto, linha), qPrintable(falha));
        }
    }
}

void TstModelosLivros::volumes()
{
    // Enough exits for more than 1.000 sheets: three volumes of at most 500
    // sheets, each opened and closed by its terms, the sheet numbers going on.
    QStringList docs;
    for (int n = 1; n <= 56000; ++n)
        docs << QStringLiteral("|C100|1|0||65|00|001|%1||15012024|15012024|10,00|0|0,00|0,00|10,00|0|0,00|0,00|0,00|10,00|"
                               "1,80|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
                    .arg(n)
             << QStringLiteral("|C190|000|5102|18,00|10,00|10,00|1,80|0,00|0,00|0,00|0,00||");
    QTemporaryDir dir;
    const Livros l = Renderiza(dir, MontaArquivoSped(Corpo(docs)));
    QVERIFY2(l.r.Ok(), qPrintable(l.r.erro));
    const QString saidas = l.texto.value(QStringLiteral("Saidas"));
    const QStringList folhas = saidas.split(u'\f', Qt::SkipEmptyParts);
    const int total = int(folhas.size());
    QVERIFY2(total > 1000 && total <= 1500, qPrintable(QString::number(total)));
    const QString todo = saidas.simplified();
    const QList<QPair<int, int>> volumes{{1, 500}, {501, 1000}, {1001, total}};
    for (int v = 0; v < 3; ++v) {
        const auto [primeira, ultima] = volumes.at(v);
        const QString contem = QStringLiteral("volume %1, da empresa EMPRESA TESTE LTDA, CNPJ/CPF 11.222.333/0001-81, "
                                              "inscrição estadual 110042490114, referente ao período de 01/01/2024 a "
                                              "31/01/2024, contém %2 folhas numeradas de %3 a %4.")
                                   .arg(v + 1)
                                   .arg(ultima - primeira + 1)
                                   .arg(primeira)
                                   .arg(ultima);
        QCOMPARE(int(todo.count(contem)), 2);
        QVERIFY2(folhas.at(primeira - 1).contains(QStringLiteral("TERMO DE ABERTURA")), qPrintable(folhas.at(primeira - 1)));
        QVERIFY2(folhas.at(ultima - 1).contains(QStringLiteral("TERMO DE ENCERRAMENTO")), qPrintable(folhas.at(ultima - 1)));
    }
    QCOMPARE(int(todo.count(QStringLiteral("TERMO DE ABERTURA"))), 3);
    QVERIFY(TemLinha(folhas.at(749), QStringLiteral("EMPRESA TESTE LTDA Folha 750 de %1").arg(total)));
    QVERIFY(TemLinha(saidas, QStringLiteral("Total do período 560.000,00 560.000,00 100.800,00 0,00 0,00")));
}

SPED_TEST_MAIN_APP(TstModelosLivros, QGuiApplication)
#include "tst_modelos_livros.moc"
