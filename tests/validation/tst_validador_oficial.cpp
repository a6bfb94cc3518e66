// The pre-validation against what the official validator (PVA) is known to
// accept: files it signed give no error, each case its signed files showed
// has its row, with the true fault beside it still refused.
#include "ListaOcorrencias.h"
#include "ArquivoSped.h"
#include "validation/TValidadorSped.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TstValidadorOficial : public QObject
{
    Q_OBJECT

private slots:
    void arquivosAssinados();
    void casosDoValidador_data();
    void casosDoValidador();
    void umaOcorrenciaPorCampo_data();
    void umaOcorrenciaPorCampo();
    void blocoESemApuracao_data();
    void blocoESemApuracao();
    void saldoAnteriorSemApuracao_data();
    void saldoAnteriorSemApuracao();
};

namespace {

QList<TOcorrencia> Da(const TResultadoValidacao &r, const QString &regra)
{
    QList<TOcorrencia> achadas;
    for (const TOcorrencia &o : r.ocorrencias)
        if (o.regra == regra)
            achadas << o;
    return achadas;
}

// A third party's NF-e in the valid month: supplier F1 (11444777000161)
// unless the key says otherwise.
QString ChaveTerceiro(const QString &aamm, const QString &cnpj, const QString &serie, const QString &numero)
{
    return ComDigito("35" + aamm + cnpj + "55" + serie + numero.rightJustified(9, u'0') + "1" + "12345678");
}

} // namespace

// Files the official validator signed (the signature after 9999 verified
// when they were gathered): the pre-validation finds no error in any of
// them. The files themselves are real taxpayers' returns and are not kept
// here; SPED_ASSINADOS names a folder that holds them (see
// assinados/ORIGEM.md and assinados/presentes).
void TstValidadorOficial::arquivosAssinados()
{
    const QString pasta = qEnvironmentVariable("SPED_ASSINADOS", QStringLiteral(SPED_ASSINADOS_DIR));
    const QFileInfoList arquivos = QDir(pasta).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (arquivos.isEmpty())
        QSKIP(qPrintable(QStringLiteral("Nenhum arquivo assinado em %1").arg(pasta)));
    for (const QFileInfo &f : arquivos) {
        const TResultadoValidacao r = TValidadorSped::ValidaArquivo(f.filePath());
        QVERIFY2(r.lido, qPrintable(f.fileName() + u' ' + r.falha));
        QVERIFY2(r.qtdErros == 0, qPrintable(f.fileName() + u'\n' + Lista(r).left(3000)));
    }
}

void TstValidadorOficial::casosDoValidador_data()
{
    // The valid month moved to `mes` in layout `versao`, with `trocas`
    // (pairs: a text, then what it becomes). `regra` at `campo` is the one
    // finding, a warning ("ADVE") or an error ("ERRO"), or "NAO": that
    // rule says nothing and nothing is refused; no `regra`: no finding at all.
    QTest::addColumn<QString>("mes");
    QTest::addColumn<int>("versao");
    QTest::addColumn<QStringList>("trocas");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("gravidade");

    // NF-e series of one or two positions: signed in 2024 files ("7").
    const QString venda = "|C100|1|0|C1|55|00|001|456|";
    QTest::newRow("series of one position") << "012024" << 18 << QStringList{venda, "|C100|1|0|C1|55|00|1|456|"}
                                            << "DOC-06" << "SER" << "ADVE";
    QTest::newRow("series of two positions") << "012024" << 18 << QStringList{venda, "|C100|1|0|C1|55|00|01|456|"}
                                             << "DOC-06" << "SER" << "ADVE";
    QTest::newRow("series that is not the key's") << "012024" << 18 << QStringList{venda, "|C100|1|0|C1|55|00|2|456|"}
                                                  << "DOC-09" << "CHV_NFE" << "ERRO";

    // NF-e avulsa: the tax authority's CNPJ in the key (signed, 2020).
    const QString compra = "|C100|0|1|F1|55|00|001|123|35240111444777000161550010000001231123456780|";
    const QString sefaz = "46377222000129";
    QTest::newRow("NF-e avulsa, series 890")
        << "012024" << 18
        << QStringList{compra, "|C100|0|1|F1|55|00|890|123|" + ChaveTerceiro("2401", sefaz, "890", "123") + u'|'}
        << "" << "" << "";
    QTest::newRow("NF-e avulsa, series 899")
        << "012024" << 18
        << QStringList{compra, "|C100|0|1|F1|55|00|899|123|" + ChaveTerceiro("2401", sefaz, "899", "123") + u'|'}
        << "" << "" << "";
    QTest::newRow("another issuer's CNPJ, series 889")
        << "012024" << 18
        << QStringList{compra, "|C100|0|1|F1|55|00|889|123|" + ChaveTerceiro("2401", sefaz, "889", "123") + u'|'}
        << "DOC-10" << "CHV_NFE" << "ERRO";

    // An IE written without its leading zeros (PE, signed 2024).
    const QString fornecedor = "|0150|F1|FORNECEDOR LTDA|01058|11444777000161|||3550308||";
    QTest::newRow("IE without its leading zero")
        << "012024" << 18 << QStringList{fornecedor, "|0150|F1|FORNECEDOR LTDA|01058|11444777000161||26047365|2611606||"}
        << "PUI-07" << "IE" << "ADVE";
    QTest::newRow("IE with its zero") << "012024" << 18
                                      << QStringList{fornecedor,
                                                     "|0150|F1|FORNECEDOR LTDA|01058|11444777000161||026047365|2611606||"}
                                      << "PUI-07" << "IE" << "NAO";
    QTest::newRow("IE wrong even with zeros")
        << "012024" << 18 << QStringList{fornecedor, "|0150|F1|FORNECEDOR LTDA|01058|11444777000161||26047366|2611606||"}
        << "PUI-07" << "IE" << "ERRO";

    // Units told apart without regard to case, accented letters too (2020).
    QTest::newRow("unit in another case, accented")
        << "012024" << 18
        << QStringList{"|0190|UN|UNIDADE|", "|0190|PÇ|PECA|", "|UN|00|12345678|", "|pç|00|12345678|",
                       "|1,00000|UN|100,00|", "|1,00000|pç|100,00|", "|1,000|0,000|UN|", "|1,000|0,000|Pç|"}
        << "" << "" << "";
    QTest::newRow("the same unit twice, cases apart")
        << "012024" << 18 << QStringList{"|0190|UN|UNIDADE|", "|0190|UN|UNIDADE|\n|0190|un|UNIDADE|"} << "PUI-09"
        << "UNID" << "ERRO";

    // A special regime's document (08) with only its identification (2012).
    const QString regimeEspecial =
        "\n|C100|1|0||55|08|001|457|" + ChaveTerceiro("2401", "11222333000181", "001", "457") + QString(21, u'|');
    QTest::newRow("special regime without participant and date")
        << "012024" << 18 << QStringList{"|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||",
                                         "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||" + regimeEspecial
                                             + "\n|C190|000|5102|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"}
        << "DOC-05" << "COD_PART" << "ADVE";

    // A complementary document without items, and with the other
    // direction's CFOP (signed, 2012).
    const QString itemCompra = "|C170|1|1||1,00000|UN|100,00|0,00|0|000|1102||100,00|18,00|18,00|0,00|0,00|0,00|0|||0,00|"
                               "0,00|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|0,00|0,000|0,0000|0,00||0,00|\n";
    QTest::newRow("complementary purchase without items")
        << "012024" << 18 << QStringList{"|0|1|F1|55|00|", "|0|1|F1|55|06|", itemCompra, ""} << "DOC-01" << ""
        << "ADVE";
    QTest::newRow("regular purchase without items") << "012024" << 18 << QStringList{itemCompra, ""} << "DOC-01" << ""
                                                    << "ERRO";
    const auto semValores = [](const QString &sit) {
        return "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||\n|C100|1|0|C1|55|" + sit + "|001|458|"
               + ChaveTerceiro("2401", "11222333000181", "001", "458") + "|15012024|15012024|0,00|0|0,00|0,00|0,00|0|"
               + "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
               + "|C190|090|1409|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||";
    };
    const QString vendaC190 = "|C190|000|5102|18,00|200,00|200,00|36,00|0,00|0,00|0,00|0,00||";
    QTest::newRow("complementary sale with an entry CFOP")
        << "012024" << 18 << QStringList{vendaC190, semValores("06")} << "SUM-08" << "CFOP" << "ADVE";
    QTest::newRow("regular sale with an entry CFOP") << "012024" << 18 << QStringList{vendaC190, semValores("00")}
                                                     << "SUM-08" << "CFOP" << "ERRO";

    // The phone as the guide wants it (DDD and digits): "47 3431570" was
    // signed in a 2020 file, in 0100.
    QTest::newRow("phone with a blank") << "012024" << 18 << QStringList{"|1133334444|", "|47 3431570|"} << "OPN-07"
                                        << "FONE" << "ADVE";
    QTest::newRow("accountant's phone with a blank")
        << "012024" << 18 << QStringList{"|1SP000000|||||||||contador", "|1SP000000|||||||47 3431570||contador"}
        << "OPN-09" << "FONE"
        << "ADVE";
    QTest::newRow("phone too long") << "012024" << 18 << QStringList{"|1133334444|", "|113333444455|"} << "AMT-07"
                                    << "FONE" << "ERRO";

    // Items that need no NCM, with 99999999 (signed, 2012).
    QTest::newRow("NCM 99999999 on an item of type 99")
        << "012024" << 18 << QStringList{"|UN|00|12345678|", "|UN|99|99999999|"} << "PUI-11" << "COD_NCM" << "ADVE";
    QTest::newRow("NCM 99999999 on goods for resale")
        << "012024" << 18 << QStringList{"|UN|00|12345678|", "|UN|00|99999999|"} << "PUI-11" << "COD_NCM" << "ERRO";

    // Rules by period. Third parties' keys from April 2012.
    const QString semChave = "|C100|0|1|F1|55|00|001|123||";
    const QStringList tiraChave{"\\|C100\\|0\\|1\\|F1\\|55\\|00\\|001\\|123\\|\\d{44}\\|", semChave};
    QTest::newRow("2012 March, third party's NF-e without key") << "032012" << 5 << tiraChave << "DOC-07" << "CHV_NFE"
                                                                 << "ADVE";
    QTest::newRow("2012 April, third party's NF-e without key") << "042012" << 5 << tiraChave << "DOC-07" << "CHV_NFE"
                                                                 << "ERRO";
    QTest::newRow("2012 March, own NF-e without key")
        << "032012" << 5 << QStringList{"\\|C100\\|1\\|0\\|C1\\|55\\|00\\|001\\|456\\|\\d{44}\\|", "|C100|1|0|C1|55|00|001|456||"}
        << "DOC-07" << "CHV_NFE" << "ERRO";

    // IPI assessment of a non-industrial establishment: signed in 2012.
    const QString ipi = "|E116|\\1|\\2|\n|E500|0|01\\2|31\\2|\n|E510|5102|50|0,00|0,00|0,00|\n"
                        "|E520|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
    const QStringList comIpi{"\\|E116\\|(.*)\\|(\\d{6})\\|$", ipi + "\n"};
    QTest::newRow("2012 E500 with IND_ATIV 1") << "072012" << 6 << comIpi << "OPN-06" << "IND_ATIV" << "ADVE";
    QTest::newRow("2013 E500 with IND_ATIV 1") << "012013" << 7 << comIpi << "OPN-06" << "IND_ATIV" << "ERRO";

    // An industrial establishment: E500 always, 0002 from layout 014 (2020).
    const QStringList industria{"|A|1|", "|A|0|", "\\|E116\\|(.*)\\|(\\d{6})\\|$", ipi + "\n"};
    QTest::newRow("2019 industry without 0002") << "012019" << 13 << industria << "" << "" << "";
    QTest::newRow("2020 industry without 0002") << "012020" << 14 << industria << "OPN-06" << "IND_ATIV" << "ERRO";

    // February asks for the inventory of 31/12 with motive 01 only in the
    // layouts whose H005 has MOT_INV.
    QTest::newRow("2012 February, layout without MOT_INV")
        << "022012" << 5
        << QStringList{"\\b31022012\\b", "29022012", "\\|E116\\|(.*)$", "|E116|\\1\n|H005|31122011|0,00|"} << ""
        << "" << "";
    QTest::newRow("2013 February, inventory of another motive")
        << "022013" << 7
        << QStringList{"\\b31022013\\b", "28022013", "\\|E116\\|(.*)$", "|E116|\\1\n|H005|31122012|0,00|02|"}
        << "H-02" << "DT_INV" << "ADVE";

    // H005 has MOT_INV from July 2012 on.
    QTest::newRow("2012 March, inventory without motive")
        << "032012" << 5 << QStringList{"\\|E116\\|(.*)$", "|E116|\\1\n|H005|31122011|0,00|"} << "" << "" << "";
    QTest::newRow("2012 July, inventory without motive")
        << "072012" << 6 << QStringList{"\\|E116\\|(.*)$", "|E116|\\1\n|H005|31122011|0,00|"} << "FS-01" << ""
        << "ERRO";
}

void TstValidadorOficial::casosDoValidador()
{
    QFETCH(QString, mes);
    QFETCH(int, versao);
    QFETCH(QStringList, trocas);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QFETCH(QString, gravidade);

    QStringList linhas = CorpoEm(mes, versao).split(u'\n');
    if (versao < 6) // 1010 is of the layouts from July 2012 on
        linhas.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("|1010|")); });
    QString texto = linhas.join(u'\n');
    for (qsizetype i = 0; i + 1 < trocas.size(); i += 2) {
        const QString &de = trocas.at(i);
        if (de.contains(u'\\')) {
            const QRegularExpression re(de, QRegularExpression::MultilineOption);
            QVERIFY2(re.match(texto).hasMatch(), qPrintable(de));
            texto.replace(re, trocas.at(i + 1));
        } else {
            QVERIFY2(texto.contains(de), qPrintable(de));
            texto.replace(texto.indexOf(de), de.size(), trocas.at(i + 1));
        }
    }
    QStringList corpo = texto.split(u'\n');
    corpo.removeAll(QString());
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(MontaArquivoSped(corpo, BlocosDaVersao(versao)));
    QVERIFY2(r.lido, qPrintable(r.falha));
    if (regra.isEmpty()) {
        QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
        return;
    }
    if (gravidade == u"NAO") {
        QVERIFY2(Da(r, regra).isEmpty() && r.qtdErros == 0, qPrintable(Lista(r)));
        return;
    }
    const QList<TOcorrencia> achadas = Da(r, regra);
    QVERIFY2(!achadas.isEmpty(), qPrintable(Lista(r)));
    for (const TOcorrencia &o : achadas) {
        QVERIFY2(o.Erro() == (gravidade == u"ERRO"), qPrintable(Lista(r)));
        if (!campo.isEmpty())
            QVERIFY2(o.campo == campo, qPrintable(Lista(r)));
    }
    // A warning is the file's only kind of finding here: nothing else is
    // refused because of the case.
    if (gravidade == u"ADVE")
        QVERIFY2(r.qtdErros == 0, qPrintable(Lista(r)));
}

void TstValidadorOficial::umaOcorrenciaPorCampo_data()
{
    // One field's fault on a line gives one finding (`regra` at `campo`),
    // while other fields' faults on the same line keep theirs
    // (`tambem`, empty for none).
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("para");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QStringList>("tambem");
    const QString compra = "|10012024|11012024|100,00|";
    QTest::newRow("document date empty") << compra << "||11012024|100,00|" << "FS-10" << "DT_DOC" << QStringList{};
    QTest::newRow("document date that does not exist")
        << compra << "|32012024|11012024|100,00|" << "AMT-06" << "DT_DOC" << QStringList{};
    QTest::newRow("participant empty on a purchase") << "|C100|0|1|F1|55|" << "|C100|0|1||55|" << "DOC-05" << "COD_PART"
                                                     << QStringList{};
    // The key's other faults are facts of their own: check digit and issuer.
    const QString chave = "35240111444777000161550010000001231123456780";
    QTest::newRow("key with a wrong digit and another issuer")
        << chave << "35240111444777000170550010000001231123456780" << "DOC-08" << "CHV_NFE" << QStringList{"DOC-10"};
}

void TstValidadorOficial::umaOcorrenciaPorCampo()
{
    QFETCH(QString, de);
    QFETCH(QString, para);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QFETCH(QStringList, tambem);
    QString texto = CorpoSpedValido().join(u'\n');
    QVERIFY2(texto.contains(de), qPrintable(de));
    texto.replace(texto.indexOf(de), de.size(), para);
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(MontaArquivoSped(texto.split(u'\n')));
    const TOcorrencia *primeira = nullptr;
    int noCampo = 0;
    for (const TOcorrencia &o : r.ocorrencias)
        if (o.registro == u"C100" && o.campo == campo) {
            ++noCampo;
            if (!primeira)
                primeira = &o;
        }
    QVERIFY2(primeira && primeira->regra == regra, qPrintable(Lista(r)));
    if (tambem.isEmpty())
        QVERIFY2(noCampo == 1, qPrintable(Lista(r)));
    for (const QString &outra : tambem)
        QVERIFY2(!Da(r, outra).isEmpty(), qPrintable(Lista(r)));
}

void TstValidadorOficial::blocoESemApuracao_data()
{
    // This system's own file written without "Apurar o ICMS" carries block E
    // at zero for the accountant to complete: one warning says so. Any other
    // file keeps the errors.
    QTest::addColumn<bool>("semApuracao");
    QTest::addColumn<QString>("e110");
    QTest::addColumn<QStringList>("erros");
    QTest::addColumn<int>("advertencias");
    const QString zerado = "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
    QTest::newRow("own file, not assessed") << true << zerado << QStringList{} << 1;
    QTest::newRow("any file, zero block E") << false << zerado << QStringList{"E-03", "E-04"} << 0;
    QTest::newRow("own file, block E filled wrong")
        << true << "|E110|50,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|32,00|0,00|32,00|0,00|0,00|"
        << QStringList{"E-03", "E-08"} << 0;
}

void TstValidadorOficial::blocoESemApuracao()
{
    QFETCH(bool, semApuracao);
    QFETCH(QString, e110);
    QFETCH(QStringList, erros);
    QFETCH(int, advertencias);
    // Without the assessment there is nothing to pay: no E116.
    QStringList corpo = CorpoSpedValido();
    for (QString &l : corpo)
        if (l.startsWith(QStringLiteral("|E110|")))
            l = e110;
    if (e110.startsWith(QStringLiteral("|E110|0,00|")))
        corpo.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("|E116|")); });
    TOpcoesValidacao opcoes;
    opcoes.semApuracao = semApuracao;
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(MontaArquivoSped(corpo), opcoes);
    QStringList regras;
    for (const TOcorrencia &o : r.ocorrencias)
        if (o.Erro() && !regras.contains(o.regra))
            regras << o.regra;
    QCOMPARE(regras, erros);
    QCOMPARE(r.qtdAdvertencias, advertencias);
    if (advertencias) {
        const TOcorrencia &o = r.ocorrencias.constFirst();
        QCOMPARE(o.regra, QStringLiteral("E-03"));
        QVERIFY2(o.mensagem.contains(QStringLiteral("Apurar o ICMS")), qPrintable(o.mensagem));
        QCOMPARE(o.esperado, QStringLiteral("54,00"));
    }
}

void TstValidadorOficial::saldoAnteriorSemApuracao_data()
{
    // December carried 25,50 on. January's own file written without the
    // assessment leaves block E at zero for the accountant: the balance to
    // carry on is a warning; in any other file, an error.
    QTest::addColumn<bool>("semApuracao");
    QTest::addColumn<bool>("erro");
    QTest::newRow("own file, not assessed") << true << false;
    QTest::newRow("any file") << false << true;
}

void TstValidadorOficial::saldoAnteriorSemApuracao()
{
    QFETCH(bool, semApuracao);
    QFETCH(bool, erro);
    QTemporaryDir dir;
    QString dezembro = CorpoEm("122023", 17);
    dezembro.replace("|36,00|0,00|36,00|0,00|0,00|", "|36,00|0,00|36,00|25,50|0,00|");
    QFile f(dir.filePath("DEZEMBRO.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(MontaArquivoSped(dezembro.split(u'\n'), BlocosDaVersao(17)));
    f.close();
    QStringList corpo = CorpoSpedValido();
    corpo.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("|E116|")); });
    for (QString &l : corpo)
        if (l.startsWith(QStringLiteral("|E110|")))
            l = "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
    TOpcoesValidacao opcoes;
    opcoes.semApuracao = semApuracao;
    opcoes.anterior = f.fileName();
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(MontaArquivoSped(corpo), opcoes);
    const QList<TOcorrencia> per03 = Da(r, "PER-03");
    QCOMPARE(per03.size(), 1);
    QCOMPARE(per03.first().Erro(), erro);
    QCOMPARE(per03.first().esperado, QStringLiteral("25,50"));
    QVERIFY2(Da(r, "PER-01").isEmpty() && Da(r, "PER-02").isEmpty() && Da(r, "PER-05").isEmpty(), qPrintable(Lista(r)));
}

QTEST_GUILESS_MAIN(TstValidadorOficial)
#include "tst_validador_oficial.moc"
