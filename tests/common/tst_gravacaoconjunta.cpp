#include "MainTeste.h"
#include "Arquivos.h"
#include "SistemaComFalha.h"
#include "common/TGravacaoConjunta.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// Files of one folder written together: all of them take their names, or
// none does and the files that had those names keep their bytes.
class TstGravacaoConjunta : public QObject
{
    Q_OBJECT

private slots:
    void todosNoLugar();
    void falhaEmCadaPassoPreservaAnteriores_data();
    void falhaEmCadaPassoPreservaAnteriores();
    void restauracaoQueFalhaDizOndeEstaoOsAnteriores();

private:
    // A.pdf and B.pdf as an earlier run left them; C.pdf is new.
    static void Anteriores(const QString &pasta);
    // Writes A.pdf, B.pdf and C.pdf (200 KB each, in 16 KB writes): empty or the first failure.
    static QString Grava(TGravacaoConjunta &g);
};

namespace {

const QStringList kNomes{"A.pdf", "B.pdf", "C.pdf"};

QByteArray Conteudo(const QString &nome)
{
    return QByteArray(200 * 1024, nome.at(0).toLatin1());
}

QByteArray Anterior(const QString &nome)
{
    return "anterior " + nome.toLatin1();
}

QStringList Entradas(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

void TstGravacaoConjunta::Anteriores(const QString &pasta)
{
    for (const QString &nome : {QStringLiteral("A.pdf"), QStringLiteral("B.pdf")}) {
        QFile f(QDir(pasta).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Anterior(nome));
    }
}

QString TstGravacaoConjunta::Grava(TGravacaoConjunta &g)
{
    for (const QString &nome : kNomes) {
        QString erro;
        QIODevice *d = g.Cria(nome, erro);
        if (!d)
            return erro;
        const QByteArray bytes = Conteudo(nome);
        for (qsizetype i = 0; i < bytes.size(); i += 16 * 1024)
            d->write(bytes.constData() + i, qMin<qsizetype>(16 * 1024, bytes.size() - i));
        if (const QString e = g.Termina(d); !e.isEmpty())
            return e;
    }
    return g.Conclui();
}

void TstGravacaoConjunta::todosNoLugar()
{
    QTemporaryDir dir;
    Anteriores(dir.path());
    SistemaComFalha sistema; // records the calls, fails none
    TGravacaoConjunta g(dir.path());
    QCOMPARE(Grava(g), QString());
    QCOMPARE(Entradas(dir.path()), kNomes);
    for (const QString &nome : kNomes)
        QVERIFY2(BytesArquivo(dir.filePath(nome)) == Conteudo(nome), qPrintable(nome));
    QStringList esperados;
    for (const QString &nome : kNomes)
        esperados << QDir::toNativeSeparators(dir.filePath(nome));
    QCOMPARE(g.Arquivos(), esperados);
    // Every file is on the disk, and so are the folder's entries, before the first name changes.
    const qsizetype primeiraTroca = sistema.Posicao(QStringLiteral("Renomeia"));
    QVERIFY(primeiraTroca > 0);
    QCOMPARE(sistema.chamadas.mid(0, primeiraTroca).filter(QRegularExpression("^Sincroniza /")).size(), 3);
    QVERIFY(sistema.chamadas.at(primeiraTroca - 1).startsWith(QStringLiteral("SincronizaPasta ")));
    // ... and the new names are on it before the set-aside files go.
    const qsizetype ultimaTroca = sistema.chamadas.lastIndexOf(QRegularExpression("Renomeia .*"));
    QVERIFY(sistema.chamadas.value(ultimaTroca + 1).startsWith(QStringLiteral("SincronizaPasta ")));
    QCOMPARE(sistema.chamadas.mid(ultimaTroca + 2).filter(QRegularExpression("^Remove ")).size(), 2);
}

void TstGravacaoConjunta::falhaEmCadaPassoPreservaAnteriores_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<int>("vez");
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("caminho"); // named by the message, relative to the folder ("": the folder)
    QTest::newRow("creating the first file, permission denied") << "Cria" << "" << 1 << EACCES << "A.pdf";
    QTest::newRow("creating a later file, read-only") << "Cria" << "" << 3 << EROFS << "C.pdf";
    QTest::newRow("first write, disk full") << "Grava" << "" << 1 << ENOSPC << "A.pdf";
    QTest::newRow("a later file's second write, disk full") << "Grava" << "/C\\.pdf\\." << 2 << ENOSPC << "C.pdf";
    QTest::newRow("a later file's last write, quota") << "Grava" << "/B\\.pdf\\." << 4 << EDQUOT << "B.pdf";
    QTest::newRow("syncing a later file") << "Sincroniza" << "" << 2 << EIO << "B.pdf";
    QTest::newRow("closing the first file") << "Fecha" << "" << 1 << EIO << "A.pdf";
    QTest::newRow("syncing the folder before the renames") << "SincronizaPasta" << "" << 1 << EIO << "";
    QTest::newRow("setting aside a later previous file") << "Renomeia" << "/B\\.pdf > " << 1 << EPERM << "B.pdf";
    QTest::newRow("a new file into place after others") << "Renomeia" << "> .*/B\\.pdf$" << 1 << EROFS << "B.pdf";
    QTest::newRow("the last new file into place") << "Renomeia" << "> .*/C\\.pdf$" << 1 << ENOSPC << "C.pdf";
    QTest::newRow("syncing the renames") << "SincronizaPasta" << "" << 2 << EIO << "";
}

// Whatever step fails, A.pdf and B.pdf end with the bytes they had, C.pdf is
// not there, no temporary file is left, and the message names the path and
// the reason.
void TstGravacaoConjunta::falhaEmCadaPassoPreservaAnteriores()
{
    QFETCH(QString, operacao);
    QFETCH(QString, padrao);
    QFETCH(int, vez);
    QFETCH(int, erro);
    QFETCH(QString, caminho);
    QTemporaryDir dir;
    Anteriores(dir.path());
    QString mensagem;
    {
        SistemaComFalha sistema(operacao, padrao, vez, erro);
        TGravacaoConjunta g(dir.path());
        mensagem = Grava(g);
        QVERIFY2(sistema.falhou, qPrintable(sistema.chamadas.join('\n')));
        QVERIFY(!mensagem.isEmpty());
    }
    const QString alvo = QDir::toNativeSeparators(caminho.isEmpty() ? dir.path() : dir.filePath(caminho));
    QVERIFY2(mensagem.contains(alvo + QStringLiteral(": ") + TSistemaArquivos::Motivo(erro)), qPrintable(mensagem));
    QVERIFY2(!mensagem.contains(QStringLiteral("desfazer")), qPrintable(mensagem));
    QCOMPARE(Entradas(dir.path()), (QStringList{"A.pdf", "B.pdf"}));
    QCOMPARE(BytesArquivo(dir.filePath("A.pdf")), Anterior("A.pdf"));
    QCOMPARE(BytesArquivo(dir.filePath("B.pdf")), Anterior("B.pdf"));
}

// C.pdf cannot take its name, nor can B.pdf's new file leave it: the undoing
// stops there (an earlier undo would rename onto a name that holds a file),
// and the message says where each earlier file is. Nothing is lost.
void TstGravacaoConjunta::restauracaoQueFalhaDizOndeEstaoOsAnteriores()
{
    QTemporaryDir dir;
    Anteriores(dir.path());
    QString mensagem;
    {
        // Counted: B set aside (1), C into place (2, fails), B's new file back to its temporary name (3, fails).
        SistemaComFalha sistema("Renomeia", "^.*/B\\.pdf > |> .*/C\\.pdf$", -2, EIO);
        TGravacaoConjunta g(dir.path());
        mensagem = Grava(g);
        QVERIFY2(sistema.falhou, qPrintable(sistema.chamadas.join('\n')));
    }
    QVERIFY2(mensagem.contains(QStringLiteral("Não foi possível desfazer a troca de nomes")), qPrintable(mensagem));
    QCOMPARE(BytesArquivo(dir.filePath("A.pdf")), Conteudo("A.pdf"));
    QCOMPARE(BytesArquivo(dir.filePath("B.pdf")), Conteudo("B.pdf"));
    for (const QString &nome : {QStringLiteral("A.pdf"), QStringLiteral("B.pdf")}) {
        const QRegularExpression onde(QStringLiteral("o arquivo anterior %1 está em (.*)$")
                                          .arg(QRegularExpression::escape(QDir::toNativeSeparators(dir.filePath(nome)))),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = onde.match(mensagem);
        QVERIFY2(m.hasMatch(), qPrintable(mensagem));
        QCOMPARE(BytesArquivo(QDir::fromNativeSeparators(m.captured(1))), Anterior(nome));
    }
    QVERIFY2(mensagem.contains(QDir::toNativeSeparators(dir.filePath("B.pdf")) + QStringLiteral(" já tem o arquivo novo")),
             qPrintable(mensagem));
    // The two set-aside files and the two new ones in place; C's temporary file removed.
    QCOMPARE(Entradas(dir.path()).size(), 4);
    QVERIFY(!QFile::exists(dir.filePath("C.pdf")));
}

SPED_TEST_MAIN_APP(TstGravacaoConjunta, QCoreApplication)
#include "tst_gravacaoconjunta.moc"
