#include "ArquivoSped.h"
#include "JanelasTeste.h"
#include "app/TListaValidacao.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The list of findings beside the error list, the line a double click shows,
// and the findings of the file a run of the main window wrote.
class TstListaValidacao : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init() { NovoCaso(); }
    void cleanup() { FimCaso(); }

    void mostraEAbreLinha();
    void assinaturaNoTitulo();
    void limpa();
    void aposExecucao();
};

namespace {

// The valid month with one error (the access key's check digit) and one
// warning (the barcode's check digit), written to a file.
QString ArquivoComOcorrencias(const QTemporaryDir &dir)
{
    QString texto = CorpoSpedValido().join(u'\n');
    texto.replace("|7891234567895|", "|7891234567894|");
    texto.replace("35240111444777000161550010000001231123456780", "35240111444777000161550010000001231123456781");
    const QString caminho = dir.filePath("SPED.TXT");
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(MontaArquivoSped(texto.split(u'\n')));
    return caminho;
}

} // namespace

namespace {

QString Texto(const QAbstractItemModel *m, int linha, int coluna)
{
    return m->index(linha, coluna).data().toString();
}

} // namespace

void TstListaValidacao::mostraEAbreLinha()
{
    QTemporaryDir dir;
    const QString arquivo = ArquivoComOcorrencias(dir);
    TListaValidacao lista;
    lista.Mostra(TValidadorSped::ValidaArquivo(arquivo), arquivo);
    QCOMPARE(lista.title(), QString::fromUtf8(" Validação: 1 erros, 1 advertências "));

    QTreeView *t = lista.Lista();
    const QAbstractItemModel *m = t->model();
    QCOMPARE(m->rowCount(), 2);
    const QStringList primeira{Texto(m, 0, 0), Texto(m, 0, 1), Texto(m, 0, 2)};
    QCOMPARE(primeira, (QStringList{"13", "DOC-08", "C100 CHV_NFE"}));
    QCOMPARE(Texto(m, 1, 1), QStringLiteral("PUI-12"));
    QVERIFY(m->index(0, 3).data(Qt::ToolTipRole).toString().startsWith("[ERRO DOC-08] Linha 13"));
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Ocorrência"));
    // The short columns are as wide as their texts.
    for (int c = 0; c < 3; ++c)
        QVERIFY2(t->columnWidth(c) >= t->fontMetrics().horizontalAdvance(Texto(m, 0, c)),
                 qPrintable(QString::number(c)));

    // Double click on the error: the file's line 13 with the key selected.
    emit t->doubleClicked(m->index(0, 0));
    auto *dialogo = lista.findChild<QDialog *>(QStringLiteral("dlgLinhaValidacao"));
    QVERIFY(dialogo);
    QVERIFY(dialogo->isVisible());
    QVERIFY(dialogo->windowTitle().startsWith(QStringLiteral("Linha 13 de ")));
    auto *linha = dialogo->findChild<QPlainTextEdit *>(QStringLiteral("txtLinha"));
    QVERIFY(linha);
    QVERIFY(linha->toPlainText().startsWith(QStringLiteral("|C100|0|1|F1|55|00|001|123|")));
    QCOMPARE(linha->textCursor().selectedText(), QStringLiteral("35240111444777000161550010000001231123456781"));
    QVERIFY(dialogo->findChild<QLabel *>(QStringLiteral("lblOcorrencia"))->text().startsWith("[ERRO DOC-08] Linha 13"));
    dialogo->close();
}

void TstListaValidacao::assinaturaNoTitulo()
{
    // A file whose signature after 9999 is damaged: the counts, then the signature.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("SPED.TXT");
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(MontaArquivoSped(CorpoSpedValido()) + "SBRCAAEPDR\x30\x82\x05");
    f.close();
    TListaValidacao lista;
    lista.Mostra(TValidadorSped::ValidaArquivo(arquivo), arquivo);
    QVERIFY2(lista.title().startsWith(QString::fromUtf8(" Validação: 0 erros, 1 advertências; Assinatura do PVA: danificada (")),
             qPrintable(lista.title()));
    QVERIFY(lista.title().endsWith(") "));
}

void TstListaValidacao::limpa()
{
    QTemporaryDir dir;
    const QString arquivo = ArquivoComOcorrencias(dir);
    TListaValidacao lista;
    lista.Mostra(TValidadorSped::ValidaArquivo(arquivo), arquivo);
    lista.Limpa();
    QCOMPARE(lista.Lista()->model()->rowCount(), 0);
    QCOMPARE(lista.title(), QString::fromUtf8(" Validação do Arquivo "));
    lista.MostraLinha(0); // nothing to show
    QVERIFY(!lista.findChild<QDialog *>());
}

void TstListaValidacao::aposExecucao()
{
    CriaErp(); // its CNPJ 12345678000190 has wrong check digits
    auto w = AbrePrincipal();
    QVERIFY(w);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    auto *lista = Filho<QTreeView>(w.get(), "tvwValidacao")->model();
    auto *grupo = Filho<TListaValidacao>(w.get(), "grpValidacao");

    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    QVERIFY(w->UltimoResultado().gerado());
    const TResultadoValidacao esperado = TValidadorSped::ValidaArquivo(w->UltimoResultado().arquivo);
    QCOMPARE(grupo->title(), u' ' + esperado.Resumo() + u' ');
    QCOMPARE(lista->rowCount(), int(esperado.ocorrencias.size()));
    QCOMPARE(Texto(lista, 0, 1), QStringLiteral("OPN-02"));
    QCOMPARE(Texto(lista, 0, 0), QStringLiteral("1"));

    // The next click empties the list until its run ends.
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QCOMPARE(lista->rowCount(), 0);
    QVERIFY(fim.wait(120000));
    QCOMPARE(lista->rowCount(), int(esperado.ocorrencias.size()));
}

QTEST_MAIN(TstListaValidacao)
#include "tst_lista_validacao.moc"
