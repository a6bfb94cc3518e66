#include "MainTeste.h"
#include "Arquivos.h"
#include "Bloco9.h"
#include "ErroSped.h"
#include "TArquivoSped.h"
#include "TEscritorSped.h"
#include "TdtmSPED.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TstArquivo : public QObject
{
    Q_OBJECT

private slots:
    void blocosVaziosEnquadrados();
    void bloco9ContaCadaLinha();
    void codificacaoEFimDeLinha();
    void campoComBarraOuQuebra();
    void anteriorViraSpedUnderscore();
    void falhaNaGravacaoPreservaAnteriores();
    void contadores();

private:
    // Writes the staging of dtm with layout version `versao` into `pasta`.
    static void Grava(TdtmSPED &dtm, const QString &pasta, const QString &versao);
};

void TstArquivo::Grava(TdtmSPED &dtm, const QString &pasta, const QString &versao)
{
    Q_UNUSED(versao); // the writer reads it from the staged 0000 row
    TArquivoSped arquivo(pasta);
    arquivo.Abre();
    TEscritorSped escritor(TContextoEscrita{}, dtm, arquivo);
    escritor.Escreve();
    arquivo.Conclui();
}

namespace {

void Abertura(TdtmSPED &dtm, const QString &versao)
{
    dtm.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}, {"COD_VER", versao}, {"COD_FIN", "0"},
                                             {"DT_INI", QDate(2024, 1, 1)}, {"DT_FIN", QDate(2024, 1, 31)},
                                             {"NOME", "EMPRESA"}, {"IND_PERFIL", "A"}, {"IND_ATIV", "1"}});
    dtm.Insere(QStringLiteral("REG_0005"), {{"ID", 1}, {"REG", "0005"}, {"FANTASIA", "LOJA"}});
}

} // namespace

void TstArquivo::blocosVaziosEnquadrados()
{
    QTemporaryDir dir;
    TdtmSPED dtm(dir.filePath("base"));
    Abertura(dtm, "018");
    Grava(dtm, dir.path(), "018");
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    const QStringList inicio{
        "|0000|018|0|01012024|31012024|EMPRESA||||||||A|1|",
        "|0001|0|",
        "|0005|LOJA|||||||||",
        "|0990|4|",
        "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|", "|E001|1|", "|E990|2|",
        "|G001|1|", "|G990|2|", "|H001|1|", "|H990|2|", "|K001|1|", "|K990|2|", "|1001|1|", "|1990|2|",
        "|9001|0|",
    };
    QCOMPARE(l.mid(0, inicio.size()), inicio);
    QCOMPARE(l.mid(inicio.size(), 3), (QStringList{"|9900|0000|1|", "|9900|0001|1|", "|9900|0005|1|"}));
    QVERIFY(l.contains("|9900|9900|24|"));
    QCOMPARE(l.at(l.size() - 2), QStringLiteral("|9990|27|"));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstArquivo::bloco9ContaCadaLinha()
{
    // Versions around the thresholds of block B and C180/C185.
    for (const QString versao : {"010", "012", "013", "014", "016"}) {
        QTemporaryDir dir;
        TdtmSPED dtm(dir.filePath("base"));
        Abertura(dtm, versao);
        dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", "CLIENTE"}});
        dtm.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        dtm.Insere("REG_C170", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C170"}});
        dtm.Insere("REG_C190", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "0"}});
        dtm.Insere("REG_C190", {{"ID", 2}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "60"}});
        dtm.Insere("REG_E100", {{"ID", 1}, {"REG", "E100"}});
        dtm.Insere("REG_E110", {{"ID", 1}, {"REG", "E110"}});
        dtm.Insere("REG_1010", {{"ID", 1}, {"REG", "1010"}});
        Grava(dtm, dir.path(), versao);
        const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
        QVERIFY2(ConfereBloco9(l).isEmpty(), qPrintable(versao + ": " + ConfereBloco9(l)));
        QCOMPARE(l.contains("|B001|1|"), versao.toInt() > 12);
    }
}

void TstArquivo::codificacaoEFimDeLinha()
{
    QTemporaryDir dir;
    TdtmSPED dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"NOME", QString::fromUtf8("Açaí º ª € Ω 😀")}});
    Grava(dtm, dir.path(), "017");
    const QByteArray b = BytesArquivo(dir.filePath("SPED.TXT"));
    QVERIFY(b.startsWith("|0000|")); // no byte-order mark
    QVERIFY(b.endsWith("|\r\n"));
    QCOMPARE(b.count("\r\n"), b.count('\n'));
    QCOMPARE(b.count("\r\n"), LinhasArquivo(dir.filePath("SPED.TXT")).size());
    QVERIFY2(b.contains(QByteArray("|A\xe7" "a\xed \xba \xaa \x80 ? ?|")), b.constData());
}

void TstArquivo::campoComBarraOuQuebra()
{
    QCOMPARE(TEscritorSped::Campo("CABO 1|2"), QStringLiteral("CABO 1/2"));
    QCOMPARE(TEscritorSped::Campo("LINHA\r\nDOIS\tTRES"), QStringLiteral("LINHA  DOIS TRES"));
    QCOMPARE(TEscritorSped::Campo("NORMAL"), QStringLiteral("NORMAL"));

    QTemporaryDir dir;
    TdtmSPED dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", "A|B\nC"}, {"COD_PAIS", "01058"}});
    Grava(dtm, dir.path(), "017");
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    QVERIFY(l.contains("|0150|C1|A/B C|01058||||||||||"));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstArquivo::anteriorViraSpedUnderscore()
{
    QTemporaryDir dir;
    QFile::remove(dir.filePath("SPED_.TXT"));
    {
        QFile f(dir.filePath("SPED_.TXT"));
        f.open(QIODevice::WriteOnly);
        f.write("muito antigo");
    }
    for (const char *nome : {"PRIMEIRA", "SEGUNDA"}) {
        TdtmSPED dtm(dir.filePath("base"));
        Abertura(dtm, "017");
        dtm.Insere("REG_0005", {{"ID", 2}, {"REG", "0005"}, {"FANTASIA", nome}});
        Grava(dtm, dir.path(), "017");
    }
    QVERIFY(BytesArquivo(dir.filePath("SPED.TXT")).contains("SEGUNDA"));
    QVERIFY(BytesArquivo(dir.filePath("SPED_.TXT")).contains("PRIMEIRA"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

void TstArquivo::falhaNaGravacaoPreservaAnteriores()
{
    QTemporaryDir dir;
    for (const auto &[nome, conteudo] : {std::pair{"SPED.TXT", "atual"}, std::pair{"SPED_.TXT", "anterior"}}) {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
    }
    TdtmSPED dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    for (int i = 1; i <= 20000; ++i) // enough lines to reach the disk before the failure
        dtm.Insere("REG_0150", {{"ID", i}, {"REG", "0150"}, {"NOME", "PARTICIPANTE COM UM NOME BEM COMPRIDO"}});
    QSqlQuery q(dtm.banco());
    QVERIFY(q.exec("DROP TABLE REG_C400")); // block C cannot be read
    QVERIFY_THROWS_EXCEPTION(ESpedErro, Grava(dtm, dir.path(), "017"));
    QCOMPARE(BytesArquivo(dir.filePath("SPED.TXT")), QByteArray("atual"));
    QCOMPARE(BytesArquivo(dir.filePath("SPED_.TXT")), QByteArray("anterior"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

void TstArquivo::contadores()
{
    QCOMPARE(TContadores::Quantidade(), 115);
    TContadores c;
    *c.Contador("C100") = 7;
    QCOMPARE(c.Qtd_Lin_C100, 7);
    QCOMPARE(c.Contador("9999"), &c.Qtd_Lin_9999);
    QCOMPARE(c.Contador("0"), &c.Qtd_Lin_0);
    QVERIFY(c.Contador("XXXX") == nullptr);
    c.Zera();
    QCOMPARE(c.Qtd_Lin_C100, 0);
}

SPED_TEST_MAIN_APP(TstArquivo, QCoreApplication)
#include "tst_arquivo.moc"
