#include "ListaOcorrencias.h"
#include "validation/TValidadorSped.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The pre-validation on EFD ICMS/IPI files written by other programs (kept in
// terceiros/ with their origin): every register and field count those
// programs wrote is known to the layout of the file's own version, and a file
// brought to the official form has no finding at all.
class TstTerceiros : public QObject
{
    Q_OBJECT

private slots:
    void leiauteConhecido_data();
    void leiauteConhecido();
    void arquivoCorrigidoSemOcorrencias_data();
    void arquivoCorrigidoSemOcorrencias();
};

namespace {

QByteArray Le(const QString &nome)
{
    QFile f(QString::fromUtf8(SPED_TERCEIROS_DIR) + u'/' + nome);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(nome));
    return f.readAll();
}

} // namespace

void TstTerceiros::leiauteConhecido_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<int>("qtdCamposErradas"); // lines whose field count is really wrong
    QTest::newRow("T2Ti 2010") << "t2ti_003.txt" << "003" << 0;
    QTest::newRow("elvisgs complete, 010") << "elvisgs_010_completo.txt" << "010" << 0;
    QTest::newRow("elvisgs complete, 011") << "elvisgs_011_completo.txt" << "011" << 0;
    QTest::newRow("elvisgs profile C") << "elvisgs_010_perfil_c.txt" << "010" << 0;
    QTest::newRow("elvisgs empty") << "elvisgs_010_vazio.txt" << "010" << 0;
    // Written by hand with wrong counts: 0000 and 0100 one short, 0150 and
    // 0200 with 15 fields, C100 with 31 and C170 with 36.
    QTest::newRow("hand-written 017") << "sped_validator_017.txt" << "017" << 12;
    QTest::newRow("PHP 018") << "sped_efd_php_018.txt" << "018" << 0;
    QTest::newRow("Java 019") << "java_efd_icms_019.txt" << "019" << 0;
    QTest::newRow("PHP 020") << "sped_efd_php_020.txt" << "020" << 0;
}

void TstTerceiros::leiauteConhecido()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, versao);
    QFETCH(int, qtdCamposErradas);
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(Le(arquivo));
    QVERIFY2(r.lido, qPrintable(r.falha));
    QCOMPARE(r.versao, versao);
    int campos = 0;
    for (const TOcorrencia &o : r.ocorrencias) {
        QVERIFY2(!o.mensagem.contains(QStringLiteral("não existe no leiaute")), qPrintable(o.Texto()));
        QVERIFY2(!o.mensagem.contains(QStringLiteral("fora da ordem do leiaute")), qPrintable(o.Texto()));
        QVERIFY2(!o.mensagem.contains(QStringLiteral("fora da hierarquia")), qPrintable(o.Texto()));
        if (o.regra == u"FS-01" && o.mensagem.contains(QStringLiteral(" campos; o leiaute")))
            ++campos;
    }
    QVERIFY2(campos == qtdCamposErradas, qPrintable(Lista(r)));
}

void TstTerceiros::arquivoCorrigidoSemOcorrencias_data()
{
    // The files of a PHP generator of NF-e, NFCom and imports, with what
    // keeps them from the official form put right: CR LF line ends, NF-e
    // series of three digits, and an item nothing names taken out.
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("018") << "sped_efd_php_018.txt";
    QTest::newRow("020") << "sped_efd_php_020.txt";
}

void TstTerceiros::arquivoCorrigidoSemOcorrencias()
{
    QFETCH(QString, arquivo);
    QString texto = QString::fromLatin1(Le(arquivo));
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(u'\n');
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    QVERIFY(linhas.removeAll(linhas.filter(QStringLiteral("|0200|PROD2|")).value(0)) == 1);
    for (QString &l : linhas) {
        if (l.startsWith(QStringLiteral("|C100|")))
            l.replace(QRegularExpression(QStringLiteral("^(\\|C100\\|\\d\\|\\d\\|[^|]*\\|55\\|\\d\\d\\|)1\\|")),
                      QStringLiteral("\\1001|"));
        else if (l == u"|9900|0200|2|")
            l = QStringLiteral("|9900|0200|1|");
        else if (l.startsWith(QStringLiteral("|0990|")) || l.startsWith(QStringLiteral("|9999|"))) {
            const qsizetype fim = l.lastIndexOf(u'|', l.size() - 2);
            l = l.left(fim + 1) + QString::number(l.mid(fim + 1, l.size() - fim - 2).toInt() - 1) + u'|';
        }
    }
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
}

QTEST_GUILESS_MAIN(TstTerceiros)
#include "tst_terceiros.moc"
