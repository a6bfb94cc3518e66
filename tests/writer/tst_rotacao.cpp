#include "MainTeste.h"
#include "Arquivos.h"
#include "SistemaComFalha.h"
#include "common/ErroSped.h"
#include "writer/TArquivoSped.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// SPED.TXT put in place when the folder holds other companies' or other
// periods' files: the older SPED_.TXT the rotation would drop is kept under a
// name of its own unless a file of the same taxpayer and period stays; the
// rotation stays all-or-nothing.
class TstRotacao : public QObject
{
    Q_OBJECT

private slots:
    void rotacao_data();
    void rotacao();
    void nomeGuardado_data();
    void nomeGuardado();
    void falhaAoGuardarPreservaAnteriores_data();
    void falhaAoGuardarPreservaAnteriores();
    void guardaAntesDeSincronizar();
};

namespace {

const char *const kA = "11222333000181";
const char *const kB = "12345678000190";
const char *const kCpf = "52998224725";

// A small EFD file of a taxpayer ("A", "B" or "CPF") and period ("202401" a
// whole month, "20240101-20240115" some days); any other text is taken as
// the file's bytes. `marca` tells files of the same taxpayer apart.
QByteArray Efd(const QString &quem, const QByteArray &marca)
{
    const QStringList partes = quem.split(u' ');
    if (partes.size() != 2)
        return quem.toLatin1() + "\r\n";
    const QString periodo = partes.at(1);
    QDate inicio, fim;
    if (periodo.size() == 6) {
        inicio = QDate::fromString(periodo + "01", "yyyyMMdd");
        fim = inicio.addMonths(1).addDays(-1);
    } else {
        inicio = QDate::fromString(periodo.left(8), "yyyyMMdd");
        fim = QDate::fromString(periodo.mid(9), "yyyyMMdd");
    }
    const QByteArray cnpj = partes.at(0) == u"A" ? kA : partes.at(0) == u"B" ? kB : "";
    const QByteArray cpf = partes.at(0) == u"CPF" ? kCpf : "";
    return "|0000|017|0|" + inicio.toString("ddMMyyyy").toLatin1() + '|' + fim.toString("ddMMyyyy").toLatin1()
           + "|EMPRESA " + partes.at(0).toLatin1() + '|' + cnpj + '|' + cpf + "|MT|131234567|5103403|||A|1|\r\n|"
           + marca + "|\r\n";
}

void Grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes the lines of `bytes` as the run writes a new SPED.TXT into `pasta`.
QString Conclui(const QString &pasta, const QByteArray &bytes, TSistemaArquivos *sistema = nullptr)
{
    TArquivoSped arquivo(pasta, sistema);
    arquivo.Abre();
    QList<QByteArray> linhas = bytes.split('\n');
    for (QByteArray l : linhas) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (!l.isEmpty())
            arquivo.GravaLinha(QString::fromLatin1(l));
    }
    arquivo.Conclui();
    return arquivo.Guardado();
}

} // namespace

void TstRotacao::rotacao_data()
{
    QTest::addColumn<QString>("anterior"); // SPED_.TXT; empty: none
    QTest::addColumn<QString>("atual");    // SPED.TXT; empty: none
    QTest::addColumn<QString>("novo");
    QTest::addColumn<QStringList>("ocupados"); // names already taken beside them
    QTest::addColumn<QString>("guardado");     // where SPED_.TXT is kept; empty: dropped
    const QString a = QString::fromLatin1(kA);
    QTest::newRow("another company's file kept")
        << "A 202401" << "B 202401" << "B 202401" << QStringList{} << "SPED_" + a + "_202401.TXT";
    QTest::newRow("another company's file kept, only SPED_.TXT there")
        << "A 202401" << "" << "B 202401" << QStringList{} << "SPED_" + a + "_202401.TXT";
    QTest::newRow("the same company's previous period kept")
        << "A 202312" << "A 202401" << "A 202401" << QStringList{} << "SPED_" + a + "_202312.TXT";
    QTest::newRow("the same company, some days of the month: another period")
        << "A 20240101-20240115" << "A 202401" << "A 202401" << QStringList{} << "SPED_" + a + "_202401.TXT";
    QTest::newRow("the same company and period replaced")
        << "A 202401" << "A 202401" << "A 202401" << QStringList{} << "";
    QTest::newRow("the same company and period replaced, only SPED_.TXT there")
        << "A 202401" << "" << "A 202401" << QStringList{} << "";
    QTest::newRow("a copy of the same company and period stays as SPED_.TXT")
        << "A 202401" << "A 202401" << "B 202401" << QStringList{} << "";
    QTest::newRow("a taxpayer by CPF")
        << "CPF 202401" << "B 202401" << "B 202401" << QStringList{} << QStringLiteral("SPED_%1_202401.TXT").arg(kCpf);
    QTest::newRow("the name taken: -2")
        << "A 202401" << "B 202401" << "B 202401" << QStringList{"SPED_" + a + "_202401.TXT"}
        << "SPED_" + a + "_202401-2.TXT";
    QTest::newRow("two names taken: -3")
        << "A 202401" << "B 202401" << "B 202401"
        << QStringList{"SPED_" + a + "_202401.TXT", "SPED_" + a + "_202401-2.TXT"} << "SPED_" + a + "_202401-3.TXT";
    QTest::newRow("SPED.TXT not an EFD file: the older one kept")
        << "A 202401" << "texto qualquer" << "B 202401" << QStringList{} << "SPED_" + a + "_202401.TXT";
    QTest::newRow("SPED_.TXT not an EFD file: dropped")
        << "texto qualquer" << "A 202401" << "B 202401" << QStringList{} << "";
}

void TstRotacao::rotacao()
{
    QFETCH(QString, anterior);
    QFETCH(QString, atual);
    QFETCH(QString, novo);
    QFETCH(QStringList, ocupados);
    QFETCH(QString, guardado);
    QTemporaryDir dir;
    const QByteArray bytesAnterior = Efd(anterior, "anterior");
    const QByteArray bytesAtual = Efd(atual, "atual");
    const QByteArray bytesNovo = Efd(novo, "novo");
    if (!anterior.isEmpty())
        Grava(dir.filePath("SPED_.TXT"), bytesAnterior);
    if (!atual.isEmpty())
        Grava(dir.filePath("SPED.TXT"), bytesAtual);
    for (const QString &nome : ocupados)
        Grava(dir.filePath(nome), "ocupado " + nome.toLatin1());

    const QString obtido = Conclui(dir.path(), bytesNovo);
    QCOMPARE(obtido, guardado.isEmpty() ? QString() : QDir(dir.path()).absoluteFilePath(guardado));

    QStringList esperados = QStringList{"SPED.TXT"} + ocupados;
    if (!atual.isEmpty())
        esperados << "SPED_.TXT";
    if (!guardado.isEmpty())
        esperados << guardado;
    esperados.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), esperados);
    QCOMPARE(BytesArquivo(dir.filePath("SPED.TXT")), bytesNovo);
    if (!atual.isEmpty())
        QCOMPARE(BytesArquivo(dir.filePath("SPED_.TXT")), bytesAtual);
    if (!guardado.isEmpty())
        QCOMPARE(BytesArquivo(dir.filePath(guardado)), bytesAnterior);
    for (const QString &nome : ocupados)
        QCOMPARE(BytesArquivo(dir.filePath(nome)), "ocupado " + nome.toLatin1());
}

void TstRotacao::nomeGuardado_data()
{
    QTest::addColumn<QByteArray>("documento");
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("nome");
    QTest::newRow("CNPJ") << QByteArray(kA) << QDate(2024, 1, 1) << 1 << QStringLiteral("SPED_%1_202401.TXT").arg(kA);
    QTest::newRow("alphanumeric CNPJ") << QByteArray("12ABC34501DE35") << QDate(2026, 7, 15) << 1
                                       << "SPED_12ABC34501DE35_202607.TXT";
    QTest::newRow("third of its name") << QByteArray(kA) << QDate(2023, 12, 1) << 3
                                       << QStringLiteral("SPED_%1_202312-3.TXT").arg(kA);
    QTest::newRow("a field that would leave the folder") << QByteArray("../../x") << QDate(2024, 2, 1) << 1
                                                         << "SPED__.._.._x_202402.TXT";
    QTest::newRow("no CNPJ or CPF") << QByteArray() << QDate(2024, 2, 1) << 1 << "SPED_SEM_CNPJ_202402.TXT";
}

void TstRotacao::nomeGuardado()
{
    QFETCH(QByteArray, documento);
    QFETCH(QDate, inicio);
    QFETCH(int, n);
    QFETCH(QString, nome);
    QCOMPARE(TArquivoSped::NomeGuardado(documento, inicio, n), nome);
    QVERIFY(!nome.contains(u'/'));
}

void TstRotacao::falhaAoGuardarPreservaAnteriores_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("vez");
    QTest::addColumn<int>("erro");
    QTest::newRow("keeping SPED_.TXT under its name") << "RenomeiaSemSubstituir" << 1 << EIO;
    QTest::newRow("SPED.TXT to SPED_.TXT") << "Renomeia" << 1 << EACCES;
    QTest::newRow("new file to SPED.TXT") << "Renomeia" << 2 << EROFS;
    QTest::newRow("syncing the renames") << "SincronizaPasta" << 2 << EIO;
}

// Whatever step fails once the older file is to be kept, the folder ends as
// it was: no kept copy, SPED.TXT and SPED_.TXT with their bytes.
void TstRotacao::falhaAoGuardarPreservaAnteriores()
{
    QFETCH(QString, operacao);
    QFETCH(int, vez);
    QFETCH(int, erro);
    QTemporaryDir dir;
    const QByteArray bytesAnterior = Efd("A 202401", "anterior");
    const QByteArray bytesAtual = Efd("B 202401", "atual");
    Grava(dir.filePath("SPED_.TXT"), bytesAnterior);
    Grava(dir.filePath("SPED.TXT"), bytesAtual);
    SistemaComFalha sistema(operacao, QString(), vez, erro);
    try {
        Conclui(dir.path(), Efd("B 202401", "novo"), &sistema);
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        QVERIFY2(sistema.falhou, qPrintable(sistema.chamadas.join('\n')));
        QVERIFY2(e.mensagem().contains(TSistemaArquivos::Motivo(erro)), qPrintable(e.mensagem()));
        QVERIFY2(!e.mensagem().contains("restaurar"), qPrintable(e.mensagem()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"SPED.TXT", "SPED_.TXT"}));
    QCOMPARE(BytesArquivo(dir.filePath("SPED_.TXT")), bytesAnterior);
    QCOMPARE(BytesArquivo(dir.filePath("SPED.TXT")), bytesAtual);
}

// The new file reaches the device before any name changes, the older file
// takes its own name without replacing any, and the folder is synced after
// every rename.
void TstRotacao::guardaAntesDeSincronizar()
{
    QTemporaryDir dir;
    Grava(dir.filePath("SPED_.TXT"), Efd("A 202312", "anterior"));
    Grava(dir.filePath("SPED.TXT"), Efd("A 202401", "atual"));
    SistemaComFalha sistema;
    Conclui(dir.path(), Efd("A 202401", "novo"), &sistema);
    const QString pasta = "SincronizaPasta " + QDir(dir.path()).absolutePath();
    const qsizetype primeira = sistema.chamadas.indexOf(pasta);
    const qsizetype ultima = sistema.chamadas.lastIndexOf(pasta);
    const qsizetype guarda = sistema.Posicao("RenomeiaSemSubstituir " + QDir(dir.path()).absoluteFilePath("SPED_.TXT")
                                             + " > " + QDir(dir.path()).absoluteFilePath("SPED_"));
    QVERIFY2(primeira >= 0 && guarda > primeira && ultima > guarda, qPrintable(sistema.chamadas.join('\n')));
    QCOMPARE(sistema.Posicao("Remove "), qsizetype(-1)); // nothing dropped
}

SPED_TEST_MAIN_APP(TstRotacao, QCoreApplication)
#include "tst_rotacao.moc"
