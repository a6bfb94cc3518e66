// The main window's outcome of a run (one box, told after the file was
// validated), the folders checked before the ERP is read, the settings dialog
// opened from the window, and the stage names the run shows.
#include "Arquivos.h"
#include "ArquivoSped.h"
#include "JanelasTeste.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/TListaValidacao.h"
#include "app/DialogoConfiguracao.h"
#include "app/TT_Principal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TstDesfecho : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init() { NovoCaso(); }
    void cleanup() { FimCaso(); }

    void desfecho_data();
    void desfecho();
    void configuracoesPelaJanela();

private:
    // A file where a folder is expected: nothing can be created under it.
    QString ArquivoNoCaminho()
    {
        QFile f(m_dir->filePath("arquivo"));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
};

void TstDesfecho::desfecho_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("clean run: information with the path") << "limpo";
    QTest::newRow("ERP data problems: warning after the validation") << "problemas";
    QTest::newRow("validation findings only: warning, never success") << "validacao";
    QTest::newRow("validation warnings only: success, the warnings named") << "advertencias";
    QTest::newRow("output folder cannot be created: critical, nothing read") << "saida";
    QTest::newRow("base folder cannot be created: critical, previous file kept") << "base";
}

void TstDesfecho::desfecho()
{
    QFETCH(QString, caso);
    CriaErp();
    if (caso == u"limpo" || caso == u"validacao")
        m_erp->Executa("UPDATE PARAMETR SET FONE = '(65) 3321-4567' WHERE CODIGO = 1");
    if (caso == u"limpo" || caso == u"advertencias") { // the test company's CNPJ and IE have wrong check digits
        m_erp->Executa("UPDATE PARAMETR SET FONE = '(65) 3321-4567' WHERE CODIGO = 1");
        m_erp->Executa("UPDATE PARAMETR SET CGC = '11.222.333/0001-81', INSCRICAO = '13.123.456-0' WHERE CODIGO = 1");
    }
    if (caso == u"advertencias") {
        // One NFC-e sale: block E, not assessed, is the file's one warning.
        m_erp->Insere("NFE", QVariantMap{{"NNF", 7}, {"MODELO", "65"}, {"SERIE", "001"}, {"CSTAT", 100},
                                         {"CHNFE", ComDigito("51" "2401" "11222333000181" "65" "001" "000000007" "1" "00000007")},
                                         {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 0))}, {"DEST", 0},
                                         {"TPOPR", "V"}, {"CODOPR", 7}, {"VNF", 100.0}, {"VPROD", 100.0},
                                         {"VBC", 100.0}, {"VICMS", 17.0}});
        m_erp->Insere("NFE_ITEM", QVariantMap{{"NNF", 7}, {"MODELO", "65"}, {"SERIE", "001"}, {"ICMS_CST", "000"},
                                              {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 17.0}, {"PROD_VPROD", 100.0},
                                              {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 17.0}});
    }
    auto w = AbrePrincipal();
    QVERIFY(w);
    const QString saida = m_dir->filePath("saida");
    QVERIFY(QDir().mkpath(saida));
    {
        QFile f(saida + "/SPED.TXT");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("|0000|anterior|\r\n");
    }
    QString pastaRecusada;
    if (caso == u"saida") {
        pastaRecusada = ArquivoNoCaminho() + "/SPED";
        w->setPastaSaida(pastaRecusada);
    } else if (caso == u"base") {
        w->setPastaBase(ArquivoNoCaminho() + "/BASE");
        pastaRecusada = w->PastaBase() + "/DBSPED";
    }
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");

    // Every text the labels and the bar show while the run goes on.
    auto *lista = Filho<TListaValidacao>(w.get(), "grpValidacao");
    auto *barra = Filho<QProgressBar>(w.get(), "pbAndamento");
    QStringList textos;
    int maiorPercentual = 0;
    QTimer olha;
    connect(&olha, &QTimer::timeout, this, [&] {
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (!textos.contains(l->text()))
                textos << l->text();
        maiorPercentual = qMax(maiorPercentual, barra->value());
    });
    olha.start(1);
    // And what they read after each report of the run.
    QStringList etapas;
    connect(w->findChild<RetornoJanela *>("RetornoJanela"), &RetornoJanela::Andamento, this,
            [&] {
                for (const QLabel *l : w->findChildren<QLabel *>())
                    if (!textos.contains(l->text()))
                        textos << l->text();
                const QString etapa = Filho<QLabel>(w.get(), "Lbtxt")->text();
                if (!etapas.contains(etapa))
                    etapas << etapa;
            },
            Qt::QueuedConnection);
    // What the window shows when its box comes up.
    bool validadaAntesDaCaixa = false;
    QString andamentoNaCaixa;
    DefineCaixaMensagem([&](QWidget *, QMessageBox::Icon icone, const QString &texto, QMessageBox::StandardButtons b) {
        validadaAntesDaCaixa = lista->Modelo()->Resultado().lido;
        andamentoNaCaixa = Filho<QLabel>(w.get(), "lblAndamento")->text();
        m_caixas.append({icone, texto, b});
        return QMessageBox::Ok;
    });
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    olha.stop();
    Prepara(); // the recording box again

    const TResultadoGeracao r = w->UltimoResultado();
    QCOMPARE(m_caixas.size(), 1);
    const Caixa caixa = m_caixas.first();
    for (const QString &t : std::as_const(textos))
        QVERIFY2(!t.contains("Lendo Registro") && !t.contains("Gerando Registro"), qPrintable(t));

    if (caso == u"limpo" || caso == u"problemas" || caso == u"validacao" || caso == u"advertencias") {
        QVERIFY2(r.gerado(), qPrintable(r.mensagem));
        const QString arquivo = QDir(saida).absoluteFilePath("SPED.TXT");
        QVERIFY(validadaAntesDaCaixa);
        QVERIFY2(andamentoNaCaixa.startsWith(QString::fromUtf8("Geração concluída")), qPrintable(andamentoNaCaixa));
        // The stages were named by what they read.
        QVERIFY2(etapas.contains(QString::fromUtf8("NF-e e NFC-e de saída")), qPrintable(etapas.join('|')));
        QVERIFY2(etapas.contains(QString::fromUtf8("Gravação do arquivo")), qPrintable(etapas.join('|')));
        const TResultadoValidacao &v = lista->Modelo()->Resultado();
        if (caso == u"limpo") {
            QCOMPARE(r.qtdErros, 0);
            QCOMPARE(v.qtdErros + v.qtdAdvertencias, 0);
            QCOMPARE(caixa.icone, QMessageBox::Information);
            QCOMPARE(caixa.texto, "Arquivo gerado com SUCESSO\r\nArquivo: " + arquivo);
        } else if (caso == u"advertencias") {
            // The file can be signed: the box says so, and names what to look at.
            QCOMPARE(r.qtdErros, 0);
            QVERIFY2(v.qtdErros == 0 && v.qtdAdvertencias == 1, qPrintable(v.ocorrencias.value(0).Texto()));
            QCOMPARE(v.ocorrencias.first().regra, QStringLiteral("E-03"));
            QCOMPARE(caixa.icone, QMessageBox::Information);
            QCOMPARE(caixa.texto, QString::fromUtf8("Arquivo gerado com SUCESSO\r\nArquivo: %1\r\n"
                                                    "1 advertência da validação do arquivo")
                                      .arg(arquivo));
        } else if (caso == u"validacao") {
            // The run found nothing wrong in the ERP; the file's CNPJ and IE are refused.
            QCOMPARE(r.qtdErros, 0);
            QCOMPARE(caixa.icone, QMessageBox::Warning);
            QCOMPARE(caixa.texto, QString::fromUtf8("Arquivo gerado com ERRO\r\nArquivo: %1\r\n"
                                                    "0 problemas nos dados do ERP\r\n"
                                                    "2 apontamentos da validação do arquivo (2 erros, 0 advertências)")
                                      .arg(arquivo));
        } else {
            QCOMPARE(r.qtdErros, 1);
            QCOMPARE(caixa.icone, QMessageBox::Warning);
            const QString validacao =
                QString::fromUtf8("%1 apontamento%2 da validação do arquivo")
                    .arg(v.qtdErros + v.qtdAdvertencias)
                    .arg(v.qtdErros + v.qtdAdvertencias == 1 ? "" : "s");
            QVERIFY2(caixa.texto.startsWith("Arquivo gerado com ERRO\r\nArquivo: " + arquivo
                                            + "\r\n1 problema nos dados do ERP\r\n" + validacao),
                     qPrintable(caixa.texto));
        }
        return;
    }

    // A folder refused at the start: nothing read from the ERP, no stage shown,
    // no staging file, the previous file as it was.
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QCOMPARE(r.execucoesErp, 0);
    QVERIFY(r.bancoTrabalho.isEmpty());
    QCOMPARE(maiorPercentual, 0);
    QCOMPARE(Filho<QLabel>(w.get(), "lblAndamento")->text(), QString());
    QCOMPARE(caixa.icone, QMessageBox::Critical);
    QCOMPARE(caixa.texto,
             QString::fromUtf8("Falha ao tentar criar o caminho: \"%1/\" (parte do caminho não é uma pasta)\r\n%2")
                 .arg(QDir::toNativeSeparators(QDir(pastaRecusada).absolutePath()),
                      caso == u"base" ? QString::fromUtf8("Nenhum arquivo gerado; o arquivo anterior foi mantido.")
                                      : QString::fromUtf8("Nenhum arquivo gerado.")));
    QCOMPARE(BytesArquivo(saida + "/SPED.TXT"), QByteArray("|0000|anterior|\r\n"));
    QVERIFY(Filho<QPushButton>(w.get(), "btnGerarSped")->isEnabled());
}

// "Configurações…" on the main window opens the settings dialog; a folder that
// cannot be created is refused there with its reason and the dialog stays; the
// folder saved serves the window's next run.
void TstDesfecho::configuracoesPelaJanela()
{
    CriaErp();
    auto w = AbrePrincipal();
    QVERIFY(w);
    auto *botao = Filho<QPushButton>(w.get(), "btnConfiguracoes");
    QCOMPARE(botao->text(), QString::fromUtf8("Configurações…"));
    const QString recusada = ArquivoNoCaminho() + "/SPED";
    const QString aceita = m_dir->filePath("nova/SPED");
    int passo = 0;
    bool ficouAberto = false;
    QTimer acao;
    connect(&acao, &QTimer::timeout, this, [&] {
        auto *cfg = qobject_cast<TDialogoConfiguracao *>(QApplication::activeModalWidget());
        if (!cfg)
            return;
        auto *pasta = Filho<QLineEdit>(cfg, "txtPastaSaida");
        if (passo == 0) {
            pasta->setText(QDir::toNativeSeparators(recusada));
            Filho<QPushButton>(cfg, "btnGravar")->click();
            ficouAberto = cfg->isVisible() && cfg->focusWidget() == pasta;
            passo = 1;
        } else if (passo == 1) {
            pasta->setText(QDir::toNativeSeparators(aceita));
            Filho<QPushButton>(cfg, "btnGravar")->click();
            passo = 2;
        }
    });
    acao.start(5);
    botao->click();
    acao.stop();
    QCOMPARE(passo, 2);
    QVERIFY(ficouAberto);
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Critical);
    QCOMPARE(m_caixas.first().texto,
             QString::fromUtf8("A pasta do SPED.TXT não pode ser usada.\r\n"
                               "Falha ao tentar criar o caminho: \"%1/\" (parte do caminho não é uma pasta)")
                 .arg(QDir::toNativeSeparators(recusada)));
    QCOMPARE(TConfiguracao().PastaSaida(), aceita);
    QVERIFY(QFileInfo(aceita).isDir());
    QCOMPARE(w->PastaSaida(), aceita);
    QVERIFY(Filho<QLabel>(w.get(), "lblBanner")->text().endsWith(
        "Arquivo será gerado em  " + QDir::toNativeSeparators(aceita + "/SPED.TXT")));
    TConfiguracao().setPastaSaida(QString());
}

QTEST_MAIN(TstDesfecho)
#include "tst_desfecho.moc"
