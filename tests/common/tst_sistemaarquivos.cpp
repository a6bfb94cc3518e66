#include "MainTeste.h"
#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// The reasons of file failures told to the user, the names made of aliases,
// and a rename that never replaces a file.
class TstSistemaArquivos : public QObject
{
    Q_OBJECT

private slots:
    void motivo_data();
    void motivo();
    void motivoDeArquivo_data();
    void motivoDeArquivo();
    void nomeSeguro_data();
    void nomeSeguro();
    void renomeiaSemSubstituir_data();
    void renomeiaSemSubstituir();
};

void TstSistemaArquivos::motivo_data()
{
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("texto");
    QTest::newRow("ENOENT") << ENOENT << QString::fromUtf8("arquivo ou pasta não encontrado");
    QTest::newRow("EACCES") << EACCES << QString::fromUtf8("permissão negada");
    QTest::newRow("EPERM") << EPERM << QString::fromUtf8("permissão negada");
    QTest::newRow("EISDIR") << EISDIR << QString::fromUtf8("é uma pasta");
    QTest::newRow("ENOSPC") << ENOSPC << QString::fromUtf8("disco cheio");
    QTest::newRow("EDQUOT") << EDQUOT << QString::fromUtf8("disco cheio");
    QTest::newRow("EROFS") << EROFS << QString::fromUtf8("sistema de arquivos somente leitura");
    QTest::newRow("ENOTDIR") << ENOTDIR << QString::fromUtf8("parte do caminho não é uma pasta");
    // Any other: the operating system's text.
    QTest::newRow("EINVAL") << EINVAL << qt_error_string(EINVAL);
    QTest::newRow("EIO") << EIO << qt_error_string(EIO);
}

void TstSistemaArquivos::motivo()
{
    QFETCH(int, erro);
    QFETCH(QString, texto);
    QCOMPARE(TSistemaArquivos::Motivo(erro), texto);
}

void TstSistemaArquivos::motivoDeArquivo_data()
{
    QTest::addColumn<QString>("caminho"); // under a folder holding the file "arquivo"
    QTest::addColumn<int>("modo");        // QIODevice::OpenMode
    QTest::addColumn<QString>("texto");
    QTest::newRow("missing") << "nao-existe.txt" << int(QIODevice::ReadOnly)
                             << QString::fromUtf8("arquivo ou pasta não encontrado");
    QTest::newRow("missing folder") << "nao/existe.txt" << int(QIODevice::WriteOnly)
                                    << QString::fromUtf8("arquivo ou pasta não encontrado");
    QTest::newRow("a folder, to read") << "." << int(QIODevice::ReadOnly) << QString::fromUtf8("é uma pasta");
    QTest::newRow("a folder, to write") << "." << int(QIODevice::WriteOnly) << QString::fromUtf8("é uma pasta");
    QTest::newRow("under a file") << "arquivo/dentro.txt" << int(QIODevice::ReadOnly)
                                  << QString::fromUtf8("parte do caminho não é uma pasta");
}

void TstSistemaArquivos::motivoDeArquivo()
{
    QFETCH(QString, caminho);
    QFETCH(int, modo);
    QFETCH(QString, texto);
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("arquivo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile f(QDir(dir.path()).filePath(caminho));
    QVERIFY(!f.open(QIODevice::OpenMode(modo)));
    QCOMPARE(TSistemaArquivos::Motivo(f), texto);
}

void TstSistemaArquivos::nomeSeguro_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("nome");
    QTest::newRow("plain") << "LOJA" << "LOJA";
    QTest::newRow("spaces around") << "  Loja 1 " << "Loja 1";
    QTest::newRow("slashes") << "A/B\\C" << "A_B_C";
    QTest::newRow("parent") << ".." << "_..";
    QTest::newRow("hidden") << ".loja" << "_.loja";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("accents stay") << QString::fromUtf8("Açaí") << QString::fromUtf8("Açaí");
}

void TstSistemaArquivos::nomeSeguro()
{
    QFETCH(QString, alias);
    QFETCH(QString, nome);
    QCOMPARE(TSistemaArquivos::NomeSeguro(alias), nome);
}

void TstSistemaArquivos::renomeiaSemSubstituir_data()
{
    QTest::addColumn<bool>("destinoExiste");
    QTest::addColumn<int>("erro");
    QTest::newRow("free name: renamed") << false << 0;
    QTest::newRow("name taken: both files kept") << true << EEXIST;
}

void TstSistemaArquivos::renomeiaSemSubstituir()
{
    QFETCH(bool, destinoExiste);
    QFETCH(int, erro);
    QTemporaryDir dir;
    const auto grava = [&dir](const char *nome, const QByteArray &bytes) {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto bytes = [&dir](const char *nome) {
        QFile f(dir.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    };
    grava("de", "origem");
    if (destinoExiste)
        grava("para", "destino");
    TSistemaArquivos sistema;
    QCOMPARE(sistema.RenomeiaSemSubstituir(dir.filePath("de"), dir.filePath("para")), erro);
    QCOMPARE(bytes("para"), destinoExiste ? QByteArray("destino") : QByteArray("origem"));
    QCOMPARE(bytes("de"), destinoExiste ? QByteArray("origem") : QByteArray("(ausente)"));
}

SPED_TEST_MAIN_APP(TstSistemaArquivos, QCoreApplication)
#include "tst_sistemaarquivos.moc"
