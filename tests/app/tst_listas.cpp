// The two lists of the main window to work with, on 100,000 rows: sorting by
// every column (a third click gives the list's own order back), the filter by
// text and by rule or code with its counts, copy of the selected rows with
// Ctrl+C and the context menu, export to CSV, the line numbers whole; and the
// error list's entries: shown once with their count, the hint beside them,
// each one whole below the list.
#include "SistemaComFalha.h"
#include "app/Interface.h"
#include "app/TListaValidacao.h"
#include "app/janela/TListaErros.h"
#include "app/janela/TModeloErros.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr int kAchados = 100000;

// 100,000 findings: nearly all of one rule (one per item line of a big
// month, lines from 13 up to 11,999,893, in the file's order), a few of
// others, errors first as the validator gives them.
TResultadoValidacao MuitosAchados()
{
    TResultadoValidacao r;
    r.lido = true;
    r.versao = QStringLiteral("018");
    r.ocorrencias.reserve(kAchados);
    for (int i = 0; i < kAchados; ++i) {
        TOcorrencia o;
        if (i % 10000 == 7) {
            o.regra = QStringLiteral("PUI-12");
            o.gravidade = TOcorrencia::Gravidade::Advertencia;
            o.registro = QStringLiteral("0200");
            o.campo = QStringLiteral("COD_BARRA");
            o.mensagem = QStringLiteral("Código de barras com dígito verificador errado; confira");
        } else if (i % 25000 == 3) {
            o.regra = QStringLiteral("AMT-06");
            o.registro = QStringLiteral("0150");
            o.campo = QStringLiteral("CPF");
            o.mensagem = QStringLiteral("O campo deve ter exatamente 11 dígitos");
        } else {
            o.regra = QStringLiteral("DOC-08");
            o.registro = QStringLiteral("C100");
            o.campo = QStringLiteral("CHV_NFE");
            o.mensagem = QStringLiteral("Chave de acesso com dígito verificador errado (nota %1)").arg(kAchados - i);
            o.valor = QStringLiteral("3524%1").arg(i, 40, 10, QChar(u'0'));
        }
        o.linha = 13 + qint64(i) * 120;
        r.ocorrencias.append(o);
    }
    // The validator's order: errors first, then warnings.
    std::stable_partition(r.ocorrencias.begin(), r.ocorrencias.end(), [](const TOcorrencia &o) { return o.Erro(); });
    for (const TOcorrencia &o : std::as_const(r.ocorrencias))
        (o.Erro() ? r.qtdErros : r.qtdAdvertencias)++;
    // One finding whose message has a semicolon and quotes, for the CSV.
    r.ocorrencias[5].mensagem = QStringLiteral("Valor \"12;5\" inválido; use vírgula");
    return r;
}

QString Celula(const QAbstractItemModel *m, int linha, int coluna)
{
    return m->index(linha, coluna).data().toString();
}

template<class T>
T *Filho(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(QLatin1String(nome));
    if (!c)
        qFatal("control %s not found", nome);
    return c;
}

// Clicks the header of a column, as the user sorts.
void ClicaTitulo(QTreeView *t, int coluna)
{
    QHeaderView *h = t->header();
    const int x = h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

} // namespace

class TstListas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ordena_data();
    void ordena();
    void filtra();
    void copia();
    void exporta();
    void exportaPeloBotao();
    void exportaComFalha_data();
    void exportaComFalha();
    void linhasInteiras();
    void errosRepetidosUmaVez();
    void errosCopiaEExporta();
    void errosEmGrandeQuantidade();

private:
    QTemporaryDir m_dir;
};

void TstListas::initTestCase()
{
    DefineCaixaMensagem([](QWidget *, QMessageBox::Icon, const QString &texto, QMessageBox::StandardButtons) {
        qWarning("box: %s", qPrintable(texto));
        return QMessageBox::Ok;
    });
}

void TstListas::ordena_data()
{
    QTest::addColumn<int>("coluna");
    QTest::newRow("line") << int(TModeloValidacao::ColLinha);
    QTest::newRow("rule") << int(TModeloValidacao::ColRegra);
    QTest::newRow("register") << int(TModeloValidacao::ColRegistro);
    QTest::newRow("finding") << int(TModeloValidacao::ColOcorrencia);
}

// A click on a title sorts by it, a second the other way, a third gives the
// validator's order back.
void TstListas::ordena()
{
    QFETCH(int, coluna);
    TListaValidacao lista;
    lista.resize(900, 600);
    lista.show();
    const TResultadoValidacao achados = MuitosAchados();
    lista.Mostra(achados, m_dir.filePath("SPED.TXT"));
    QTreeView *t = lista.Lista();
    const QAbstractItemModel *m = t->model();
    QCOMPARE(m->rowCount(), kAchados);
    // The order of the column: numbers as numbers, texts as texts.
    const auto chave = [&](int linha) -> QVariant {
        const QString texto = Celula(m, linha, coluna);
        return coluna == TModeloValidacao::ColLinha ? QVariant(texto.toLongLong()) : QVariant(texto.toLower());
    };
    const auto antes = [&](const QVariant &a, const QVariant &b) {
        return coluna == TModeloValidacao::ColLinha ? a.toLongLong() < b.toLongLong() : a.toString() < b.toString();
    };
    for (Qt::SortOrder ordem : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        ClicaTitulo(t, coluna);
        QCOMPARE(t->header()->sortIndicatorSection(), coluna);
        QCOMPARE(t->header()->sortIndicatorOrder(), ordem);
        for (int i = 1; i < kAchados; ++i) {
            const QVariant a = chave(i - 1);
            const QVariant b = chave(i);
            QVERIFY2(ordem == Qt::AscendingOrder ? !antes(b, a) : !antes(a, b),
                     qPrintable(QStringLiteral("row %1: %2 / %3").arg(i).arg(a.toString(), b.toString())));
        }
    }
    ClicaTitulo(t, coluna);
    QCOMPARE(t->header()->sortIndicatorSection(), -1);
    for (int i : {0, 1, 5000, kAchados - 1})
        QCOMPARE(Celula(m, i, TModeloValidacao::ColLinha), QString::number(achados.ocorrencias.at(i).linha));
}

// The text found in any column, the rule from the list with its count, both together.
void TstListas::filtra()
{
    TListaValidacao lista;
    lista.show();
    lista.Mostra(MuitosAchados(), m_dir.filePath("SPED.TXT"));
    const QAbstractItemModel *m = lista.Lista()->model();
    auto *regras = Filho<QComboBox>(&lista, "cmbGrupoValidacao");
    auto *texto = Filho<QLineEdit>(&lista, "txtFiltroValidacao");
    auto *contagem = Filho<QLabel>(&lista, "lblContagemValidacao");
    QCOMPARE(contagem->text(), QStringLiteral("100.000"));
    // The rules, the largest first, each with its count.
    QStringList itens;
    for (int i = 0; i < regras->count(); ++i)
        itens << regras->itemText(i);
    QCOMPARE(itens, (QStringList{"Todas as regras (100.000)", "DOC-08: 99.986", "PUI-12: 10", "AMT-06: 4"}));

    regras->setCurrentIndex(regras->findText("PUI-12: 10"));
    QCOMPARE(m->rowCount(), 10);
    for (int i = 0; i < m->rowCount(); ++i)
        QCOMPARE(Celula(m, i, TModeloValidacao::ColRegra), QStringLiteral("PUI-12"));
    QCOMPARE(contagem->text(), QStringLiteral("10 de 100.000"));

    // Typed: applied a moment after the last key, or at once with Enter.
    regras->setCurrentIndex(0);
    texto->setFocus();
    QTest::keyClicks(texto, "nota 12345)");
    QTRY_COMPARE(m->rowCount(), 1);
    QVERIFY(Celula(m, 0, TModeloValidacao::ColOcorrencia).endsWith("(nota 12345)"));
    texto->clear();
    QTest::keyClicks(texto, "cpf");
    QTest::keyClick(texto, Qt::Key_Return);
    QCOMPARE(m->rowCount(), 4); // the register's field, case ignored
    regras->setCurrentIndex(regras->findText("DOC-08: 99.986"));
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(contagem->text(), QStringLiteral("0 de 100.000"));
    texto->clear();
    QTest::keyClick(texto, Qt::Key_Return);
    QCOMPARE(m->rowCount(), 99986);
    // The filter holds while the list is sorted.
    ClicaTitulo(lista.Lista(), TModeloValidacao::ColLinha);
    QCOMPARE(m->rowCount(), 99986);
    QCOMPARE(Celula(m, 0, TModeloValidacao::ColRegra), QStringLiteral("DOC-08"));
}

// Ctrl+C and the context menu copy the selected rows: each finding whole.
void TstListas::copia()
{
    TListaValidacao lista;
    lista.show();
    const TResultadoValidacao achados = MuitosAchados();
    lista.Mostra(achados, m_dir.filePath("SPED.TXT"));
    QTreeView *t = lista.Lista();
    QApplication::clipboard()->clear();
    t->setFocus();
    t->setCurrentIndex(t->model()->index(2, 0));
    t->selectionModel()->select(t->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t->selectionModel()->select(t->model()->index(99999, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    const QString esperado =
        QStringList{achados.ocorrencias.at(2).Texto(), achados.ocorrencias.at(4).Texto(), achados.ocorrencias.at(99999).Texto()}
            .join(u'\n');
    QCOMPARE(QApplication::clipboard()->text(), esperado);
    QVERIFY(esperado.startsWith("[ERRO DOC-08] Linha "));

    // The context menu's "Copiar", on a row outside the selection: that row.
    QApplication::clipboard()->clear();
    bool copiou = false;
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList acoes;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                acoes << a->text();
        QVERIFY2(acoes.contains("&Copiar") && acoes.contains("&Exportar CSV…") && acoes.contains("Mostrar só DOC-08")
                     && acoes.contains("&Mostrar a linha do arquivo"),
                 qPrintable(acoes.join('|')));
        for (QAction *a : menu->actions())
            if (a->text() == "&Copiar") {
                menu->close();
                a->trigger();
                copiou = true;
            }
    });
    const QRect r = t->visualRect(t->model()->index(7, 1));
    emit t->customContextMenuRequested(r.center());
    QVERIFY(copiou);
    QCOMPARE(QApplication::clipboard()->text(), achados.ocorrencias.at(7).Texto());
}

// The rows shown, as a spreadsheet in Brazil opens them.
void TstListas::exporta()
{
    TListaValidacao lista;
    const TResultadoValidacao achados = MuitosAchados();
    lista.Mostra(achados, m_dir.filePath("SPED.TXT"));
    const QString csv = m_dir.filePath("achados.csv");
    QCOMPARE(lista.ExportaCsv(csv), QString());
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "Linha;Gravidade;Regra;Registro;Campo;Valor encontrado;Valor esperado;"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> linhas = bytes.mid(3).chopped(2).split('\n');
    QCOMPARE(linhas.size(), kAchados + 1);
    QCOMPARE(QString::fromUtf8(linhas.at(0)), QString::fromUtf8("Linha;Gravidade;Regra;Registro;Campo;Valor encontrado;Valor esperado;Ocorrência\r"));
    const TOcorrencia &o = achados.ocorrencias.at(0);
    QCOMPARE(QString::fromUtf8(linhas.at(1)), QStringLiteral("%1;Erro;DOC-08;C100;CHV_NFE;%2;;%3\r").arg(o.linha).arg(o.valor, o.mensagem));
    // A field with a semicolon or quotes goes between quotes.
    QVERIFY2(linhas.at(6).endsWith(";\"Valor \"\"12;5\"\" inválido; use vírgula\"\r"), linhas.at(6).constData());
    QVERIFY(linhas.last().contains(";Advertência;PUI-12;0200;COD_BARRA;"));
    f.close();

    // Filtered: only the rows shown.
    Filho<QComboBox>(&lista, "cmbGrupoValidacao")->setCurrentIndex(3); // AMT-06
    QCOMPARE(lista.ExportaCsv(csv), QString());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count("\r\n"), 1 + 4);
    // A folder that cannot take the file: the reason, and nothing left behind.
    QVERIFY(!lista.ExportaCsv(m_dir.filePath("nao/existe/achados.csv")).isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir.filePath("nao")));
}

// A step of the writing that fails: the reason in Portuguese, naming the
// file, and the file that had the name as it was.
void TstListas::exportaComFalha_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("gravação") << "Grava" << ENOSPC << QStringLiteral("disco cheio");
    QTest::newRow("sincronização") << "Sincroniza" << EIO << QString();
    QTest::newRow("troca de nome") << "Renomeia" << EACCES << QStringLiteral("permissão negada");
}

void TstListas::exportaComFalha()
{
    QFETCH(QString, operacao);
    QFETCH(int, erro);
    QFETCH(QString, motivo);
    TListaValidacao lista;
    lista.Mostra(MuitosAchados(), m_dir.filePath("SPED.TXT"));
    const QString csv = m_dir.filePath("anterior.csv");
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("anterior");
    }
    SistemaComFalha sistema(operacao, QString(), 1, erro);
    const QString mensagem = lista.ExportaCsv(csv);
    QVERIFY(sistema.falhou);
    QVERIFY2(mensagem.contains(QDir::toNativeSeparators(csv)), qPrintable(mensagem));
    QVERIFY2(mensagem.contains(motivo), qPrintable(mensagem));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("anterior"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("anterior.csv*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("anterior.csv")});
}

// "Exportar CSV…": the file is asked for in Qt's own dialog, the list's file
// name proposed.
void TstListas::exportaPeloBotao()
{
    TListaValidacao lista;
    lista.show();
    lista.Mostra(MuitosAchados(), m_dir.filePath("JANEIRO.TXT"));
    const QString destino = m_dir.filePath("pelo-botao.csv");
    QString proposto;
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->objectName(), QStringLiteral("dlgExportarValidacao"));
        proposto = dlg->selectedFiles().value(0);
        dlg->selectFile(destino);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    Filho<QToolButton>(&lista, "btnExportarValidacao")->click();
    QCOMPARE(QFileInfo(proposto).fileName(), QString::fromUtf8("JANEIRO - validação.csv"));
    QCOMPARE(QFileInfo(destino).size() > 100000 * 40, true);
}

// The line column is as wide as the file's highest line number, which the
// first rows of the list (the file's first lines) do not have.
void TstListas::linhasInteiras()
{
    TListaValidacao lista;
    lista.resize(600, 400);
    lista.show();
    lista.Mostra(MuitosAchados(), m_dir.filePath("SPED.TXT"));
    QTreeView *t = lista.Lista();
    qint64 maior = 0;
    for (int i = 0; i < kAchados; ++i)
        maior = qMax(maior, Celula(t->model(), i, 0).toLongLong());
    QCOMPARE(maior, qint64(11999893));
    const int margem = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin);
    QVERIFY2(t->header()->sectionSize(0) >= t->fontMetrics().horizontalAdvance(QString::number(maior)) + margem,
             qPrintable(QString::number(t->header()->sectionSize(0))));
}

// The same entry met again is one row with its count; the hint is a column of
// its own; the row under the cursor is shown whole below the list.
void TstListas::errosRepetidosUmaVez()
{
    TListaErros lista;
    lista.resize(700, 400);
    lista.show();
    const QString cliente = QStringLiteral("[ERRO 0150.03] NOME do Cliente Inválido (Cód= C5)");
    const QString dica = QStringLiteral("Corrigir o Cadastro de Cliente com o CODIGO:\"C5\"");
    for (int i = 0; i < 3; ++i)
        lista.Acrescenta(cliente, dica);
    lista.Acrescenta(cliente, QStringLiteral("outra dica")); // another hint: another entry
    lista.Acrescenta(QStringLiteral("[ERRO 0001.08] Fone do Emitente Invalido"), QStringLiteral("Entre em contato com o suporte"));
    lista.Descarrega();
    QTreeView *t = Filho<QTreeView>(&lista, "tvwListaErro");
    const QAbstractItemModel *m = t->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->headerData(TModeloErros::ColDica, Qt::Horizontal).toString(), QStringLiteral("Como corrigir"));
    QCOMPARE(Celula(m, 0, TModeloErros::ColCodigo), QStringLiteral("0150.03"));
    QCOMPARE(Celula(m, 0, TModeloErros::ColMensagem), cliente);
    QCOMPARE(Celula(m, 0, TModeloErros::ColDica), dica);
    QCOMPARE(Celula(m, 0, TModeloErros::ColVezes), QStringLiteral("3"));
    QCOMPARE(Celula(m, 1, TModeloErros::ColVezes), QStringLiteral("1"));
    QVERIFY(!t->isColumnHidden(TModeloErros::ColDica));
    QVERIFY(t->columnWidth(TModeloErros::ColDica) > 100);
    QCOMPARE(m->index(0, 1).data(Qt::ToolTipRole).toString(), cliente + " (3 vezes)\n    " + dica);

    // Reported again after the batch: the count grows in place.
    lista.Acrescenta(cliente, dica);
    lista.Descarrega();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(Celula(m, 0, TModeloErros::ColVezes), QStringLiteral("4"));

    auto *detalhe = Filho<QLabel>(&lista, "lblDetalheErro");
    t->setCurrentIndex(m->index(0, 0));
    QCOMPARE(detalhe->text(), cliente + " (4 vezes)\nComo corrigir: " + dica);
    QVERIFY(detalhe->wordWrap());

    // Sorted by the count, by the code; filtered by code.
    ClicaTitulo(t, TModeloErros::ColVezes);
    QCOMPARE(Celula(m, 2, TModeloErros::ColVezes), QStringLiteral("4"));
    ClicaTitulo(t, TModeloErros::ColCodigo);
    QCOMPARE(Celula(m, 0, TModeloErros::ColCodigo), QStringLiteral("0001.08"));
    auto *codigos = Filho<QComboBox>(&lista, "cmbGrupoErros");
    QCOMPARE(codigos->itemText(1), QStringLiteral("0150.03: 2"));
    codigos->setCurrentIndex(2);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(Celula(m, 0, TModeloErros::ColCodigo), QStringLiteral("0001.08"));
}

// Copy gives each entry with its hint; the CSV has the code, the message,
// the hint and the count.
void TstListas::errosCopiaEExporta()
{
    TListaErros lista;
    lista.show();
    lista.Acrescenta(QStringLiteral("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 10)"), QString());
    lista.Acrescenta(QStringLiteral("[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C6)"),
                     QStringLiteral("Corrigir o Cadastro de Cliente com o CODIGO:\"C6\""));
    lista.Acrescenta(QStringLiteral("[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C6)"),
                     QStringLiteral("Corrigir o Cadastro de Cliente com o CODIGO:\"C6\""));
    lista.Descarrega();
    QTreeView *t = lista.Lista();
    t->setFocus();
    t->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 10)\n"
                               "[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C6) (2 vezes)\n"
                               "    Corrigir o Cadastro de Cliente com o CODIGO:\"C6\""));
    const QString csv = m_dir.filePath("erros.csv");
    QCOMPARE(lista.ExportaCsv(csv), QString());
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QString::fromUtf8("\xEF\xBB\xBF" "Código;Erro;Como corrigir;Vezes\r\n"
                               "0200.010;[ERRO 0200.010] UNIDADE do Produto inválida (Cód= 10);;1\r\n"
                               "0150.07;[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= C6);"
                               "\"Corrigir o Cadastro de Cliente com o CODIGO:\"\"C6\"\"\";2\r\n"));
}

// 100,000 entries of a run reach the list in batches, one row each.
void TstListas::errosEmGrandeQuantidade()
{
    TListaErros lista;
    lista.show();
    for (int i = 0; i < kAchados; ++i)
        lista.Acrescenta(QStringLiteral("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= %1)").arg(i),
                         QStringLiteral("Corrigir o Cadastro de Produtos com o CODIGO:\"%1\"").arg(i));
    QTRY_COMPARE(lista.Lista()->model()->rowCount(), kAchados); // the batch comes by itself
    QCOMPARE(Filho<QComboBox>(&lista, "cmbGrupoErros")->itemText(1), QStringLiteral("0200.010: 100.000"));
    auto *texto = Filho<QLineEdit>(&lista, "txtFiltroErros");
    texto->setText(QStringLiteral("\"99999\""));
    lista.AplicaFiltro();
    QCOMPARE(lista.Lista()->model()->rowCount(), 1);
}

QTEST_MAIN(TstListas)
#include "tst_listas.moc"
