#include "ListaOcorrencias.h"
#include "ArquivoSped.h"
#include "validation/TComparacaoPeriodos.h"
#include "validation/TValidadorSped.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The file of the month before: the taxpayer, the period and the balances
// carried from one to the other, and where a run finds that file.
class TstPeriodos : public QObject
{
    Q_OBJECT

private slots:
    void comparacao_data();
    void comparacao();
    void anteriorIlegivel_data();
    void anteriorIlegivel();
    void procuraAnterior_data();
    void procuraAnterior();
    void mesesAssinados();
};

namespace {

const QString kCnpj = QStringLiteral("11222333000181");

QString E210(const QString &anterior, const QString &transportar)
{
    return QStringLiteral("|E210|1|%1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|%2|0,00|").arg(anterior, transportar);
}

// A previous month as any program may write it: 0000, block E (E110 with
// `transportar` carried on; an E200 and E210 per "UF=valor" of `st`) and the end.
QByteArray Anterior(const QString &transportar, const QStringList &st = {}, const QString &cnpj = kCnpj,
                    const QString &inicio = "01122023", const QString &fim = "31122023")
{
    QStringList l{QStringLiteral("|0000|017|0|%1|%2|EMPRESA TESTE LTDA|%3||SP|110042490114|3550308|||A|1|")
                      .arg(inicio, fim, cnpj),
                  "|0001|0|", "|0990|2|", "|E001|0|", QStringLiteral("|E100|%1|%2|").arg(inicio, fim),
                  QStringLiteral("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|%1|0,00|").arg(transportar)};
    for (const QString &uf : st) {
        l << QStringLiteral("|E200|%1|%2|%3|").arg(uf.left(2), inicio, fim) << E210("0,00", uf.mid(3));
    }
    l << QStringLiteral("|E990|%1|").arg(l.size() - 2) << "|9001|0|" << "|9990|2|"
      << QStringLiteral("|9999|%1|").arg(l.size() + 3);
    return l.join("\r\n").toLatin1() + "\r\n";
}

// The valid month (January 2024) with `credorAnterior` as its E110
// VL_SLD_CREDOR_ANT (the assessment redone with it) and an E200 + E210 per
// "UF=valor" of `st`, the value being its VL_SLD_CRED_ANT_ST.
QByteArray Atual(const QString &credorAnterior, const QStringList &st = {})
{
    QStringList corpo = CorpoSpedValido();
    const qint64 ant = QString(credorAnterior).remove(u',').toLongLong();
    const QString devido = QStringLiteral("%1,%2").arg((3600 - ant) / 100).arg((3600 - ant) % 100, 2, 10, QLatin1Char('0'));
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        QString &l = corpo[i];
        if (l.startsWith("|E110|"))
            l = QStringLiteral("|E110|54,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|%1|%2|0,00|%2|0,00|0,00|").arg(credorAnterior, devido);
        else if (l.startsWith("|E116|")) {
            l.replace("|36,00|", "|" + devido + "|");
            for (const QString &uf : st) {
                corpo.insert(++i, QStringLiteral("|E200|%1|01012024|31012024|").arg(uf.left(2)));
                corpo.insert(++i, E210(uf.mid(3), uf.mid(3)));
            }
        }
    }
    return MontaArquivoSped(corpo);
}

// The number of the first line starting with `inicio`.
qint64 LinhaDe(const QByteArray &arquivo, const QByteArray &inicio)
{
    const QList<QByteArray> linhas = arquivo.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).startsWith(inicio))
            return i + 1;
    return 0;
}

QString Grava(const QTemporaryDir &dir, const QString &nome, const QByteArray &conteudo)
{
    QFile f(dir.filePath(nome));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.write(conteudo);
    return f.fileName();
}

// The current file validated with the previous one: the comparison's
// findings, and the validation's own findings (without the previous file
// the same file has none).
struct Comparado
{
    QList<TOcorrencia> periodos, resto;
    int erros = 0, advertencias = 0;
};
Comparado Compara(const QByteArray &atual, const QString &anterior)
{
    TOpcoesValidacao opcoes;
    opcoes.anterior = anterior;
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(atual, opcoes);
    Comparado c;
    for (const TOcorrencia &o : r.ocorrencias)
        (o.regra.startsWith(u"PER-") ? c.periodos : c.resto).append(o);
    c.erros = r.qtdErros;
    c.advertencias = r.qtdAdvertencias;
    return c;
}

} // namespace

void TstPeriodos::comparacao_data()
{
    // The current month and the previous file; with `regra`, the only
    // finding of the comparison, an error at `registro` `campo` of the
    // current file's line `linha` (a line prefix), with the value expected.
    QTest::addColumn<QByteArray>("atual");
    QTest::addColumn<QByteArray>("anterior");
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QByteArray>("linha");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("no balance") << Atual("0,00") << Anterior("0,00") << "" << QByteArray() << "" << "" << "";
    QTest::newRow("balance carried on") << Atual("10,00") << Anterior("10,00") << "" << QByteArray() << "" << "" << "";
    QTest::newRow("balance not carried on") << Atual("0,00") << Anterior("25,50") << "PER-03" << QByteArray("|E110|")
                                            << "VL_SLD_CREDOR_ANT" << "0,00" << "25,50";
    QTest::newRow("balance one cent off") << Atual("10,00") << Anterior("10,01") << "PER-03" << QByteArray("|E110|")
                                          << "VL_SLD_CREDOR_ANT" << "10,00" << "10,01";
    QTest::newRow("signed previous file") << Atual("10,00") << Anterior("10,00") + "SBRCAAEPDR0\x82\r\n|E110|9|\r\n"
                                          << "" << QByteArray() << "" << "" << "";
    // Another taxpayer or a period that does not follow: one error, no balance compared.
    QTest::newRow("another CNPJ") << Atual("0,00") << Anterior("25,50", {"SP=1,00"}, "11444777000161") << "PER-01"
                                  << QByteArray("|0000|") << "CNPJ" << kCnpj << "11444777000161";
    QTest::newRow("a month in between") << Atual("0,00") << Anterior("25,50", {}, kCnpj, "01112023", "30112023")
                                        << "PER-02" << QByteArray("|0000|") << "DT_INI" << "01012024" << "01122023";
    QTest::newRow("previous month cut short") << Atual("0,00") << Anterior("0,00", {}, kCnpj, "01122023", "15122023")
                                              << "PER-02" << QByteArray("|0000|") << "DT_INI" << "01012024"
                                              << "16122023";
    // ICMS-ST, state by state.
    QTest::newRow("ST balances carried on") << Atual("0,00", {"RJ=3,00", "SP=5,00"}) << Anterior("0,00", {"SP=5,00", "RJ=3,00"})
                                            << "" << QByteArray() << "" << "" << "";
    QTest::newRow("ST balance of one state") << Atual("0,00", {"RJ=0,00", "SP=5,00"})
                                             << Anterior("0,00", {"SP=5,00", "RJ=3,00"}) << "PER-04"
                                             << QByteArray("|E210|1|0,00|") << "VL_SLD_CRED_ANT_ST" << "0,00" << "3,00";
    QTest::newRow("state with a balance missing") << Atual("0,00", {"SP=5,00"}) << Anterior("0,00", {"SP=5,00", "RJ=3,00"})
                                                  << "PER-04" << QByteArray("|E001|") << "UF" << "" << "RJ";
    QTest::newRow("state without a balance missing") << Atual("0,00") << Anterior("0,00", {"RJ=0,00"}) << ""
                                                     << QByteArray() << "" << "" << "";
    QTest::newRow("new state with a balance") << Atual("0,00", {"SP=2,00"}) << Anterior("0,00") << "PER-04"
                                              << QByteArray("|E210|") << "VL_SLD_CRED_ANT_ST" << "2,00" << "0,00";
}

void TstPeriodos::comparacao()
{
    QFETCH(QByteArray, atual);
    QFETCH(QByteArray, anterior);
    QFETCH(QString, regra);
    QFETCH(QByteArray, linha);
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    QTemporaryDir dir;
    QVERIFY2(TValidadorSped::ValidaConteudo(atual).ocorrencias.isEmpty(), "the current month is not valid on its own");
    const Comparado c = Compara(atual, Grava(dir, "ANTERIOR.TXT", anterior));
    QVERIFY2(c.resto.isEmpty(), qPrintable(Lista(c.resto)));
    const QList<TOcorrencia> &r = c.periodos;
    QCOMPARE(c.erros, int(r.size()));
    if (regra.isEmpty()) {
        QVERIFY2(r.isEmpty(), qPrintable(Lista(r)));
        return;
    }
    QVERIFY2(r.size() == 1, qPrintable(Lista(r)));
    const TOcorrencia &o = r.constFirst();
    QCOMPARE(o.regra, regra);
    QVERIFY(o.Erro());
    QCOMPARE(o.linha, LinhaDe(atual, linha));
    QCOMPARE(o.campo, campo);
    QCOMPARE(o.valor, valor);
    QCOMPARE(o.esperado, esperado);
    QVERIFY2(o.mensagem.contains("ANTERIOR.TXT"), qPrintable(o.mensagem));
    if (regra == u"PER-03")
        QVERIFY2(o.mensagem.contains("Santa Catarina (desde outubro de 2025)")
                     && o.mensagem.contains(QString::fromUtf8("Piauí (desde março de 2025)")),
                 qPrintable(o.mensagem));
    if (regra == u"PER-01" || regra == u"PER-02")
        QVERIFY2(o.mensagem.contains(QString::fromUtf8("os saldos transportados não foram comparados")), qPrintable(o.mensagem));
}

void TstPeriodos::anteriorIlegivel_data()
{
    // A previous file that cannot serve: one warning naming why, the rest of the validation intact.
    QTest::addColumn<QByteArray>("conteudo"); // empty name below: the file is not written
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("missing") << QByteArray() << false << QString::fromUtf8("arquivo ou pasta não encontrado");
    QTest::newRow("empty") << QByteArray() << true << QString::fromUtf8("vazio");
    QTest::newRow("PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << true << "PDF";
    QTest::newRow("EFD Contribuições")
        << QByteArray("|0000|006|0|||01122023|31122023|EMPRESA|11222333000181|SP|3550308||00|9|\r\n") << true
        << QString::fromUtf8("EFD Contribuições");
}

void TstPeriodos::anteriorIlegivel()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(bool, existe);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    const QString caminho = existe ? Grava(dir, "ANTERIOR.TXT", conteudo) : dir.filePath("ANTERIOR.TXT");
    const Comparado c = Compara(Atual("0,00"), caminho);
    QVERIFY2(c.resto.isEmpty(), qPrintable(Lista(c.resto)));
    const QList<TOcorrencia> &r = c.periodos;
    QVERIFY2(r.size() == 1 && c.advertencias == 1 && c.erros == 0, qPrintable(Lista(r)));
    QCOMPARE(r.constFirst().regra, QStringLiteral("PER-05"));
    QVERIFY(!r.constFirst().Erro());
    QVERIFY2(r.constFirst().mensagem.contains(motivo), qPrintable(r.constFirst().mensagem));
    QVERIFY2(r.constFirst().mensagem.contains("ANTERIOR.TXT"), qPrintable(r.constFirst().mensagem));
}

void TstPeriodos::procuraAnterior_data()
{
    // The folder of SPED.TXT (January 2024, kCnpj): its other files as
    // "NAME=CNPJ DT_INI DT_FIN" (in the order written, a second apart), and
    // the one the search gives.
    QTest::addColumn<QStringList>("outros");
    QTest::addColumn<QString>("escolhido");
    const QString dez = kCnpj + " 01122023 31122023";
    QTest::newRow("previous run's SPED_.TXT") << QStringList{"SPED_.TXT=" + dez} << "SPED_.TXT";
    QTest::newRow("alone") << QStringList{} << "";
    QTest::newRow("another company") << QStringList{"SPED_.TXT=11444777000161 01122023 31122023"} << "";
    QTest::newRow("the same month") << QStringList{"SPED_.TXT=" + kCnpj + " 01012024 31012024"} << "";
    QTest::newRow("two months before") << QStringList{"nov.txt=" + kCnpj + " 01112023 30112023"} << "";
    QTest::newRow("not a text file") << QStringList{"dez.pdf=" + dez} << "";
    QTest::newRow("among others") << QStringList{"a.txt=11444777000161 01122023 31122023",
                                                 "b.txt=" + kCnpj + " 01112023 30112023", "c.TXT=" + dez,
                                                 "d.txt=%PDF"}
                                  << "c.TXT";
    QTest::newRow("the whole month before a part of it")
        << QStringList{"inteiro.txt=" + dez, "metade.txt=" + kCnpj + " 01122023 15122023"} << "inteiro.txt";
    QTest::newRow("the newest of two") << QStringList{"SPED_.TXT=" + dez, "dezembro.txt=" + dez} << "dezembro.txt";
}

void TstPeriodos::procuraAnterior()
{
    QFETCH(QStringList, outros);
    QFETCH(QString, escolhido);
    QTemporaryDir dir;
    const QString atual = Grava(dir, "SPED.TXT", Atual("0,00"));
    QDateTime quando = QDateTime::currentDateTime().addDays(-1);
    for (const QString &o : outros) {
        const QString nome = o.section(u'=', 0, 0);
        const QStringList partes = o.section(u'=', 1).split(u' ');
        const QByteArray conteudo = partes.size() < 3 ? partes.first().toLatin1()
                                                      : Anterior("0,00", {}, partes.at(0), partes.at(1), partes.at(2));
        QFile f(Grava(dir, nome, conteudo));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(quando = quando.addSecs(1), QFileDevice::FileModificationTime));
    }
    const QString achado = TComparacaoPeriodos::ProcuraAnterior(atual);
    QCOMPARE(achado.isEmpty() ? QString() : QFileInfo(achado).fileName(), escolhido);
    if (!escolhido.isEmpty())
        QCOMPARE(QFileInfo(achado).absoluteFilePath(), QDir(dir.path()).absoluteFilePath(escolhido));
}

void TstPeriodos::mesesAssinados()
{
    // Consecutive months of one company that the official validator signed
    // (SPED_ASSINADOS, when it has them): the balances carried agree, and a
    // month apart is refused.
    const QDir pasta(qEnvironmentVariable("SPED_ASSINADOS", QStringLiteral(SPED_ASSINADOS_DIR)));
    const QString janeiro = pasta.filePath("chapzin_005_201201.txt"), fevereiro = pasta.filePath("chapzin_005_201202.txt"),
                  marco = pasta.filePath("chapzin_005_201203.txt");
    if (!QFileInfo::exists(janeiro) || !QFileInfo::exists(fevereiro) || !QFileInfo::exists(marco))
        QSKIP("no signed consecutive months in the folder (SPED_ASSINADOS)");
    const auto periodos = [](const QString &arquivo, const QString &anterior) {
        TOpcoesValidacao opcoes;
        opcoes.anterior = anterior;
        QList<TOcorrencia> r;
        for (const TOcorrencia &o : TValidadorSped::ValidaArquivo(arquivo, opcoes).ocorrencias)
            if (o.regra.startsWith(u"PER-"))
                r << o;
        return r;
    };
    QVERIFY2(periodos(fevereiro, janeiro).isEmpty(), qPrintable(Lista(periodos(fevereiro, janeiro))));
    QVERIFY2(periodos(marco, fevereiro).isEmpty(), qPrintable(Lista(periodos(marco, fevereiro))));
    const QList<TOcorrencia> salto = periodos(marco, janeiro);
    QVERIFY2(salto.size() == 1 && salto.first().regra == u"PER-02", qPrintable(Lista(salto)));
    QCOMPARE(TComparacaoPeriodos::ProcuraAnterior(marco), fevereiro);
}

QTEST_GUILESS_MAIN(TstPeriodos)
#include "tst_periodos.moc"
