// The fiscal books are put in place all together or not at all: on a full
// disk, a read-only folder or any other failed step no book of the run is
// left, the books an earlier run left keep their bytes, and the reason names
// the book. The command line (in this process, its output captured) and the
// window's button take the same path.
#include "ArquivoLivros.h"
#include "Arquivos.h"
#include "MainTeste.h"
#include "SistemaComFalha.h"
#include "app/Cli.h"
#include "app/Interface.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <iostream>
#include <memory>
#include <sstream>

class TstGravacaoLivros : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linhaDeComando_data();
    void linhaDeComando();
    void janela_data();
    void janela();

private:
    // Fills the folder with an earlier run's books (when asked) and the month's SPED.TXT.
    void Prepara(bool anteriores);
    // What must be in the folder afterwards: the new books, or exactly the earlier ones.
    void ConfereLivros(bool gravados, bool anteriores);
    QString Livro(const QString &nome) const { return QDir::toNativeSeparators(QDir(Pasta()).absoluteFilePath(nome)); }
    QString Pasta() const { return m_dir->filePath(QStringLiteral("saida")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_config;
    QStringList m_caixas;
    QList<QMessageBox::Icon> m_icones;
};

namespace {

const QStringList kLivros{"EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Saidas.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Entradas.pdf",
                          "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Apuracao do ICMS.pdf", "EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Inventario.pdf"};

QByteArray Anterior(const QString &nome)
{
    return "livro de uma execução anterior: " + nome.toUtf8();
}

} // namespace

void TstGravacaoLivros::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    DefineCaixaMensagem([this](QWidget *, QMessageBox::Icon icone, const QString &texto, QMessageBox::StandardButtons) {
        m_icones << icone;
        m_caixas << texto;
        return QMessageBox::Ok;
    });
}

void TstGravacaoLivros::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_caixas.clear();
    m_icones.clear();
}

void TstGravacaoLivros::cleanup()
{
    m_dir.reset();
}

void TstGravacaoLivros::Prepara(bool anteriores)
{
    QVERIFY(QDir().mkpath(Pasta()));
    QFile sped(QDir(Pasta()).filePath(QStringLiteral("SPED.TXT")));
    QVERIFY(sped.open(QIODevice::WriteOnly));
    sped.write(MontaArquivoSped(ArquivoLivros::Corpo(
        ArquivoLivros::Saida(1, "C1", {"000|5102|18,00|100,00|100,00|18,00"})
        + ArquivoLivros::Entrada(2, "F1", {"000|1102|18,00|50,00|50,00|9,00"})
        + QStringList{"|H005|31122023|10,00|01|", "|H010|1|UN|1,000|10,00|10,00|0||||10,00|"})));
    if (!anteriores)
        return;
    for (const QString &nome : kLivros) {
        QFile f(QDir(Pasta()).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Anterior(nome));
    }
}

void TstGravacaoLivros::ConfereLivros(bool gravados, bool anteriores)
{
    // Temporary files are named after their book: "*.pdf*" lists them too.
    const QStringList ficaram = QDir(Pasta()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList esperados = gravados || anteriores ? kLivros : QStringList();
    esperados.sort();
    QCOMPARE(ficaram, esperados);
    for (const QString &nome : std::as_const(esperados)) {
        const QByteArray bytes = BytesArquivo(QDir(Pasta()).filePath(nome));
        if (gravados) {
            QVERIFY2(bytes.startsWith("%PDF-"), qPrintable(nome));
            QVERIFY2(bytes.trimmed().endsWith("%%EOF"), qPrintable(nome));
        } else {
            QCOMPARE(bytes, Anterior(nome));
        }
    }
}

void TstGravacaoLivros::linhaDeComando_data()
{
    QTest::addColumn<bool>("anteriores"); // the folder has an earlier run's books
    QTest::addColumn<QString>("operacao"); // the file-system call that fails ("": none)
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<int>("vez");
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("livro");   // the book the reason names
    QTest::addColumn<QString>("motivo");  // %1: that book's path

    const QString cheio = QStringLiteral("Erro ao gravar %1: disco cheio");
    QTest::newRow("written, an earlier run's books replaced") << true << "" << "" << 0 << 0 << "" << "";
    QTest::newRow("written into a folder without books") << false << "" << "" << 0 << 0 << "" << "";
    QTest::newRow("disk full on the first book") << false << "Grava" << "Registro de Saidas" << 1 << ENOSPC
                                                 << kLivros.at(0) << cheio;
    QTest::newRow("disk full on the first book, earlier books kept") << true << "Grava" << "Registro de Saidas" << 1
                                                                     << ENOSPC << kLivros.at(0) << cheio;
    QTest::newRow("disk full on the last book: the run's others removed")
        << false << "Grava" << "Registro de Inventario" << 1 << ENOSPC << kLivros.at(3) << cheio;
    QTest::newRow("disk full on the last book, earlier books kept")
        << true << "Grava" << "Registro de Inventario" << 1 << ENOSPC << kLivros.at(3) << cheio;
    QTest::newRow("a later book not on the disk") << true << "Sincroniza" << "Registro de Entradas" << 1 << EIO
                                                  << kLivros.at(1) << "Erro ao gravar %1: ";
    QTest::newRow("a later book cannot take its name: those already in place undone")
        << true << "Renomeia" << "> .*/EMPRESA TESTE LTDA - 11222333000181 - 2024-01 - Registro de Apuracao do ICMS\\.pdf$" << 1 << ENOSPC << kLivros.at(2) << cheio;
    QTest::newRow("read-only file system") << true << "Cria" << "" << 1 << EROFS << kLivros.at(0)
                                           << "Não foi possível criar %1: sistema de arquivos somente leitura";
    QTest::newRow("folder without permission") << false << "Cria" << "" << 1 << EACCES << kLivros.at(0)
                                               << "Não foi possível criar %1: permissão negada";
}

void TstGravacaoLivros::linhaDeComando()
{
    QFETCH(bool, anteriores);
    QFETCH(QString, operacao);
    QFETCH(QString, padrao);
    QFETCH(int, vez);
    QFETCH(int, erro);
    QFETCH(QString, livro);
    QFETCH(QString, motivo);
    Prepara(anteriores);

    std::ostringstream out, err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    int codigo = -1;
    bool falhou = false;
    {
        SistemaComFalha sistema(operacao, padrao, vez, erro);
        codigo = Cli::Executa({"gerador-sped", "--livros", QDir(Pasta()).filePath(QStringLiteral("SPED.TXT"))});
        falhou = sistema.falhou;
    }
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    const QStringList linhas = QString::fromStdString(out.str()).split(u'\n', Qt::SkipEmptyParts);
    const QString erros = QString::fromStdString(err.str());
    QCOMPARE(falhou, !operacao.isEmpty());

    if (livro.isEmpty()) {
        QCOMPARE(codigo, int(Cli::Ok));
        QStringList esperadas;
        for (const QString &nome : kLivros)
            esperadas << QStringLiteral("Livro gravado: ") + Livro(nome);
        QCOMPARE(linhas, esperadas);
        QCOMPARE(erros, QString());
    } else {
        QCOMPARE(codigo, int(Cli::SemArquivo));
        QCOMPARE(linhas, QStringList{"Nenhum livro gravado."});
        QVERIFY2(erros.startsWith(motivo.arg(Livro(livro))), qPrintable(erros));
    }
    ConfereLivros(livro.isEmpty(), anteriores);
}

void TstGravacaoLivros::janela_data()
{
    linhaDeComando_data();
}

void TstGravacaoLivros::janela()
{
    QFETCH(bool, anteriores);
    QFETCH(QString, operacao);
    QFETCH(QString, padrao);
    QFETCH(int, vez);
    QFETCH(int, erro);
    QFETCH(QString, livro);
    QFETCH(QString, motivo);
    Prepara(anteriores);

    TT_Principal w;
    w.setPastaSaida(Pasta());
    auto *botao = w.findChild<QPushButton *>("btnLivros");
    QVERIFY(botao);
    // The output folder's SPED.TXT is proposed; the test takes it.
    bool respondido = false;
    std::function<void()> responde = [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QLatin1String("dlgLivrosFiscais")) {
            QTimer::singleShot(10, responde);
            return;
        }
        QMetaObject::invokeMethod(dlg, "accept");
        respondido = true;
    };
    QTimer::singleShot(0, responde);
    bool falhou = false;
    {
        SistemaComFalha sistema(operacao, padrao, vez, erro);
        botao->click();
        falhou = sistema.falhou;
    }
    QVERIFY(respondido);
    QCOMPARE(falhou, !operacao.isEmpty());
    QCOMPARE(m_caixas.size(), 1);
    if (livro.isEmpty()) {
        QCOMPARE(m_icones.first(), QMessageBox::Information);
        for (const QString &nome : kLivros)
            QVERIFY2(m_caixas.first().contains(QStringLiteral("\n  ") + nome), qPrintable(m_caixas.first()));
    } else {
        QCOMPARE(m_icones.first(), QMessageBox::Critical);
        QVERIFY2(m_caixas.first().contains(QStringLiteral("não foram gravados:\n") + motivo.arg(Livro(livro))),
                 qPrintable(m_caixas.first()));
    }
    ConfereLivros(livro.isEmpty(), anteriores);
}

SPED_TEST_MAIN_APP(TstGravacaoLivros, QApplication)
#include "tst_gravacao_livros.moc"
