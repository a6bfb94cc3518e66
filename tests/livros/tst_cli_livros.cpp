// gerador-sped --livros ARQUIVO [--saida PASTA], run as a script would: no display.
#include "ArquivoLivros.h"
#include "MainTeste.h"
#include "ProgramaReal.h"
#include "TextoPdf.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <numeric>

class TstCliLivros : public QObject
{
    Q_OBJECT

private slots:
    void linhaDeComando_data();
    void linhaDeComando();
    void discoDeVerdade_data();
    void discoDeVerdade();
};

namespace {

const QStringList kLivros{"EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Entradas.pdf",
                          "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Apuracao do ICMS.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Inventario.pdf"};

QByteArray MesComInventario()
{
    return MontaArquivoSped(ArquivoLivros::Corpo(
        ArquivoLivros::Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"})
        + QStringList{"|H005|31122023|10,00|01|", "|H010|1|UN|1,000|10,00|10,00|0||||10,00|"}));
}

// In a mount namespace of its own (an unprivileged user namespace: no root
// needed, nothing seen outside), `pasta` gets a tmpfs of `kb` KB, optionally
// holding an earlier run's books and made read-only; then the program writes
// the books into it. After the program's output come the lines "--- pasta"
// and "<file>=<its first 5 bytes>" for what the folder holds; the exit status
// is the program's, or 90 when the tmpfs could not be mounted.
const char kDiscoPequeno[] = R"sh(
pasta=$1; programa=$2; arquivo=$3; kb=$4; anteriores=$5; leitura=$6
mount -t tmpfs -o "size=${kb}k" none "$pasta" || exit 90
if [ "$anteriores" = 1 ]; then
    for livro in 'Registro de Saidas' 'Registro de Entradas' 'Registro de Apuracao do ICMS' 'Registro de Inventario'; do
        printf 'antes' > "$pasta/EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - $livro.pdf"
    done
fi
if [ "$leitura" = 1 ]; then mount -o "remount,ro,size=${kb}k" none "$pasta" || exit 90; fi
"$programa" --livros "$arquivo" --saida "$pasta"; saida=$?
echo '--- pasta'
for f in "$pasta"/* "$pasta"/.[!.]*; do
    [ -f "$f" ] && printf '%s=%s\n' "${f##*/}" "$(head -c 5 "$f")"
done
exit $saida
)sh";

struct DiscoPequeno
{
    int saida = -1;
    QStringList linhas; // standard output up to "--- pasta"
    QString erros;
    QStringList pasta; // "<file>=<first bytes>", sorted
};

DiscoPequeno EmDiscoPequeno(const QString &pasta, const QString &arquivo, int kb, bool anteriores, bool leitura)
{
    QProcess p;
    IniciaSemTela(p, QStringLiteral("unshare"),
                  {"--user", "--map-root-user", "--mount", "sh", "-c", QString::fromLatin1(kDiscoPequeno), "sh", pasta,
                   QStringLiteral(SPED_PROGRAMA), arquivo, QString::number(kb), anteriores ? "1" : "0",
                   leitura ? "1" : "0"});
    DiscoPequeno r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.saida = p.exitCode();
    r.erros = QString::fromUtf8(p.readAllStandardError());
    bool naPasta = false;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (l == u"--- pasta")
            naPasta = true;
        else
            (naPasta ? r.pasta : r.linhas) << l;
    }
    r.pasta.sort();
    return r;
}

// Pages of 4 KB a file of `bytes` takes on a tmpfs.
int Paginas(qint64 bytes)
{
    return int((bytes + 4095) / 4096);
}

} // namespace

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
    const QStringList quatro{"EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Entradas.pdf",
                             "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Apuracao do ICMS.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Inventario.pdf"};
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
    QTest::newRow("número do livro") << mes << QStringList{"--livros", "ARQ", "--numero-livro", "12"} << 0 << quatro
                                     << QString();
    QTest::newRow("número do livro inválido") << mes << QStringList{"--livros", "ARQ", "--numero-livro=0"} << 64
                                              << QStringList() << "--numero-livro pede um número inteiro positivo";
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
    // The terms carry the number given (1 when none is).
    const qsizetype n = argumentos.indexOf(QStringLiteral("--numero-livro"));
    if (!pdfs.isEmpty()) {
        const QString texto = TextoPdf(dir.filePath(pdfs.first())).simplified();
        const QString numero = n >= 0 ? argumentos.at(n + 1) : QStringLiteral("1");
        QVERIFY2(texto.contains(QStringLiteral("Registro de Saídas nº %1, volume 1").arg(numero)), qPrintable(texto));
    }
}

void TstCliLivros::discoDeVerdade_data()
{
    QTest::addColumn<int>("livrosQueCabem"); // whole books before the disk is full (4: all fit)
    QTest::addColumn<bool>("anteriores");    // the folder has an earlier run's books
    QTest::addColumn<bool>("leitura");       // the file system is read-only
    QTest::addColumn<QString>("motivo");     // %1: the path of the book named (the first that does not fit)
    QTest::newRow("room for every book") << 4 << false << false << "";
    QTest::newRow("full on the first book") << 0 << false << false << "Erro ao gravar %1: disco cheio";
    QTest::newRow("full on the last book") << 3 << false << false << "Erro ao gravar %1: disco cheio";
    QTest::newRow("full on the last book, an earlier run's books kept") << 3 << true << false
                                                                        << "Erro ao gravar %1: disco cheio";
    QTest::newRow("read-only file system, an earlier run's books kept")
        << 0 << true << true << "Não foi possível criar %1: sistema de arquivos somente leitura";
}

// The same on a real small file system, where the system itself refuses the
// writes; skipped where user namespaces cannot mount a tmpfs.
void TstCliLivros::discoDeVerdade()
{
    QFETCH(int, livrosQueCabem);
    QFETCH(bool, anteriores);
    QFETCH(bool, leitura);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("SPED.TXT"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(MesComInventario());
    f.close();
    const QString pasta = dir.filePath(QStringLiteral("pequeno"));
    QVERIFY(QDir().mkpath(pasta));
    {
        QProcess teste;
        teste.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "sh", "-c",
                                                "mount -t tmpfs -o size=64k none \"$1\"", "sh", pasta});
        if (!teste.waitForFinished(30000) || teste.exitStatus() != QProcess::NormalExit || teste.exitCode() != 0)
            QSKIP("this machine cannot mount a tmpfs in a user namespace (unshare --user --mount)");
    }

    // The books' sizes, written where there is room.
    QProcess medida;
    IniciaSemTela(medida, QStringLiteral(SPED_PROGRAMA), {"--livros", arquivo, "--saida", dir.filePath("medida")});
    QVERIFY(medida.waitForFinished(120000));
    QCOMPARE(medida.exitCode(), 0);
    QList<int> paginas;
    for (const QString &livro : kLivros)
        paginas << Paginas(QFileInfo(QDir(dir.filePath("medida")).filePath(livro)).size());
    QVERIFY2(paginas.last() > 1, "the last book must take more than one page for the disk to fill inside it");
    // The pages of the books that fit, the earlier run's small books, and one
    // more page: the next book does not fit in it.
    int kb = 4 * (std::accumulate(paginas.begin(), paginas.begin() + livrosQueCabem, 0) + (anteriores ? 4 : 0) + 1);
    if (livrosQueCabem == kLivros.size())
        ++kb; // and a little room to spare

    const DiscoPequeno r = EmDiscoPequeno(pasta, arquivo, kb, anteriores, leitura);
    QVERIFY2(r.saida != 90, "the tmpfs could not be mounted");
    QStringList esperada;
    if (motivo.isEmpty()) {
        QCOMPARE(r.saida, 0);
        QStringList gravados;
        for (const QString &livro : kLivros) {
            gravados << QStringLiteral("Livro gravado: %1/%2").arg(pasta, livro);
            esperada << livro + QStringLiteral("=%PDF-");
        }
        QCOMPARE(r.linhas, gravados);
    } else {
        QCOMPARE(r.saida, 2);
        QCOMPARE(r.linhas, QStringList{"Nenhum livro gravado."});
        const QString livro = QStringLiteral("%1/%2").arg(pasta, kLivros.at(livrosQueCabem == 4 ? 3 : livrosQueCabem));
        QVERIFY2(r.erros.contains(motivo.arg(livro)), qPrintable(r.erros));
        if (anteriores)
            for (const QString &l : kLivros)
                esperada << l + QStringLiteral("=antes");
    }
    esperada.sort();
    QCOMPARE(r.pasta, esperada);
}

SPED_TEST_MAIN_APP(TstCliLivros, QCoreApplication)
#include "tst_cli_livros.moc"
