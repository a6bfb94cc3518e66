// The main window's view of a run: the progress bar and its line, the run
// summary after a file was written and the chart of the ICMS by CFOP.
#include "generation/CalculoIcms.h"
#include "JanelasTeste.h"
#include "app/RetornoJanela.h"
#include "app/TGraficoIcmsCfop.h"
#include "app/TPainelAndamento.h"
#include "app/TPainelResumo.h"
#include "app/TT_Principal.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {

// The row of the summary list with that text in its first column, at any
// depth; the test stops when there is none.
QTreeWidgetItem *Item(QTreeWidget *lista, const QString &texto)
{
    const QList<QTreeWidgetItem *> achados = lista->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (achados.size() != 1)
        qFatal("summary row \"%s\" found %d times", qPrintable(texto), int(achados.size()));
    return achados.value(0);
}

// The child of a summary row with that text.
QTreeWidgetItem *Sob(QTreeWidgetItem *pai, const QString &texto)
{
    for (int i = 0; i < pai->childCount(); ++i)
        if (pai->child(i)->text(0) == texto)
            return pai->child(i);
    qFatal("no row \"%s\" under \"%s\"", qPrintable(texto), qPrintable(pai->text(0)));
    return nullptr;
}

// The longest horizontal run of pixels of that colour.
int MaiorFaixa(const QImage &imagem, const QColor &cor)
{
    int maior = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        int faixa = 0;
        for (int x = 0; x < imagem.width(); ++x) {
            faixa = imagem.pixelColor(x, y).rgb() == cor.rgb() ? faixa + 1 : 0;
            maior = qMax(maior, faixa);
        }
    }
    return maior;
}

TAndamento Andamento(const QString &etapa, qint64 feitos, qint64 total, qint64 decorrido, qint64 restante)
{
    TAndamento a;
    a.etapa = etapa;
    a.feitos = feitos;
    a.total = total;
    a.decorridoMs = decorrido;
    a.restanteMs = restante;
    return a;
}

} // namespace

class TstResumoJanela : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init() { NovoCaso(); }
    void cleanup() { FimCaso(); }

    void resumoDaExecucao();
    void andamento_data();
    void andamento();
    void validacaoDepoisDaGravacao();
    void barraDaExecucaoInteira();
    void decorridoACadaSegundo();
    void cancelamentoNoPainel();
    void apuracaoComMilhares();
    void valoresGrandesCabem();
    void graficoBarras();
    void graficoProporcional();

private:
    // January 2024 of the test company: an authorized NF-e with two CFOPs, a
    // cancelled one, an NFC-e, and the inventory of the year before.
    void Movimento();
};

void TstResumoJanela::Movimento()
{
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", "CLIENTE"}, {"CPF", "12345678909"},
                                          {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    const auto nota = [this](int nnf, const QString &modelo, int cstat, double vnf) {
        m_erp->Insere("NFE", QVariantMap{{"NNF", nnf}, {"MODELO", modelo}, {"SERIE", "1"}, {"CSTAT", cstat},
                                         {"CHNFE", QStringLiteral("5124%1").arg(nnf, 40, 10, QChar(u'0'))},
                                         {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 30))}, {"DEST", 123},
                                         {"TPOPR", "V"}, {"CODOPR", nnf}, {"VNF", vnf}, {"VPROD", vnf},
                                         {"VBC", vnf}, {"VICMS", 0.0}});
    };
    const auto item = [this](int nnf, const QString &modelo, const QString &cfop, double aliquota, double valor,
                             double icms) {
        m_erp->Insere("NFE_ITEM", QVariantMap{{"NNF", nnf}, {"MODELO", modelo}, {"SERIE", "1"}, {"ICMS_CST", "000"},
                                              {"PROD_CFOP", cfop}, {"ICMS_PICMS", aliquota}, {"PROD_VPROD", valor},
                                              {"ICMS_VBC", valor}, {"ICMS_VICMS", icms}});
    };
    nota(1, "55", 100, 150.0);
    item(1, "55", "5102", 18.0, 100.0, 18.0);
    item(1, "55", "6102", 12.0, 50.0, 6.0);
    nota(2, "55", 101, 80.0);
    item(2, "55", "5102", 18.0, 80.0, 14.4);
    nota(3, "65", 100, 20.0);
    item(3, "65", "5102", 17.0, 20.0, 3.4);
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", 1}, {"NOME", "PRODUTO 1"}, {"UNIDADE", "UN"},
                                          {"TIPO_PRODUTO", "P"}});
    m_erp->Insere("INVENTARIO", QVariantMap{{"DATA", QDate(2023, 12, 31)}, {"COD_PRODUTO", 1},
                                            {"SALDO_INVENTARIO", 10.0}, {"CUSTO_UNIT", 2.5}, {"CUSTO_TOTAL", 25.0},
                                            {"IND_PROP", 0}, {"PARTICIPANTE", QVariant()}});
}

// After a run that wrote its file: the summary of what it holds, the chart's
// bars and a full progress bar; a next run empties them from its start.
void TstResumoJanela::resumoDaExecucao()
{
    CriaErp();
    Movimento();
    auto w = AbrePrincipal();
    QVERIFY(w);
    auto *lista = Filho<QTreeWidget>(w.get(), "tvwResumo");
    auto *grafico = Filho<TGraficoIcmsCfop>(w.get(), "graficoIcmsCfop");
    auto *barra = Filho<QProgressBar>(w.get(), "pbAndamento");
    auto *linha = Filho<QLabel>(w.get(), "lblAndamento");
    auto *abas = Filho<QTabWidget>(w.get(), "tabResultado");
    QCOMPARE(lista->topLevelItemCount(), 0);
    QCOMPARE(barra->value(), 0);

    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    Filho<QRadioButton>(w.get(), "btnConsiderarInventario")->setChecked(true);
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    QSignalSpy andamentos(w->findChild<RetornoJanela *>("RetornoJanela"), &RetornoJanela::Andamento);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));

    // The run reported its stages, and the bar ends full.
    QVERIFY(!andamentos.isEmpty());
    QCOMPARE(barra->value(), 100);
    QVERIFY2(linha->text().startsWith(QString::fromUtf8("Geração concluída — 100% — decorrido 00:")),
             qPrintable(linha->text()));
    // The error list stays in front; the summary is on the tab beside it.
    QVERIFY(Filho<QTreeView>(w.get(), "tvwListaErro")->isVisible());
    QCOMPARE(abas->tabText(abas->indexOf(Filho<QWidget>(w.get(), "grpResumo"))),
             QString::fromUtf8("Resumo da Geração"));

    QTreeWidgetItem *docs = Item(lista, "Documentos");
    QCOMPARE(docs->text(1), QStringLiteral("3"));
    QCOMPARE(Sob(docs, QString::fromUtf8("C100 55 NF-e, 00 regular"))->text(1),
             QStringLiteral("1"));
    QTreeWidgetItem *canceladas = Sob(docs, QString::fromUtf8("C100 55 NF-e, 02 cancelado"));
    QCOMPARE(canceladas->text(1), QStringLiteral("1"));
    QCOMPARE(canceladas->toolTip(0), QString::fromUtf8("C100 modelo 55 (NF-e), situação 02 (cancelado)"));
    QCOMPARE(Sob(docs, QString::fromUtf8("C100 65 NFC-e, 00 regular"))->text(1),
             QStringLiteral("1"));
    QTreeWidgetItem *saidas = Item(lista, QString::fromUtf8("Saídas"));
    QCOMPARE(saidas->text(1), QStringLiteral("3"));
    QCOMPARE(saidas->text(2), QStringLiteral("170,00")); // the cancelled note carries no amount
    QCOMPARE(saidas->text(3), QStringLiteral("27,40"));
    QTreeWidgetItem *c5102 = Sob(saidas, "CFOP 5102");
    QCOMPARE(c5102->text(2), QStringLiteral("120,00"));
    QCOMPARE(c5102->text(3), QStringLiteral("21,40"));
    QCOMPARE(Sob(saidas, "CFOP 6102")->text(3), QStringLiteral("6,00"));
    QTreeWidgetItem *entradas = Item(lista, "Entradas");
    QCOMPARE(entradas->text(1), QStringLiteral("0"));
    QCOMPARE(entradas->childCount(), 0);
    QCOMPARE(Item(lista, QString::fromUtf8("Inventário"))->text(2), QStringLiteral("25,00"));
    QTreeWidgetItem *registros = Item(lista, "Registros");
    QCOMPARE(Sob(registros, "C100")->text(1), QStringLiteral("3"));
    QCOMPARE(Sob(registros, "H010")->text(1), QStringLiteral("1"));
    QCOMPARE(registros->text(1), QString::number(w->UltimoResultado().resumo->linhas));
    QVERIFY(Item(lista, QString::fromUtf8("Tempo da geração"))->text(1).startsWith("00:"));

    const QList<TGraficoIcmsCfop::Barra> barras = grafico->Barras();
    QCOMPARE(barras.size(), 2);
    QCOMPARE(barras.at(0).cfop, QStringLiteral("5102"));
    QCOMPARE(barras.at(0).icms, 2140);
    QVERIFY(!barras.at(0).entrada);
    QCOMPARE(barras.at(1).cfop, QStringLiteral("6102"));
    QCOMPARE(barras.at(1).icms, 600);

    // A refused period starts no run: the last run's summary stays.
    const int linhasAntes = lista->topLevelItemCount();
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2012");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2012");
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(!fim.wait(300));
    QVERIFY(w->UltimoResultado().gerado());
    QCOMPARE(lista->topLevelItemCount(), linhasAntes);
    QCOMPARE(grafico->Barras().size(), 2);
}

void TstResumoJanela::andamento_data()
{
    QTest::addColumn<TAndamento>("andamento");
    QTest::addColumn<int>("percentual");
    QTest::addColumn<QString>("texto");
    // One report alone, as the first of a run: the bar and the line are of
    // the whole run, the stages before it over with nothing in them, those
    // after it weighed by a usual month.
    QTest::newRow("start of a stage: no pace yet")
        << Andamento(QString::fromUtf8("Notas de compra"), 0, 200, 1200, -1) << 0
        << QString::fromUtf8("Notas de compra — 0% — decorrido 00:00:01");
    QTest::newRow("under way: the run's share, the run's time left")
        << Andamento(QString::fromUtf8("NF-e e NFC-e de saída"), 45, 100, 12000, 15000) << 3
        << QString::fromUtf8("NF-e e NFC-e de saída — 3% — decorrido 00:00:12, restante 00:04:58");
    QTest::newRow("the writing done: never full before the file is in place")
        << Andamento(QString::fromUtf8("Gravação do arquivo"), 3000, 3000, 3723000, 0) << 99
        << QString::fromUtf8("Gravação do arquivo — 99% — decorrido 01:02:03, restante 00:00:38");
    QTest::newRow("nothing to read") << Andamento(QString::fromUtf8("Inventário"), 0, 0, 500, 0) << 0
                                     << QString::fromUtf8("Inventário — 0% — decorrido 00:00:01");
}

// A report of the run, made on the worker thread, moves the bar and the line.
void TstResumoJanela::andamento()
{
    QFETCH(TAndamento, andamento);
    QFETCH(int, percentual);
    QFETCH(QString, texto);
    TT_Principal w;
    auto *retorno = w.findChild<RetornoJanela *>("RetornoJanela");
    QVERIFY(retorno);
    auto *barra = Filho<QProgressBar>(&w, "pbAndamento");
    auto *linha = Filho<QLabel>(&w, "lblAndamento");
    barra->setValue(percentual == 0 ? 50 : 0); // so the report has to change it
    QThread *t = QThread::create([&] { retorno->MostraAndamento(andamento); });
    t->start();
    QVERIFY(t->wait(10000));
    delete t;
    QTRY_COMPARE(linha->text(), texto);
    QCOMPARE(barra->value(), percentual);
}

// While the file written is validated the panel says so, with a busy bar and
// no time left claimed; the end of the run fills the bar again.
void TstResumoJanela::validacaoDepoisDaGravacao()
{
    TPainelAndamento painel;
    auto *barra = painel.findChild<QProgressBar *>();
    auto *linha = painel.findChild<QLabel *>();
    QVERIFY(barra && linha);
    TAndamento gravacao;
    gravacao.etapa = QString::fromUtf8("Gravação do arquivo");
    gravacao.feitos = gravacao.total = 10;
    gravacao.decorridoMs = 1000;
    gravacao.restanteMs = 0;
    painel.Mostra(gravacao);
    painel.Valida();
    QVERIFY2(linha->text().startsWith(QString::fromUtf8("Arquivo gravado; validando o arquivo… — decorrido ")),
             qPrintable(linha->text()));
    QCOMPARE(barra->maximum(), 0);
    painel.Conclui(2000);
    QCOMPARE(barra->maximum(), 100);
    QCOMPARE(barra->value(), 100);
    QVERIFY(linha->text().startsWith(QString::fromUtf8("Geração concluída")));
}

// One bar for the whole run: through the stages of a month (each counted as
// it starts) it only goes forward, the line names the stage under way, and it
// is full only once the file is written.
void TstResumoJanela::barraDaExecucaoInteira()
{
    TT_Principal w;
    QCOMPARE(w.findChildren<QProgressBar *>().size(), 1);
    auto *painel = Filho<TPainelAndamento>(&w, "pnlAndamento");
    auto *barra = Filho<QProgressBar>(&w, "pbAndamento");
    auto *linha = Filho<QLabel>(&w, "lblAndamento");
    painel->Inicia();
    QCOMPARE(barra->value(), 0);
    const QList<QPair<QString, qint64>> etapas{
        {QString::fromUtf8("NF-e e NFC-e não autorizadas"), 4},  {QString::fromUtf8("NF-e e NFC-e de saída"), 9000},
        {QString::fromUtf8("Notas de compra"), 120},              {QString::fromUtf8("Transferências de entrada"), 0},
        {QString::fromUtf8("Reduções Z e cupons fiscais"), 0},    {QString::fromUtf8("Recebimentos do período"), 3000},
        {QString::fromUtf8("Gravação do arquivo"), 50000}};
    int anterior = 0;
    int aoFimDasSaidas = 0;
    qint64 decorrido = 0;
    for (const auto &[etapa, total] : etapas) {
        for (qint64 feitos = 0;; feitos = qMin(total, feitos + qMax<qint64>(1, total / 10))) {
            decorrido += 100;
            painel->Mostra(Andamento(etapa, feitos, total, decorrido, -1));
            QVERIFY2(barra->value() >= anterior, qPrintable(QStringLiteral("%1 %2: %3 < %4").arg(etapa).arg(feitos).arg(barra->value()).arg(anterior)));
            QVERIFY2(barra->value() < 100, qPrintable(etapa));
            QVERIFY2(linha->text().startsWith(etapa + QString::fromUtf8(" — %1% — decorrido ").arg(barra->value())),
                     qPrintable(linha->text()));
            anterior = barra->value();
            if (feitos >= total)
                break;
        }
        if (etapa == QString::fromUtf8("NF-e e NFC-e de saída"))
            aoFimDasSaidas = barra->value();
    }
    // The big stages weigh most: the month's sales are well into the bar, and
    // the writing ends it near full.
    QVERIFY2(aoFimDasSaidas >= 30 && aoFimDasSaidas <= 85, qPrintable(QString::number(aoFimDasSaidas)));
    QVERIFY2(anterior >= 95, qPrintable(QString::number(anterior)));
    painel->Conclui(decorrido);
    QCOMPARE(barra->value(), 100);
    QVERIFY(linha->text().startsWith(QString::fromUtf8("Geração concluída — 100% — decorrido ")));
}

// While a run goes on the elapsed time moves every second, reports or not.
void TstResumoJanela::decorridoACadaSegundo()
{
    TPainelAndamento painel;
    auto *linha = painel.findChild<QLabel *>(QStringLiteral("lblAndamento"));
    QVERIFY(linha);
    painel.Inicia();
    QCOMPARE(linha->text(), QString::fromUtf8("Preparando a geração — 0% — decorrido 00:00:00"));
    QTRY_COMPARE_WITH_TIMEOUT(linha->text(), QString::fromUtf8("Preparando a geração — 0% — decorrido 00:00:01"), 5000);
    painel.Mostra(Andamento(QString::fromUtf8("Notas de compra"), 1, 10, 200, -1));
    QTRY_VERIFY_WITH_TIMEOUT(linha->text().contains(QString::fromUtf8("decorrido 00:00:02")), 5000);
    QVERIFY(linha->text().startsWith(QString::fromUtf8("Notas de compra — ")));
}

// A cancelled run: the panel says so, with no percent or time left claimed;
// a failure that read nothing leaves it empty.
void TstResumoJanela::cancelamentoNoPainel()
{
    TPainelAndamento painel;
    auto *linha = painel.findChild<QLabel *>(QStringLiteral("lblAndamento"));
    auto *barra = painel.findChild<QProgressBar *>();
    painel.Inicia();
    painel.Mostra(Andamento(QString::fromUtf8("NF-e e NFC-e de saída"), 58, 100, 9000, 5000));
    painel.Cancela();
    QVERIFY2(linha->text().startsWith(QString::fromUtf8("Geração cancelada; nenhum arquivo gravado — decorrido 00:00:")),
             qPrintable(linha->text()));
    QVERIFY(!linha->text().contains(u'%'));
    QVERIFY(!linha->text().contains(QStringLiteral("restante")));
    QCOMPARE(barra->value(), 0);
    QVERIFY(!painel.EmAndamento());

    painel.Inicia();
    painel.Interrompe();
    QCOMPARE(linha->text(), QString());
}

// The assessment line groups the thousands as the summary does.
void TstResumoJanela::apuracaoComMilhares()
{
    TCalculoIcms::Totais t;
    t.Debitos = 180876148;
    t.Creditos = 99;
    t.SaldoCredorAnterior = 100000;
    t.SaldoCredorTransportar = 0;
    t.IcmsRecolher = 1234567890123;
    QCOMPARE(t.Resumo(), (QStringList{QString::fromUtf8("Débitos: 1.808.761,48"), QString::fromUtf8("Créditos: 0,99"),
                                      "Saldo credor anterior: 1.000,00", "Saldo credor a transportar: 0,00",
                                      "ICMS a recolher: 12.345.678.901,23"}));
}

// Amounts of tens of millions are shown whole in their columns.
void TstResumoJanela::valoresGrandesCabem()
{
    TResumoGeracao resumo;
    resumo.saidas.valorDocumentos = 9876543210123;
    resumo.saidas.porCfop = {{"5102", 9876543210123, 123456789012}};
    TPainelResumo painel;
    painel.Mostra(resumo);
    auto *lista = painel.findChild<QTreeWidget *>(QStringLiteral("tvwResumo"));
    QVERIFY(lista);
    int achados = 0;
    for (QTreeWidgetItemIterator it(lista); *it; ++it)
        for (int c : {2, 3}) {
            const QString texto = (*it)->text(c);
            if (texto.size() < 10)
                continue;
            ++achados;
            QVERIFY2(lista->columnWidth(c) > lista->fontMetrics().horizontalAdvance(texto), qPrintable(texto));
        }
    QVERIFY(achados > 0);
}

// The bars of a summary: the CFOPs with ICMS, outgoing first, in the order of
// the summary; an empty chart when the month has no ICMS.
void TstResumoJanela::graficoBarras()
{
    TResumoGeracao resumo;
    resumo.saidas.porCfop = {{"5102", 10000, 1800}, {"5405", 5000, 0}, {"6102", 2000, 240}};
    resumo.entradas.porCfop = {{"1102", 8000, 960}, {"1403", 3000, 0}};
    TGraficoIcmsCfop grafico;
    grafico.Mostra(resumo);
    const QList<TGraficoIcmsCfop::Barra> barras = grafico.Barras();
    QStringList vistas;
    for (const TGraficoIcmsCfop::Barra &b : barras)
        vistas << QStringLiteral("%1 %2 %3").arg(b.cfop, b.entrada ? "E" : "S").arg(b.icms);
    QCOMPARE(vistas, (QStringList{"5102 S 1800", "6102 S 240", "1102 E 960"}));
    QVERIFY(grafico.toolTip().contains(QString::fromUtf8("1102 (entrada): 9,60")));

    grafico.Mostra(TResumoGeracao());
    QVERIFY(grafico.Barras().isEmpty());
    QCOMPARE(TGraficoIcmsCfop::TextoVazio(), QString::fromUtf8("Sem ICMS no período"));
}

// The bars are as long as their amounts say and grow with the widget.
void TstResumoJanela::graficoProporcional()
{
    TResumoGeracao resumo;
    resumo.saidas.porCfop = {{"5102", 10000, 2000}};
    resumo.entradas.porCfop = {{"1102", 8000, 1000}};
    TGraficoIcmsCfop grafico;
    grafico.Mostra(resumo);
    const QColor saida(31, 97, 170);
    const QColor entrada(224, 122, 20);
    int anterior = 0;
    for (int largura : {360, 720}) {
        grafico.resize(largura, 200);
        const QImage imagem = grafico.grab().toImage();
        const int s = MaiorFaixa(imagem, saida);
        const int e = MaiorFaixa(imagem, entrada);
        QVERIFY2(qAbs(s - 2 * e) <= 2, qPrintable(QStringLiteral("%1 / %2").arg(s).arg(e)));
        QVERIFY(s > anterior + largura / 4);
        anterior = s;
    }
}

QTEST_MAIN(TstResumoJanela)
#include "tst_resumo_janela.moc"
