// gerador-sped --livros ARQUIVO [--saida PASTA], run as a script would: no display.
#include "ArquivoLivros.h"
#include "MainTeste.h"
#include "ProgramaReal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TstCliLivros : public QObject
{
    Q_OBJECT

private slots:
    void linhaDeComando_data();
    void linhaDeComando();
};

void TstCliLivros::linhaDeComando_data()
{
    // In the arguments: ARQ is the file written from `conteudo`, DIR the temporary folder.
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("saida");
    QTest::addColumn<QStringList>("pdfs");       // under DIR/<pasta>
    QTest::addColumn<QString>("mensagem");       // on standard error

    const QByteArray mes = MontaArquivoSped(ArquivoLivros::Corpo(
        ArquivoLivros::Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"}) + QStringList{"|H005|31122023|10,00|01|",
                                                                                          "|H010|1|UN|1,000|10,00|10,00|0||||10,00|"}));
    const QStringList quatro{"Registro de Saidas - 012024.pdf", "Registro de Entradas - 012024.pdf",
                             "Registro de Apuracao do ICMS - 012024.pdf", "Registro de Inventario - 012024.pdf"};
    QTest::newRow("pasta de saída nova") << mes << QStringList{"--livros", "ARQ", "--saida", "DIR/livros/jan"} << 0
                                         << QStringList(quatro).replaceInStrings(QRegularExpression("^"), "livros/jan/")
                                         << QString();
    QTest::newRow("sem --saida: ao lado do arquivo") << mes << QStringList{"--livros=ARQ"} << 0 << quatro << QString();
    QTest::newRow("não é EFD ICMS/IPI") << QByteArray("%PDF-1.7\n") << QStringList{"--livros", "ARQ", "--saida", "DIR/x"} << 2
                                        << QStringList() << "O arquivo não é um arquivo da EFD ICMS/IPI: é um PDF";
    QTest::newRow("arquivo inexistente") << QByteArray() << QStringList{"--livros", "DIR/NAO.TXT"} << 2 << QStringList()
                                         << "Não foi possível ler o arquivo";
    QTest::newRow("saída é um arquivo") << mes << QStringList{"--livros", "ARQ", "--saida", "ARQ"} << 2 << QStringList()
                                        << "não é uma pasta";
    QTest::newRow("pasta que não pode ser criada") << mes << QStringList{"--livros", "ARQ", "--saida", "ARQ/livros"} << 2
                                                   << QStringList() << "Não foi possível criar a pasta";
    QTest::newRow("sem o arquivo") << mes << QStringList{"--livros"} << 64 << QStringList()
                                   << "Informe o arquivo dos livros: --livros ARQUIVO";
    QTest::newRow("com opções de geração") << mes << QStringList{"--livros", "ARQ", "--empresa", "LOJA"} << 64
                                           << QStringList() << "--livros ARQUIVO aceita só --saida PASTA";
}

void TstCliLivros::linhaDeComando()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QStringList, argumentos);
    QFETCH(int, saida);
    QFETCH(QStringList, pdfs);
    QFETCH(QString, mensagem);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SPED.TXT"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    for (QString &a : argumentos)
        a.replace(QStringLiteral("ARQ"), arquivo).replace(QStringLiteral("DIR"), dir.path());

    QProcess p;
    IniciaSemTela(p, QStringLiteral(SPED_PROGRAMA), argumentos);
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), saida);
    QStringList gravados;
    for (const QString &l : out.split(u'\n', Qt::SkipEmptyParts))
        if (l.startsWith(QStringLiteral("Livro gravado: ")))
            gravados << QDir(dir.path()).relativeFilePath(l.mid(15));
    QCOMPARE(gravados, pdfs);
    for (const QString &pdf : std::as_const(pdfs)) {
        QFile lido(dir.filePath(pdf));
        QVERIFY2(lido.open(QIODevice::ReadOnly), qPrintable(pdf));
        QVERIFY(lido.read(5) == "%PDF-");
    }
    if (!mensagem.isEmpty())
        QVERIFY2(err.contains(mensagem), qPrintable(err));
}

SPED_TEST_MAIN_APP(TstCliLivros, QCoreApplication)
#include "tst_cli_livros.moc"
