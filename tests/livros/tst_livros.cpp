// The fiscal books of small EFD ICMS/IPI months: the PDFs' text (pdftotext)
// must carry the lines and totals computed from the file.
#include "ArquivoLivros.h"
#include "livros/DocumentosEfd.h"
#include "MainTeste.h"
#include "livros/TLivrosFiscais.h"
#include "TextoPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArquivoLivros;

namespace {

// Writes `conteudo`, renders its books into a folder of `dir` and keeps the text of each book by its short name
// ("Saidas", "Entradas", "Apuracao", "Inventario").
struct Livros
{
    TResultadoLivros r;
    QMap<QString, QString> texto;
    QString erro;
};

Livros Renderiza(const QTemporaryDir &dir, const QByteArray &conteudo)
{
    Livros l;
    const QString arquivo = dir.filePath(QStringLiteral("SPED.TXT"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
        l.erro = f.errorString();
        return l;
    }
    f.close();
    l.r = LivrosFiscais::Gera(arquivo, dir.filePath(QStringLiteral("livros")));
    for (const QString &pdf : std::as_const(l.r.arquivos)) {
        // "<company> - <CNPJ> - <month> - Registro de Saidas.pdf": keyed "Saidas".
        const QString nome = QFileInfo(pdf).completeBaseName().section(QStringLiteral(" - "), -1).section(u' ', 2, 2);
        l.texto[nome] = TextoPdf(pdf, &l.erro);
    }
    return l;
}

int Paginas(const QString &texto)
{
    return int(texto.count(u'\f'));
}

} // namespace

class TstLivros : public QObject
{
    Q_OBJECT

private slots:
    void divisaoPorCst_data();
    void divisaoPorCst();
    void livros_data();
    void livros();
    void folhas();
    void recusa_data();
    void recusa();
    void nomesDosLivros_data();
    void nomesDosLivros();
    void livrosDeDuasEmpresasNaMesmaPasta();
};

void TstLivros::divisaoPorCst_data()
{
    QTest::addColumn<QString>("cst");
    QTest::addColumn<qint64>("opr");
    QTest::addColumn<qint64>("bc");
    QTest::addColumn<qint64>("isentas");
    QTest::addColumn<qint64>("outras");
    QTest::newRow("000 tributada inteira") << "000" << 10000LL << 10000LL << 0LL << 0LL;
    QTest::newRow("020 base reduzida: o resto em outras") << "020" << 10000LL << 6000LL << 0LL << 4000LL;
    QTest::newRow("030 isenta com ST") << "030" << 10000LL << 0LL << 10000LL << 0LL;
    QTest::newRow("040 isenta") << "240" << 5000LL << 0LL << 5000LL << 0LL;
    QTest::newRow("041 não tributada") << "041" << 5000LL << 0LL << 5000LL << 0LL;
    QTest::newRow("050 suspensão") << "050" << 5000LL << 0LL << 0LL << 5000LL;
    QTest::newRow("051 diferimento") << "151" << 5000LL << 0LL << 0LL << 5000LL;
    QTest::newRow("060 ST retida antes") << "060" << 5000LL << 0LL << 0LL << 5000LL;
    QTest::newRow("090 outras") << "090" << 5000LL << 1000LL << 0LL << 4000LL;
    QTest::newRow("010 com IPI e ST no VL_OPR") << "010" << 12000LL << 10000LL << 0LL << 2000LL;
}

void TstLivros::divisaoPorCst()
{
    QFETCH(QString, cst);
    QFETCH(qint64, opr);
    QFETCH(qint64, bc);
    QFETCH(qint64, isentas);
    QFETCH(qint64, outras);
    const ValoresLivro v = ValoresPorCst(cst.toLatin1(), opr, bc, 123);
    QCOMPARE(v.contabil, opr);
    QCOMPARE(v.base, bc);
    QCOMPARE(v.icms, 123);
    QCOMPARE(v.isentas, isentas);
    QCOMPARE(v.outras, outras);
}

void TstLivros::livros_data()
{
    QTest::addColumn<QStringList>("corpo");
    QTest::addColumn<QStringList>("livros");   // the books written, by short name
    // "Livro|tokens of one line"; "Livro|!tokens": no line of the book begins with them
    QTest::addColumn<QStringList>("esperado");

    const QString nomeLongo = QStringLiteral("COMERCIO DE ALIMENTOS SÃO JOÃO DA BOA VISTA E ADJACÊNCIAS AÇÚCAR E CAFÉ "
                                             "DISTRIBUIDORA LTDA EPP");
    Q_ASSERT(nomeLongo.size() == 100);
    const QStringList quatro{"Saidas", "Entradas", "Apuracao"};

    QTest::newRow("saídas em vários CFOP e alíquotas")
        << Corpo(Saida(1, "C1", {"000|5102|18,00|1000,00|1000,00|180,00", "060|5405|0,00|500,00|0,00|0,00"})
                 + Saida(2, "C2", {"000|6102|12,00|2000,00|2000,00|240,00", "040|6102|0,00|300,00|0,00|0,00"})
                 + QStringList{"|C100|1|0||55|02|001|3|||||||||||||||||||||"}
                 + Saida(4, "C1", {"020|5102|18,00|1000,00|600,00|108,00"}))
        << quatro
        << QStringList{
               // document lines: recipient's state, amounts, CFOP, rate
               "Saidas|55 001 1 15/01/2024 CLIENTE 529.982.247-25 SP 1.000,00 5102 1.000,00 18,00 180,00 0,00 0,00",
               "Saidas|55 001 2 15/01/2024 CLIENTE CARIOCA SA 60.746.948/0001-12 RJ 300,00 6102 0,00 0,00 0,00 300,00 0,00",
               "Saidas|55 001 3 SP Cancelado",
               "Saidas|55 001 4 15/01/2024 CLIENTE 529.982.247-25 SP 1.000,00 5102 600,00 18,00 108,00 0,00 400,00",
               // by CFOP
               "Saidas|5102 2.000,00 1.600,00 288,00 0,00 400,00",
               "Saidas|5405 500,00 0,00 0,00 0,00 500,00",
               "Saidas|6102 2.300,00 2.000,00 240,00 300,00 0,00",
               // by rate
               "Saidas|0,00 800,00 0,00 0,00 300,00 500,00",
               "Saidas|12,00 2.000,00 2.000,00 240,00 0,00 0,00",
               "Saidas|18,00 2.000,00 1.600,00 288,00 0,00 400,00",
               "Saidas|Total do período 4.800,00 3.600,00 528,00 300,00 900,00",
               // the cancelled document adds no row of its own to the totals
               "Saidas|!0,00 0,00 0,00 0,00 0,00",
               "Apuracao|!0,00 0,00 0,00 0,00 0,00",
               // the assessment: debits by CFOP, E110, E111, E116
               "Apuracao|6102 2.300,00 2.000,00 240,00 300,00 0,00",
               "Apuracao|Total 4.800,00 3.600,00 528,00 300,00 900,00",
               "Apuracao|001 Por saídas/prestações com débito do imposto 528,00",
               "Apuracao|015 Imposto a recolher 296,00",
               "Apuracao|SP020999 AJUSTE DE CRÉDITO DO MÊS 10,00",
               "Apuracao|000 296,00 09/02/2024 046-2 012024",
               "Entradas|Sem movimento no período.",
           };

    QTest::newRow("entradas de dois estados")
        << Corpo(Entrada(10, "F1", {"000|1102|18,00|100,00|100,00|18,00"})
                 + Entrada(11, "F2", {"000|2102|12,00|1500,00|1500,00|180,00", "010|2403|12,00|250,00|200,00|24,00"}))
        << quatro
        << QStringList{
               "Entradas|12/01/2024 55 001 10 10/01/2024 FORNECEDOR PAULISTA LTDA 11.444.777/0001-61 SP 100,00 1102 100,00 18,00 18,00 0,00 0,00",
               "Entradas|12/01/2024 55 001 11 10/01/2024 FORNECEDOR PARANAENSE LTDA 33.000.167/0001-01 PR 1.500,00 2102 1.500,00 12,00 180,00 0,00 0,00",
               "Entradas|12/01/2024 55 001 11 10/01/2024 FORNECEDOR PARANAENSE LTDA 33.000.167/0001-01 PR 250,00 2403 200,00 12,00 24,00 0,00 50,00",
               "Entradas|2403 250,00 200,00 24,00 0,00 50,00",
               "Entradas|12,00 1.750,00 1.700,00 204,00 0,00 50,00",
               "Entradas|Total do período 1.850,00 1.800,00 222,00 0,00 50,00",
               "Apuracao|1102 100,00 100,00 18,00 0,00 0,00",
               "Saidas|Sem movimento no período.",
           };

    QTest::newRow("dia de ECF: uma linha por redução e CFOP")
        << Corpo({"|C400|2D|MODELO X|FAB123|7|", "|C405|20012024|1|10|500|10000,00|650,00|",
                  "|C420|T1800|500,00|||", "|C490|000|5102|18,00|500,00|500,00|90,00||",
                  "|C490|060|5405|0,00|150,00|0,00|0,00||"})
        << quatro
        << QStringList{"Saidas|2D 7 até 500 20/01/2024 SP 500,00 5102 500,00 18,00 90,00 0,00 0,00 Redução Z nº 10; COO inicial não",
                       "Saidas|2D 7 até 500 20/01/2024 SP 150,00 5405 0,00 0,00 0,00 0,00 150,00 Redução Z nº 10;",
                       "Saidas|Total do período 650,00 500,00 90,00 0,00 150,00"};

    // Items with children of their own (C173, C180) come between the document
    // and its C190: the book line still carries the C190's CFOP and amounts.
    QTest::newRow("entrada com itens e seus filhos antes do C190")
        << Corpo({"|C100|0|1|F1|55|00|001|12||10012024|12012024|120,00|0|0,00|0,00|100,00|0|0,00|0,00|0,00|100,00|"
                  "18,00|100,00|20,00|0,00|0,00|0,00|0,00|0,00|",
                  "|C170|1|1||1,00000|UN|100,00|0,00|0|010|1403||100,00|18,00|18,00|100,00|18,00|20,00|0|||0,00|0,00|"
                  "0,00||0,00|0,00|0,000|0,0000|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|",
                  "|C173|L1|1,000|02012023|02012025|0|0|9,90|",
                  "|C180|1|1,000000|UN|100,000000|18,000000|100,000000|20,000000|0|||",
                  "|C190|010|1403|18,00|120,00|100,00|18,00|100,00|20,00|0,00|0,00||"})
        << quatro
        << QStringList{"Entradas|12/01/2024 55 001 12 10/01/2024 FORNECEDOR PAULISTA LTDA 11.444.777/0001-61 SP 120,00 1403 100,00 18,00 18,00 0,00 20,00",
                       "Entradas|1403 120,00 100,00 18,00 0,00 20,00",
                       "Entradas|!120,00 100,00 18,00 0,00 20,00"};

    // Profile A: the coupons (C460, C470 and its C480) come before the day's C490.
    QTest::newRow("dia de ECF com cupons antes do C490")
        << Corpo({"|C400|2D|MODELO X|FAB123|7|", "|C405|20012024|1|11|620|10000,00|150,00|",
                  "|C420|F1|150,00|||", "|C460|2D|00|619|20012024|150,00|0,00|0,00|||",
                  "|C470|1|1,000|0,000|UN|150,00|060|5405|0,00|0,00|0,00|",
                  "|C480|SP000|1,000000|UN|150,000000|0|0|0|27,000000|0|0|0|0|0|060|5405|",
                  "|C490|060|5405|0,00|150,00|0,00|0,00||"})
        << quatro
        << QStringList{"Saidas|2D 7 619 a 620 20/01/2024 SP 150,00 5405 0,00 0,00 0,00 0,00 150,00 Redução Z nº 11",
                       "Saidas|5405 150,00 0,00 0,00 0,00 150,00"};

    // Cancelled (02, 03), denied (04) and voided (05) numbers: listed, with no amounts in any total.
    QTest::newRow("documentos sem valores não entram nos totais")
        << Corpo(Saida(20, "C1", {"000|5102|18,00|100,00|100,00|18,00"})
                 + QStringList{"|C100|1|0||55|03|001|21|||||||||||||||||||||",
                               "|C100|1|0||55|04|001|22|||||||||||||||||||||",
                               "|C100|1|0||55|05|001|23|||||||||||||||||||||",
                               "|C100|0|0||55|02|001|24|||||||||||||||||||||"})
        << quatro
        << QStringList{"Saidas|55 001 21 SP Cancelado", "Saidas|55 001 22 SP Denegado",
                       "Saidas|55 001 23 SP Numeração inutilizada", "Entradas|55 001 24 SP Cancelado",
                       "Saidas|5102 100,00 100,00 18,00 0,00 0,00", "Saidas|Total do período 100,00 100,00 18,00 0,00 0,00",
                       "Saidas|!0,00 0,00 0,00 0,00 0,00", "Entradas|!0,00 0,00 0,00 0,00 0,00",
                       "Entradas|Sem movimento", "Apuracao|!0,00 0,00 0,00 0,00 0,00"};

    QTest::newRow("inventário com acentos")
        << Corpo({"|H005|31122023|1234,50|01|", "|H010|1|UN|10,000|100,00|1000,00|0||||1000,00|",
                  "|H010|2|KG|1500,500|0,156|234,50|2|F1|||234,50|"})
        << (quatro + QStringList{"Inventario"})
        << QStringList{"Inventario|Inventário em 31/12/2023, no final do período",
                       "Inventario|12345678 1 PRODUTO 10,000 UNIDADE 100,000 1.000,00",
                       "Inventario|17019900 2 AÇÚCAR CRISTAL ESPECIAL 1.500,500 QUILOGRAMA 0,156 234,50 Propriedade de FORNECEDOR PAULISTA",
                       "Inventario|Total do inventário 2 itens 1.234,50",
                       "Inventario|!Valor do inventário informado no arquivo",
                       "Inventario|Termo de encerramento: este livro, Registro de Inventário nº 1, volume 1,"};

    QTest::newRow("inventário cujos itens não somam o H005")
        << Corpo({"|H005|31122023|1500,00|01|", "|H010|1|UN|10,000|100,00|1000,00|0||||1000,00|",
                  "|H010|2|KG|1500,500|0,156|234,50|2|F1|||234,50|"})
        << (quatro + QStringList{"Inventario"})
        << QStringList{"Inventario|Total do inventário 2 itens 1.234,50",
                       "Inventario|Valor do inventário informado no arquivo (H005): 1.500,00"};

    QTest::newRow("mês sem movimento") << Corpo({}, QStringLiteral("EMPRESA TESTE LTDA"), false) << quatro
                                       << QStringList{"Saidas|Sem movimento no período.",
                                                      "Entradas|Sem movimento no período.",
                                                      "Apuracao|Sem movimento",
                                                      "Apuracao|O arquivo não traz a apuração do ICMS (registro E110).",
                                                      "Saidas|Total do período 0,00 0,00 0,00 0,00 0,00"};

    QTest::newRow("nome de 100 caracteres no cabeçalho")
        << Corpo(Saida(1, "C1", {"000|5102|18,00|1234567,89|1234567,89|222222,22"}), nomeLongo) << quatro
        << QStringList{"Saidas|" + nomeLongo + " Folha 1 de 3",
                       "Apuracao|" + nomeLongo + " Folha 1 de 4",
                       "Saidas|CNPJ/CPF: 11.222.333/0001-81 Inscrição estadual: 110042490114 UF: SP Período: 01/01/2024 a "
                       "31/01/2024",
                       "Saidas|5102 1.234.567,89 1.234.567,89 222.222,22 0,00 0,00"};

    QTest::newRow("documento sem registro analítico: totais da própria linha")
        << Corpo({"|C100|1|0|C2|55|00|001|77||15012024|15012024|300,00|0|0,00|0,00|300,00|0|0,00|0,00|0,00|200,00|"
                  "24,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                  "|D100|0|1|F2|57|00|1||88||05012024|06012024|0||||90,00|0,00|1|90,00|90,00|10,80|0,00|||4106902|3550308|",
                  "|D190|000|2353|12,00|90,00|90,00|10,80|0,00||"})
        << quatro
        << QStringList{"Saidas|55 001 77 15/01/2024 CLIENTE CARIOCA SA 60.746.948/0001-12 RJ 300,00 200,00 0,00 24,00 0,00 100,00 "
                       "Sem registro",
                       "Entradas|06/01/2024 57 1 88 05/01/2024 FORNECEDOR PARANAENSE LTDA 33.000.167/0001-01 PR 90,00 2353 90,00 12,00 10,80 0,00 0,00"};
}

void TstLivros::livros()
{
    QFETCH(QStringList, corpo);
    QFETCH(QStringList, livros);
    QFETCH(QStringList, esperado);
    QTemporaryDir dir;
    const Livros l = Renderiza(dir, MontaArquivoSped(corpo));
    QVERIFY2(l.r.Ok(), qPrintable(l.r.erro));
    QVERIFY2(l.erro.isEmpty(), qPrintable(l.erro));
    livros.sort();
    QCOMPARE(l.texto.keys(), livros);
    QVERIFY(l.r.arquivos.first().endsWith(QStringLiteral(" - 11222333000181 - 2024-01 - Registro de Saidas.pdf")));
    for (const QString &e : esperado) {
        const QString livro = e.section(u'|', 0, 0);
        const QString linha = e.section(u'|', 1);
        if (linha.startsWith(u'!'))
            QVERIFY2(!ComecaLinha(l.texto.value(livro), linha.mid(1)),
                     qPrintable(QStringLiteral("%1: linha \"%2\" a mais em:\n%3").arg(livro, linha.mid(1), l.texto.value(livro))));
        else
            QVERIFY2(TemLinha(l.texto.value(livro), linha),
                     qPrintable(QStringLiteral("%1: sem a linha \"%2\" em:\n%3").arg(livro, linha, l.texto.value(livro))));
    }
    // Every book opens and closes with its terms, and has the company on every page.
    for (auto it = l.texto.cbegin(); it != l.texto.cend(); ++it) {
        QVERIFY2(it.value().contains(QStringLiteral("Termo de abertura: este livro, Registro de ")), qPrintable(it.key()));
        QVERIFY2(it.value().contains(QStringLiteral("Termo de encerramento: este livro, Registro de ")), qPrintable(it.key()));
        QCOMPARE(int(it.value().count(QStringLiteral("Período: 01/01/2024 a 31/01/2024"))), Paginas(it.value()));
        // Both terms give the book's pages: "1 folha, numerada 1" for a single one.
        const int folhas = Paginas(it.value());
        const QString contem = folhas == 1 ? QStringLiteral("contém 1 folha, numerada 1.")
                                           : QStringLiteral("contém %1 folhas numeradas de 1 a %1.").arg(folhas);
        QVERIFY2(it.value().simplified().count(contem) == 2, qPrintable(it.key() + u'\n' + it.value()));
    }
}

void TstLivros::folhas()
{
    // Hundreds of documents: the exit book spans pages, each with the header and "Folha N de M".
    QStringList docs;
    for (int n = 1; n <= 400; ++n)
        docs << Saida(n, "C1", {QStringLiteral("000|5102|18,00|%1,00|%1,00|%2,00").arg(n * 10).arg(n * 18 / 10)});
    QTemporaryDir dir;
    const Livros l = Renderiza(dir, MontaArquivoSped(Corpo(docs)));
    QVERIFY2(l.r.Ok(), qPrintable(l.r.erro));
    const QString saidas = l.texto.value(QStringLiteral("Saidas"));
    const QStringList paginas = saidas.split(u'\f', Qt::SkipEmptyParts);
    const int total = int(paginas.size());
    QVERIFY2(total >= 5, qPrintable(QString::number(total)));
    for (int i = 0; i < total; ++i) {
        const QString &p = paginas.at(i);
        QVERIFY2(TemLinha(p, QStringLiteral("EMPRESA TESTE LTDA Folha %1 de %2").arg(i + 1).arg(total)), qPrintable(p));
        QVERIFY(p.contains(QStringLiteral("CNPJ/CPF: 11.222.333/0001-81 Inscrição estadual: 110042490114")));
        QVERIFY(p.contains(QStringLiteral("Registro de Saídas")));
    }
    // Document lines under their column titles on every page but the totals'.
    QVERIFY(TemLinha(paginas.at(2), QStringLiteral("Valor CFOP")));
    QVERIFY(TemLinha(saidas, QStringLiteral("55 001 400 15/01/2024 CLIENTE 529.982.247-25 SP 4.000,00 5102 4.000,00 18,00 720,00")));
    // Sum of n*10 for n = 1..400 = 802.000,00; ICMS: sum of floor(n*1.8).
    qint64 icms = 0;
    for (int n = 1; n <= 400; ++n)
        icms += n * 18 / 10;
    QString milhares = QString::number(icms);
    milhares.insert(milhares.size() - 3, u'.');
    QVERIFY2(TemLinha(saidas, QStringLiteral("Total do período 802.000,00 802.000,00 %1,00 0,00 0,00").arg(milhares)),
             qPrintable(paginas.last()));
    QVERIFY(saidas.contains(QStringLiteral("contém %1 folhas numeradas de 1 a %1.").arg(total)));
}

void TstLivros::recusa_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj\n") << "O arquivo não é um arquivo da EFD ICMS/IPI: é um PDF";
    QTest::newRow("EFD Contribuições")
        << QByteArray("|0000|006|0|||01012024|31012024|EMPRESA|11222333000181|SP|3550308||00|2|\r\n|9999|2|\r\n")
        << "O arquivo não é um arquivo da EFD ICMS/IPI: o registro 0000 é de outro arquivo do SPED";
    QTest::newRow("texto qualquer") << QByteArray("nota fiscal\r\n") << "a primeira linha não é o registro 0000";
    QTest::newRow("vazio") << QByteArray() << "O arquivo está vazio: não é um arquivo da EFD ICMS/IPI";
}

void TstLivros::recusa()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, mensagem);
    QTemporaryDir dir;
    const Livros l = Renderiza(dir, conteudo);
    QVERIFY(!l.r.Ok());
    QVERIFY(l.r.arquivoRecusado);
    QVERIFY2(l.r.erro.contains(mensagem), qPrintable(l.r.erro));
    QVERIFY(l.r.arquivos.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("livros"))));
}

void TstLivros::nomesDosLivros_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("company, CNPJ and month")
        << "LOJA TESTE LTDA" << "11222333000181" << QDate(2026, 1, 1)
        << "LOJA TESTE LTDA - 11222333000181 - 2026-01 - Registro de Saidas.pdf";
    QTest::newRow("accents and blanks")
        << QString::fromUtf8("  Comércio  de Peças São João ") << "11222333000181" << QDate(2024, 12, 16)
        << "Comercio de Pecas Sao Joao - 11222333000181 - 2024-12 - Registro de Saidas.pdf";
    QTest::newRow("characters a file name cannot hold")
        << "A/B: C*D?" << "11222333000181" << QDate(2024, 2, 1)
        << "A_B_ C_D_ - 11222333000181 - 2024-02 - Registro de Saidas.pdf";
    QTest::newRow("a long name cut at 40")
        << QString(60, u'X') << "11222333000181" << QDate(2024, 2, 1)
        << QString(40, u'X') + " - 11222333000181 - 2024-02 - Registro de Saidas.pdf";
    QTest::newRow("a name that would leave the folder")
        << "../.." << "12ABC34501DE35" << QDate(2026, 7, 1) << "_.._.. - 12ABC34501DE35 - 2026-07 - Registro de Saidas.pdf";
    QTest::newRow("taxpayer by CPF, no name")
        << "" << "52998224725" << QDate(2024, 3, 1) << "52998224725 - 2024-03 - Registro de Saidas.pdf";
    QTest::newRow("no period") << "LOJA" << "" << QDate() << "LOJA - 0000-00 - Registro de Saidas.pdf";
}

void TstLivros::nomesDosLivros()
{
    QFETCH(QString, nome);
    QFETCH(QString, documento);
    QFETCH(QDate, inicio);
    QFETCH(QString, arquivo);
    QCOMPARE(LivrosFiscais::NomeArquivo(nome, documento, inicio, "Registro de Saidas"), arquivo);
}

// Two companies' books of the same month in one folder: neither replaces the
// other's.
void TstLivros::livrosDeDuasEmpresasNaMesmaPasta()
{
    QTemporaryDir dir;
    QStringList todos;
    for (const char *empresa : {"LOJA UM LTDA", "LOJA DOIS LTDA"}) {
        QStringList corpo = Corpo(Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"}), empresa);
        if (QByteArrayView(empresa) == "LOJA DOIS LTDA")
            corpo.first().replace("11222333000181", "60746948000112");
        QFile f(dir.filePath(QStringLiteral("%1.txt").arg(empresa)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(MontaArquivoSped(corpo));
        f.close();
        const TResultadoLivros r = LivrosFiscais::Gera(f.fileName(), dir.filePath("livros"));
        QVERIFY2(r.Ok(), qPrintable(r.erro));
        todos += r.arquivos;
    }
    QCOMPARE(todos.size(), 6);
    QStringList nomes;
    for (const QString &a : todos)
        nomes << QFileInfo(a).fileName();
    nomes.sort();
    QCOMPARE(QDir(dir.filePath("livros")).entryList({"*.pdf"}, QDir::Files, QDir::Name), nomes);
    QVERIFY(nomes.contains("LOJA UM LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf"));
    QVERIFY(nomes.contains("LOJA DOIS LTDA - 60746948000112 - 2024-01 - Registro de Saidas.pdf"));
}

SPED_TEST_MAIN_APP(TstLivros, QGuiApplication)
#include "tst_livros.moc"
