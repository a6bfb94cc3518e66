// The main window, on a real ERP database (embedded Firebird) and a real
// LUMA.CFG: its controls, the period checks, the municipality list, closing,
// and runs started from the button.
#include "generation/TGeracaoSped.h"
#include "JanelasTeste.h"
#include "Arquivos.h"
#include "app/RetornoJanela.h"
#include "common/TSistemaArquivos.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_Principal.h"
#include "app/janela/TVistaContador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSemaphore>
#include <QTextBlock>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

const QString kConfirma = QString::fromUtf8("Confirma Saída do Sistema ?");

} // namespace

class TstPrincipal : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init() { NovoCaso(); }
    void cleanup() { FimCaso(); }

    void janelaInicial();
    void periodoProposto_data();
    void periodoProposto();
    void dataInicial_data();
    void dataInicial();
    void dataFinal_data();
    void dataFinal();
    void entrarDataFinalPropoeFimDoMes_data();
    void entrarDataFinalPropoeFimDoMes();
    void municipio_data();
    void municipio();
    void municipioAoFecharLista();
    void enterNoPerfil_data();
    void enterNoPerfil();
    void fechar_data();
    void fechar();
    void execucaoPeloBotao();
    void retencaoDaJanela();
    void periodoRecusado_data();
    void periodoRecusado();
    void fecharDuranteExecucao_data();
    void fecharDuranteExecucao();
    void mensagemBloqueiaOTrabalho();
    void apuracaoDoIcms();
    void conexaoPerdidaReconecta();
    void contadorNoTamanhoDoBanco();
    void logLimitado();
    void recusaComOutraGeracao_data();
    void recusaComOutraGeracao();

private:
    std::unique_ptr<TT_Principal> AbreJanela(const QDate &hoje = QDate(2024, 2, 15));
    // SPED.TXT and SPED_.TXT of an earlier run in the output folder.
    void ArquivosAnteriores();
};

// The main window, through the company dialog (first company).
std::unique_ptr<TT_Principal> TstPrincipal::AbreJanela(const QDate &hoje)
{
    return AbrePrincipal(hoje, true);
}

void TstPrincipal::ArquivosAnteriores()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("saida")));
    for (const auto &[nome, conteudo] : {std::pair{"SPED.TXT", "|0000|atual|\r\n"}, std::pair{"SPED_.TXT", "|0000|anterior|\r\n"}}) {
        QFile f(m_dir->filePath("saida/") + nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
}

// ---------------------------------------------------------------- main window

void TstPrincipal::janelaInicial()
{
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    QVERIFY(w->bAcessoOk);
    QCOMPARE(w->windowTitle(), QString::fromUtf8("LUMA Informática"));
    // The window grows: no fixed size (its sizes are tst_janela's).
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w->minimumSize().width() < 1366 && w->minimumSize().height() < 768);
    QCOMPARE(Filho<QLineEdit>(w.get(), "txtNomeEmpresa")->text(), QStringLiteral(" Loja Teste Ltda - 12.345.678/0001-90"));
    auto *sair = Filho<QPushButton>(w.get(), "bbtn_sair");
    QCOMPARE(sair->text(), QStringLiteral("F1-&Fechar"));
    QCOMPARE(sair->toolTip(), QStringLiteral("Fechar Sped"));
    // The banner names the layout version and year of the proposed period and
    // the file the run will write; both follow the period typed.
    const QString saida = QDir::toNativeSeparators(QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT"));
    const QDate inicio = TGeracaoSped::LeData(Filho<QLineEdit>(w.get(), "MaskEdit1")->text());
    const QDate fim = TGeracaoSped::LeData(Filho<QLineEdit>(w.get(), "MaskEdit2")->text());
    QCOMPARE(Filho<QLabel>(w.get(), "lblBanner")->text(),
             QString::fromUtf8(" Gerador de Sped Fiscal - Sistema  LUMA  ver. %1    Arquivo será gerado em  ")
                     .arg(TGeracaoSped::CodigoVersao(inicio, fim))
                 + saida);
    QCOMPARE(Filho<QLabel>(w.get(), "lblAno")->text(), QStringLiteral("Ano: %1").arg(fim.year()));
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/03/2025");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/03/2025");
    QCOMPARE(Filho<QLabel>(w.get(), "lblBanner")->text(),
             QString::fromUtf8(" Gerador de Sped Fiscal - Sistema  LUMA  ver. 019    Arquivo será gerado em  ") + saida);
    QCOMPARE(Filho<QLabel>(w.get(), "lblAno")->text(), QStringLiteral("Ano: 2025"));

    // Before a company is chosen: neither a version nor a year.
    TT_Principal semEmpresa;
    semEmpresa.setPastaSaida(m_dir->filePath("saida"));
    QCOMPARE(Filho<QLabel>(&semEmpresa, "lblBanner")->text(),
             QString::fromUtf8(" Gerador de Sped Fiscal - Sistema  LUMA    Arquivo será gerado em  ") + saida);
    QCOMPARE(Filho<QLabel>(&semEmpresa, "lblAno")->text(), QString());

    QVERIFY(Filho<QRadioButton>(w.get(), "btnPerfilA")->isChecked());
    QVERIFY(!Filho<QRadioButton>(w.get(), "btnPerfilC")->isEnabled());
    QVERIFY(Filho<QRadioButton>(w.get(), "RadioButton1")->isChecked());
    QCOMPARE(Filho<QRadioButton>(w.get(), "RadioButton2")->text(), QStringLiteral("Substituto"));
    QVERIFY(Filho<QRadioButton>(w.get(), "btnAtividadeOutros")->isChecked());
    QVERIFY(Filho<QRadioButton>(w.get(), "btnNaoIncluirInventario")->isChecked());
    QVERIFY(Filho<QRadioButton>(w.get(), "RadioButton6")->isChecked());
    QCOMPARE(Filho<QRadioButton>(w.get(), "RadioButton5")->text(), QStringLiteral("Considerar Registro"));

    const QList<QPair<const char *, QString>> caixas{
        {"Cb1100", QString::fromUtf8("Reg. 1100 Exprotação")},
        {"Cb1200", QString::fromUtf8("Reg. 1200Créditos ICMS")},
        {"Cb1300", QString::fromUtf8("Reg. 1300 Mov. diaria de comb.")},
        {"Cb1400", QString::fromUtf8("Reg. 1400 Valores Agregados")},
        {"Cb1500", QString::fromUtf8("Reg. 1500 Energia elétrica inter estadual")},
        {"Cb1600", QString::fromUtf8("Reg. 1600 Total das operações com cartão de CRÉDITO / DÉBITO")},
        {"Cb1700", QString::fromUtf8("Reg. 1700 Documentos fiscais utilizados")},
        {"Cb1800", QString::fromUtf8("Reg. 1800 Demonstrativo de crédito do icms sbre transporte aéreo")},
    };
    for (const auto &[nome, dica] : caixas) {
        auto *cb = Filho<QCheckBox>(w.get(), nome);
        const bool e1600 = QByteArray(nome) == "Cb1600";
        QCOMPARE(cb->text(), QStringLiteral("Reg. ") + QString::fromLatin1(nome + 2));
        QCOMPARE(cb->toolTip(), dica);
        QCOMPARE(cb->isEnabled(), e1600);
        QCOMPARE(cb->isChecked(), e1600);
    }

    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    QCOMPARE(botao->text(), QStringLiteral("clicar aqui para gerar o Sped Fiscal"));
    QVERIFY(botao->isEnabled());
    QCOMPARE(Filho<QLabel>(w.get(), "Lbtxt")->text(), QStringLiteral("Processando Registro:"));
    QCOMPARE(Filho<QLabel>(w.get(), "LbReg")->text(), QString());
    QVERIFY(!Filho<QPlainTextEdit>(w.get(), "mLog")->isVisible());
    QVERIFY(Filho<QPlainTextEdit>(w.get(), "mLog")->isReadOnly());
    QVERIFY(!Filho<QPlainTextEdit>(w.get(), "txtMemo")->isVisible());
    QCOMPARE(Filho<QTreeView>(w.get(), "tvwListaErro")->model()->rowCount(), 0);

    // The accountant's row, the municipality list and its code.
    QCOMPARE(Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR")->text(), QStringLiteral("JOSE CONTADOR"));
    QCOMPARE(Filho<QLineEdit>(w.get(), "edtEMAIL_CONTADOR")->text(), QStringLiteral("jose@contab.com.br"));
    QCOMPARE(Filho<QLineEdit>(w.get(), "edtCNPJ_CONTADOR")->text(), QString());
    QCOMPARE(Filho<QLabel>(w.get(), "lblCOD_MUNICIPIO")->text(), QStringLiteral("5100250"));
    QCOMPARE(Filho<QLabel>(w.get(), "lblListaCodigos")->text(), QString::fromUtf8("Lista de Códigos : "));
    auto *lista = Filho<QComboBox>(w.get(), "ComboBox1");
    QVERIFY(!lista->isEditable());
    QCOMPARE(lista->count(), 3);
    QCOMPARE(lista->itemText(0), QString::fromUtf8("Cuiabá/MT"));
    QCOMPARE(lista->itemText(1), QString::fromUtf8("  5103403  Cuiabá  "));
    QCOMPARE(lista->itemText(2), QString::fromUtf8("  5108402  Várzea Grande "));

    // Upper case as the user types.
    auto *bairro = Filho<QLineEdit>(w.get(), "edtBAIRRO_CONTADOR");
    bairro->setFocus();
    QTest::keyClicks(bairro, "centro sul");
    QCOMPARE(bairro->text(), QStringLiteral("CENTRO SUL"));
    auto *cpf = Filho<QLineEdit>(w.get(), "edtCRC_CONTADOR");
    cpf->clear();
    QTest::keyClicks(cpf, "mt-1/o");
    QCOMPARE(cpf->text(), QStringLiteral("mt-1/o"));
    QVERIFY(m_caixas.isEmpty());
}

void TstPrincipal::periodoProposto_data()
{
    QTest::addColumn<QDate>("hoje");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<bool>("inventario"); // "Considerar" after leaving the final date
    QTest::newRow("January") << QDate(2024, 1, 15) << "01/12/2023" << "31/12/2023" << false;
    QTest::newRow("March, leap year") << QDate(2024, 3, 10) << "01/02/2024" << "29/02/2024" << true;
    QTest::newRow("31 March") << QDate(2023, 3, 31) << "01/02/2023" << "28/02/2023" << true;
    QTest::newRow("December") << QDate(2024, 12, 1) << "01/11/2024" << "30/11/2024" << false;
}

void TstPrincipal::periodoProposto()
{
    QFETCH(QDate, hoje);
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(bool, inventario);
    CriaErp();
    auto w = AbreJanela(hoje);
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    QCOMPARE(m1->text(), inicio);
    QCOMPARE(m2->text(), fim);
    QCOMPARE(m1->inputMask(), QStringLiteral("99/99/9999;_"));
    QCOMPARE(m1->displayText().size(), 10);
    QTRY_VERIFY(m1->hasFocus());

    // Through the two fields with the keyboard.
    QTest::keyClick(m1, Qt::Key_Tab);
    QTRY_VERIFY(m2->hasFocus());
    QCOMPARE(m2->text(), fim);
    QTest::keyClick(m2, Qt::Key_Tab);
    QTRY_VERIFY(!m2->hasFocus());
    QTRY_COMPARE(Filho<QRadioButton>(w.get(), "btnConsiderarInventario")->isChecked(), inventario);
    QVERIFY(m_caixas.isEmpty());
}

void TstPrincipal::dataInicial_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceita");
    QTest::newRow("01/01/2009 refused") << "01/01/2009" << false;
    QTest::newRow("02/01/2009 accepted") << "02/01/2009" << true;
    QTest::newRow("31/12/2008 refused") << "31/12/2008" << false;
    QTest::newRow("unreadable") << "31/02/2024" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("01/06/2024 accepted") << "01/06/2024" << true;
}

void TstPrincipal::dataInicial()
{
    QFETCH(QString, texto);
    QFETCH(bool, aceita);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    QTRY_VERIFY(m1->hasFocus());
    m1->setText(texto);
    // Leaving by a click elsewhere: an accepted date still moves on to the final date.
    Filho<QRadioButton>(w.get(), "btnPerfilB")->setFocus(Qt::MouseFocusReason);
    if (aceita) {
        QTRY_VERIFY(m2->hasFocus());
        QVERIFY(m_caixas.isEmpty());
    } else {
        QTRY_COMPARE(m_caixas.size(), 1);
        QTRY_VERIFY(m1->hasFocus());
        QCOMPARE(m_caixas.first().texto, QStringLiteral("DATA INVALIDA"));
        QCOMPARE(m_caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(m_caixas.first().botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(m1->text(), texto.isEmpty() ? QStringLiteral("//") : texto);
}

void TstPrincipal::dataFinal_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceita");
    QTest::addColumn<bool>("inventario");
    QTest::newRow("01/01/2009 accepted") << "01/01/2009" << true << false;
    QTest::newRow("31/12/2008 refused") << "31/12/2008" << false << false;
    QTest::newRow("February") << "29/02/2024" << true << true;
    QTest::newRow("February, refused") << "28/02/2008" << false << true;
    QTest::newRow("unreadable") << "30/02/2024" << false << false;
    QTest::newRow("March") << "31/03/2024" << true << false;
}

void TstPrincipal::dataFinal()
{
    QFETCH(QString, texto);
    QFETCH(bool, aceita);
    QFETCH(bool, inventario);
    CriaErp();
    auto w = AbreJanela(QDate(2024, 5, 20)); // proposes April
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    QTRY_VERIFY(m1->hasFocus());
    QTest::keyClick(m1, Qt::Key_Tab);
    QTRY_VERIFY(m2->hasFocus());
    m2->setText(texto);
    QTest::keyClick(m2, Qt::Key_Tab);
    if (aceita) {
        QTRY_VERIFY(!m2->hasFocus());
        QVERIFY(m_caixas.isEmpty());
    } else {
        QTRY_COMPARE(m_caixas.size(), 1);
        QCOMPARE(m_caixas.first().texto, QStringLiteral("DATA INVALIDA"));
        QCOMPARE(m_caixas.first().icone, QMessageBox::Warning);
        QTRY_VERIFY(m2->hasFocus());
    }
    QCOMPARE(Filho<QRadioButton>(w.get(), "btnConsiderarInventario")->isChecked(), inventario);
    QCOMPARE(m2->text(), texto);

    // Leaving February gives the choice back; once the user chose it, it stays.
    if (inventario && aceita) {
        auto *considerar = Filho<QRadioButton>(w.get(), "btnConsiderarInventario");
        const auto fimDoPeriodo = [&](const QString &fim) {
            m2->setFocus();
            QTRY_VERIFY(m2->hasFocus());
            m2->setText(fim);
            QTest::keyClick(m2, Qt::Key_Tab);
            QTRY_VERIFY(!m2->hasFocus());
        };
        fimDoPeriodo("31/03/2024");
        QVERIFY(!considerar->isChecked());
        QVERIFY(Filho<QRadioButton>(w.get(), "btnNaoIncluirInventario")->isChecked());
        fimDoPeriodo("29/02/2024");
        QVERIFY(considerar->isChecked());
        considerar->click(); // the user's own choice
        fimDoPeriodo("31/03/2024");
        QVERIFY(considerar->isChecked());
    }
}

void TstPrincipal::entrarDataFinalPropoeFimDoMes_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fimAntes");
    QTest::addColumn<QString>("fimDepois");
    QTest::newRow("February 2024") << "15/02/2024" << "10/10/2024" << "29/02/2024";
    QTest::newRow("November") << "03/11/2023" << "" << "30/11/2023";
    QTest::newRow("same month") << "01/12/2023" << "01/01/2023" << "31/12/2023";
}

void TstPrincipal::entrarDataFinalPropoeFimDoMes()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fimAntes);
    QFETCH(QString, fimDepois);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    QTRY_VERIFY(m1->hasFocus());
    m1->setText(inicio);
    m2->setText(fimAntes);
    QTest::keyClick(m1, Qt::Key_Tab);
    QTRY_VERIFY(m2->hasFocus());
    QCOMPARE(m2->text(), fimDepois);
    QVERIFY(m_caixas.isEmpty());
}

void TstPrincipal::municipio_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("codigo");
    QTest::newRow("heading: nothing saved") << 0 << 5100250;
    QTest::newRow("Cuiaba") << 1 << 5103403;
    QTest::newRow("Varzea Grande") << 2 << 5108402;
}

void TstPrincipal::municipio()
{
    QFETCH(int, item);
    QFETCH(int, codigo);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    // An accountant edit in progress is neither saved nor lost by the list.
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "novo nome");

    auto *lista = Filho<QComboBox>(w.get(), "ComboBox1");
    lista->setCurrentIndex(item);
    Filho<TVistaContador>(w.get(), "grpContador")->MunicipioEscolhido(); // as the list's closing does
    QCOMPARE(m_erp->Valor("SELECT COD_MUNICIPIO FROM PARAMETRO2 WHERE CODIGO = 1").toInt(), codigo);
    QCOMPARE(Filho<QLabel>(w.get(), "lblCOD_MUNICIPIO")->text(), QString::number(codigo));
    QCOMPARE(nome->text(), QStringLiteral("novo nome"));
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("JOSE CONTADOR"));
    QVERIFY(m_caixas.isEmpty());
}

// The real way: the drop-down list opens and closes on an item.
void TstPrincipal::municipioAoFecharLista()
{
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *lista = Filho<QComboBox>(w.get(), "ComboBox1");
    lista->showPopup();
    QTRY_VERIFY(lista->view()->isVisible());
    lista->view()->setCurrentIndex(lista->model()->index(2, 0));
    QTest::keyClick(lista->view(), Qt::Key_Return);
    QTRY_COMPARE(m_erp->Valor("SELECT COD_MUNICIPIO FROM PARAMETRO2 WHERE CODIGO = 1").toInt(), 5108402);
    QTRY_COMPARE(Filho<QLabel>(w.get(), "lblCOD_MUNICIPIO")->text(), QStringLiteral("5108402"));
}

void TstPrincipal::enterNoPerfil_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("vaiParaOriginal");
    QTest::newRow("A, Enter") << "btnPerfilA" << int(Qt::Key_Return) << true;
    QTest::newRow("B, keypad Enter") << "btnPerfilB" << int(Qt::Key_Enter) << true;
    QTest::newRow("A, other key") << "btnPerfilA" << int(Qt::Key_X) << false;
}

void TstPrincipal::enterNoPerfil()
{
    QFETCH(QString, radio);
    QFETCH(int, tecla);
    QFETCH(bool, vaiParaOriginal);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *r = w->findChild<QRadioButton *>(radio);
    QVERIFY(r);
    r->setFocus(Qt::MouseFocusReason); // the initial date is fine: it moves on to the final date
    QTRY_VERIFY(Filho<QLineEdit>(w.get(), "MaskEdit2")->hasFocus());
    r->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(r->hasFocus());
    QTest::keyClick(r, Qt::Key(tecla));
    if (vaiParaOriginal)
        QTRY_VERIFY(Filho<QRadioButton>(w.get(), "RadioButton1")->hasFocus());
    else
        QVERIFY(r->hasFocus());
}

void TstPrincipal::fechar_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("sim");
    QTest::newRow("F1, No") << "f1" << false;
    QTest::newRow("F1, Yes") << "f1" << true;
    QTest::newRow("button, No") << "botao" << false;
    QTest::newRow("button, Yes") << "botao" << true;
    QTest::newRow("Alt+F, Yes") << "alt" << true;
    QTest::newRow("title bar, No") << "titulo" << false;
}

void TstPrincipal::fechar()
{
    QFETCH(QString, como);
    QFETCH(bool, sim);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    Filho<QRadioButton>(w.get(), "btnPerfilB")->setChecked(true);
    QTRY_VERIFY(m1->hasFocus());
    const QString inicio = m1->text();

    m_resposta = sim ? QMessageBox::Yes : QMessageBox::No;
    if (como == "f1")
        QTest::keyClick(m1, Qt::Key_F1);
    else if (como == "botao")
        Filho<QPushButton>(w.get(), "bbtn_sair")->click();
    else if (como == "alt")
        QTest::keyClick(m1, Qt::Key_F, Qt::AltModifier); // the button clicks itself a moment later
    else
        w->close();

    QTRY_COMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().texto, kConfirma);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Question);
    QCOMPARE(m_caixas.first().botoes, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(w->isVisible(), !sim);
    if (!sim) {
        QCOMPARE(m1->text(), inicio);
        QVERIFY(Filho<QRadioButton>(w.get(), "btnPerfilB")->isChecked());
        QCOMPARE(nome->text(), QStringLiteral("JOSE CONTADOR"));
    }
}

// ---------------------------------------------------------------- runs

void TstPrincipal::execucaoPeloBotao()
{
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *m1 = Filho<QLineEdit>(w.get(), "MaskEdit1");
    auto *m2 = Filho<QLineEdit>(w.get(), "MaskEdit2");
    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    auto *arvore = Filho<QTreeView>(w.get(), "tvwListaErro");
    auto *log = Filho<QPlainTextEdit>(w.get(), "mLog");
    m1->setText("01/01/2024");
    m2->setText("31/01/2024");
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "maria da silva");
    auto *email = Filho<QLineEdit>(w.get(), "edtEMAIL_CONTADOR");
    email->setFocus();
    email->selectAll();
    QTest::keyClicks(email, "maria@contab.com.br");
    // A fax too short: a second error-list entry after the phone's.
    m_erp->Executa("UPDATE PARAMETR SET FAX = '123' WHERE CODIGO = 1");
    // Left over from an earlier run: emptied by the click.
    w->AdicionarErro("[ERRO velho]", "dica velha");
    w->AdicionarLinhaLog("linha velha");

    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    QSignalSpy estados(w->findChild<RetornoJanela *>("RetornoJanela"), &RetornoJanela::Botao);
    botao->click();
    QVERIFY(!botao->isEnabled()); // no second run from here on
    QVERIFY(w->EmExecucao());
    QVERIFY(!Filho<QGroupBox>(w.get(), "grpContador")->isEnabled());
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // Keys pressed during the run go to the error list.
    QVERIFY(arvore->hasFocus());
    QVERIFY(!log->toPlainText().contains("linha velha"));
    QVERIFY(fim.wait(120000));

    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    const QString arquivo = QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT");
    QVERIFY(QFileInfo::exists(arquivo));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readLine().startsWith("|0000|018|0|01012024|31012024|Loja Teste Ltda|12345678000190|"));

    // Button: waiting while the run goes on, then ready for another run.
    QCOMPARE(estados.size(), 1);
    QCOMPARE(estados.first().value(0).toString(), QStringLiteral("Aguarde o Fim do Processo"));
    QCOMPARE(estados.first().value(1).toBool(), false);
    QCOMPARE(botao->text(), QStringLiteral("clicar aqui para gerar o Sped Fiscal"));
    QVERIFY(botao->isEnabled());

    // The error list: one row per entry, its message and its hint side by
    // side (the hint shown, nothing to expand).
    QAbstractItemModel *erros = arvore->model();
    QCOMPARE(erros->rowCount(), w->UltimoResultado().qtdErros);
    QVERIFY(!arvore->isColumnHidden(2));
    QStringList entradas;
    for (int i = 0; i < erros->rowCount(); ++i) {
        QCOMPARE(erros->rowCount(erros->index(i, 0)), 0);
        entradas << erros->index(i, 1).data().toString();
        if (const QString dica = erros->index(i, 2).data().toString(); !dica.isEmpty())
            entradas << "  " + dica;
    }
    QCOMPARE(entradas, (QStringList{"[ERRO 0001.08] Fone do Emitente Invalido", "  Entre em contato com o suporte",
                                    "[ERRO 0001.09] Fax do Emitente Invalido", "  Entre em contato com o suporte"}));
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Warning);
    QVERIFY2(m_caixas.first().texto.startsWith("Arquivo gerado com ERRO\r\nArquivo: " + arquivo
                                                + "\r\n2 problemas nos dados do ERP\r\n"),
             qPrintable(m_caixas.first().texto));

    // The log and the progress labels.
    const QStringList linhas = log->toPlainText().split('\n');
    QCOMPARE(linhas.value(0), QStringLiteral("- Inicio LOG_sped.txt"));
    QVERIFY(linhas.contains("- entrou GravaREG_0000"));
    QVERIFY(linhas.contains("- entrou GravaREG_1010"));
    QVERIFY(!w->Reg.isEmpty());

    // The accountant edits were saved by the run and are shown as stored.
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("maria da silva"));
    QCOMPARE(m_erp->Valor("SELECT EMAIL_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("maria@contab.com.br"));
    QCOMPARE(m_erp->Valor("SELECT CPF_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("123.456.789-09"));
    QCOMPARE(nome->text(), QStringLiteral("maria da silva"));
    QCOMPARE(Filho<QLabel>(w.get(), "lblBanner")->text(),
             QString::fromUtf8(" Gerador de Sped Fiscal - Sistema  LUMA  ver. 018    Arquivo gerado em  ")
                 + QDir::toNativeSeparators(arquivo));

    // The keyboard is neither left in an accountant's field nor on the run
    // button: it rests on the error list, and keys typed after the run
    // (meant for the date) change nothing there.
    QVERIFY(arvore->hasFocus());
    QVERIFY(!botao->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "31012026");
    QCOMPARE(nome->text(), QStringLiteral("maria da silva"));
    QCOMPARE(Filho<QLineEdit>(w.get(), "txtNomeEmpresa")->text(), QStringLiteral(" Loja Teste Ltda - 12.345.678/0001-90"));

    // A refused period starts no run: its box, and the last run's caption,
    // list and log stay as they were.
    m_caixas.clear();
    const int entradasAntes = erros->rowCount();
    const QString logAntes = log->toPlainText();
    m1->setText("01/01/2012");
    m2->setText("31/01/2012");
    botao->click();
    QVERIFY(!fim.wait(300));
    QVERIFY(!w->EmExecucao());
    QVERIFY(w->UltimoResultado().gerado());
    QCOMPARE(botao->text(), QStringLiteral("clicar aqui para gerar o Sped Fiscal"));
    QVERIFY(botao->isEnabled());
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Critical);
    QCOMPARE(m_caixas.first().texto, QString::fromUtf8("Data Inicial inválida para emissão do SPED FISCAL\r\n"
                                                       "Permitido a partir de 01/06/2013"));
    QCOMPARE(erros->rowCount(), entradasAntes);
    QCOMPARE(log->toPlainText(), logAntes);
}

// A window run keeps as many of the company's staging files as the setting
// dbsped/guardados says, as the command line does.
void TstPrincipal::retencaoDaJanela()
{
    CriaErp();
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .setValue("dbsped/guardados", 2);
    const QDir dbsped(m_dir->filePath("DBSPED"));
    QVERIFY(dbsped.mkpath("."));
    for (const char *nome : {"LOJA1-20200101-000000.sped", "LOJA1-20200102-000000.sped", "LOJA2-20200101-000000.sped"}) {
        QFile f(dbsped.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto w = AbreJanela();
    QVERIFY(w);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    const bool terminou = fim.wait(120000);
    QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
        .remove("dbsped");
    QVERIFY(terminou);
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    const QStringList ficam = dbsped.entryList({"*.sped"}, QDir::Files, QDir::Name);
    QCOMPARE(ficam.size(), 3);
    QVERIFY2(ficam.contains("LOJA1-20200102-000000.sped") && ficam.contains("LOJA2-20200101-000000.sped"),
             qPrintable(ficam.join(u' ')));
}

void TstPrincipal::periodoRecusado_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("start before June 2013") << "01/05/2013" << "31/05/2013"
                                            << QString::fromUtf8("Data Inicial inválida para emissão do SPED FISCAL\r\n"
                                                                 "Permitido a partir de 01/06/2013");
    QTest::newRow("a year after the last layout") << "01/01/2028" << "31/01/2028"
                                                  << QString::fromUtf8("O leiaute de 2028 ainda não é conhecido por esta "
                                                                       "versão do programa; a última é a 021, de 2027");
    QTest::newRow("crossing years") << "01/12/2024" << "31/01/2025"
                                    << QString::fromUtf8("Periodo inválido para emissão do SPED FISCAL");
    QTest::newRow("end before start") << "01/02/2024" << "31/01/2024"
                                      << QString::fromUtf8("Período inválido: a data final (31/01/2024) é anterior à data inicial (01/02/2024)");
    QTest::newRow("two months") << "01/01/2024" << "29/02/2024"
                                << QString::fromUtf8("Período inválido: a data inicial (01/01/2024) e a final (29/02/2024) estão em meses "
                                                     "diferentes; o arquivo é de um mês ou de parte de um mês");
}

// A refused period does not start the run: its message, the button as it
// was, the accountant's edits not saved to the ERP, nothing staged or written.
void TstPrincipal::periodoRecusado()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText(inicio);
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText(fim);
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "nao salvar");
    QSignalSpy terminou(w.get(), &TT_Principal::execucaoTerminada);
    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    botao->click();
    QCOMPARE(Textos(), QStringList{mensagem});
    QVERIFY(!terminou.wait(300));
    QCOMPARE(botao->text(), QStringLiteral("clicar aqui para gerar o Sped Fiscal"));
    QVERIFY(botao->isEnabled());
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("JOSE CONTADOR"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
    QCOMPARE(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped"}), QStringList());
}

void TstPrincipal::fecharDuranteExecucao_data()
{
    QTest::addColumn<bool>("sim");
    QTest::addColumn<bool>("botaoCancelar"); // the Cancel button instead of closing the window
    QTest::newRow("No: the run goes on") << false << false;
    QTest::newRow("Yes: cancelled, then closed") << true << false;
    QTest::newRow("Cancel button: cancelled, the window stays") << true << true;
}

void TstPrincipal::fecharDuranteExecucao()
{
    QFETCH(bool, sim);
    QFETCH(bool, botaoCancelar);
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    ArquivosAnteriores();
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    EsperaNoLog espera;
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(w->EmExecucao());
    // The run is under way and holds its staging file when the user closes.
    QVERIFY(espera.chegou.tryAcquire(1, 60000));
    auto *cancelar = Filho<QPushButton>(w.get(), "btnCancelar");
    QVERIFY(cancelar->isEnabled());
    const QString saida = m_dir->filePath("saida");
    if (botaoCancelar) {
        cancelar->click();
        QVERIFY(!cancelar->isEnabled());
        espera.segue.release();
        QVERIFY(fim.wait(120000));
        QVERIFY(w->isVisible());
        const TResultadoGeracao r = w->UltimoResultado();
        QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Cancelado));
        QCOMPARE(m_caixas.size(), 1);
        QCOMPARE(m_caixas.first().icone, QMessageBox::Warning);
        // The panel and the run's whole log say it was cancelled.
        QVERIFY2(Filho<QLabel>(w.get(), "lblAndamento")->text().startsWith(QString::fromUtf8("Geração cancelada; nenhum arquivo gravado")),
                 qPrintable(Filho<QLabel>(w.get(), "lblAndamento")->text()));
        QVERIFY2(BytesArquivo(r.arquivoLog).contains(QString::fromUtf8("\n- Geração cancelada pelo usuário\n").toUtf8()),
                 qPrintable(r.arquivoLog));
        QCOMPARE(BytesArquivo(saida + "/SPED.TXT"), QByteArray("|0000|atual|\r\n"));
        QCOMPARE(BytesArquivo(saida + "/SPED_.TXT"), QByteArray("|0000|anterior|\r\n"));
        QCOMPARE(QDir(saida).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
        QVERIFY(Filho<QPushButton>(w.get(), "btnGerarSped")->isEnabled());
        QVERIFY(!cancelar->isEnabled());
        return;
    }
    m_resposta = sim ? QMessageBox::Yes : QMessageBox::No;
    w->close();
    espera.segue.release();
    // Closing during a run says that the run will be cancelled.
    QCOMPARE(m_caixas.value(0).texto, QString::fromUtf8("A geração em andamento será cancelada e nenhum arquivo será "
                                                        "gravado.\nConfirma Saída do Sistema ?"));
    if (!sim) {
        QVERIFY(w->isVisible());
        QVERIFY(fim.wait(120000));
        QVERIFY(w->isVisible());
        QVERIFY(w->UltimoResultado().gerado());
        QCOMPARE(Filho<QPushButton>(w.get(), "btnGerarSped")->text(), QStringLiteral("clicar aqui para gerar o Sped Fiscal"));
        QVERIFY(!cancelar->isEnabled());
        QCOMPARE(BytesArquivo(saida + "/SPED_.TXT"), QByteArray("|0000|atual|\r\n"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 120000);
    QVERIFY(!w->EmExecucao());
    QCOMPARE(m_caixas.size(), 1); // the run's own boxes were dropped, no second confirmation
    const TResultadoGeracao r = w->UltimoResultado();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QVERIFY(r.arquivo.isEmpty());
    // Nothing written: the earlier files are as they were, with no temporary file beside them.
    QCOMPARE(BytesArquivo(saida + "/SPED.TXT"), QByteArray("|0000|atual|\r\n"));
    QCOMPARE(BytesArquivo(saida + "/SPED_.TXT"), QByteArray("|0000|anterior|\r\n"));
    QCOMPARE(QDir(saida).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
    // The staging file was released (no descriptor of the program refers to
    // it any more) and removed with its journal; its log stays and ends
    // saying the run was cancelled.
    QVERIFY(!r.bancoTrabalho.isEmpty());
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho));
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho + "-journal"));
    QVERIFY(!AbertoNoProcesso(r.bancoTrabalho));
    QVERIFY2(TextoArquivo(r.arquivoLog).endsWith(QString::fromUtf8("\n- fim: geração cancelada (Geração cancelada pelo "
                                                                   "usuário); nenhum arquivo gerado; arquivo de "
                                                                   "trabalho removido\n")),
             qPrintable(TextoArquivo(r.arquivoLog).right(300)));
}

// A box asked for by the worker holds the worker until it was answered.
void TstPrincipal::mensagemBloqueiaOTrabalho()
{
    QWidget janela;
    RetornoJanela retorno;
    QStringList ordem;
    QMutex trava;
    struct Receptor : QObject
    {
        QStringList *ordem;
        QMutex *trava;
        void AdicionarLinhaLog(const QString &t) { QMutexLocker l(trava); *ordem << "log " + t; }
        void AdicionarErro(const QString &, const QString &) {}
        void MostraProgresso(const QString &, const QString &) {}
        void EstadoBotao(const QString &, bool) {}
        void MostraMensagem(int, const QString &t)
        {
            QMutexLocker l(trava);
            *ordem << "caixa " + t;
        }
    } receptor;
    receptor.ordem = &ordem;
    receptor.trava = &trava;
    retorno.Liga(&receptor);

    QThread *t = QThread::create([&] {
        retorno.AdicionarLinhaLog("1");
        retorno.MostraMensagem(IRetornoGeracao::Gravidade::Aviso, "A");
        {
            QMutexLocker l(&trava);
            ordem << "depois";
        }
        retorno.Silencia();
        retorno.MostraMensagem(IRetornoGeracao::Gravidade::Aviso, "B");
        retorno.AdicionarLinhaLog("2");
    });
    t->start();
    QTRY_VERIFY(t->isFinished());
    QTRY_COMPARE(ordem.size(), 4);
    delete t;
    QCOMPARE(ordem, (QStringList{"log 1", "caixa A", "depois", "log 2"}));

    // From the window's own thread the box is shown directly.
    retorno.Silencia(false);
    retorno.MostraMensagem(IRetornoGeracao::Gravidade::Erro, "C");
    QCOMPARE(ordem.last(), QStringLiteral("caixa C"));
}

void TstPrincipal::apuracaoDoIcms()
{
    const auto esquece = [] {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "LUMA Informatica", "Gerador de Sped Fiscal")
            .remove("empresa-12345678000190");
    };
    esquece();
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    auto *opcao = Filho<QCheckBox>(w.get(), "CbApurarIcms");
    auto *saldo = Filho<QLineEdit>(w.get(), "txtSaldoCredorAnterior");
    auto *dia = Filho<QLineEdit>(w.get(), "txtDiaVencimentoIcms");
    auto *receita = Filho<QLineEdit>(w.get(), "txtCodigoReceitaIcms");
    auto *resultado = Filho<QLabel>(w.get(), "lblApuracaoIcms");
    QCOMPARE(opcao->text(), QStringLiteral("Apurar o ICMS (E110 e E116)"));
    QVERIFY(!opcao->isChecked());
    QVERIFY(!saldo->isEnabled());
    QCOMPARE(saldo->text(), QStringLiteral("0,00"));

    opcao->setChecked(true);
    QVERIFY(saldo->isEnabled() && dia->isEnabled() && receita->isEnabled());
    QTest::keyClicks(dia, "10");
    QTest::keyClicks(receita, "1113");
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    saldo->setText("25,5");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    QCOMPARE(resultado->text(), QString::fromUtf8("Apuração do ICMS:   Débitos: 0,00   Créditos: 0,00   "
                                                  "Saldo credor anterior: 25,50   Saldo credor a transportar: 25,50   "
                                                  "ICMS a recolher: 0,00"));
    QVERIFY(resultado->isVisible());
    QFile f(m_dir->filePath("saida/SPED.TXT"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|25,50|0,00|0,00|0,00|25,50|0,00|"));

    // The next month proposes what January carried on; another month, nothing.
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/02/2024");
    QCOMPARE(saldo->text(), QStringLiteral("25,50"));
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/06/2024");
    QCOMPARE(saldo->text(), QStringLiteral("0,00"));

    // A balance that cannot be read stops the run before it starts.
    saldo->setText("1,000.00"); // a comma grouping thousands is ambiguous
    m_caixas.clear();
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(!w->EmExecucao());
    QCOMPARE(Textos(), QStringList{QString::fromUtf8("Saldo credor anterior inválido")});
    w.reset();

    // The option, the due day and the revenue code are the company's.
    auto outra = AbreJanela();
    QVERIFY(outra);
    QVERIFY(Filho<QCheckBox>(outra.get(), "CbApurarIcms")->isChecked());
    QCOMPARE(Filho<QLineEdit>(outra.get(), "txtDiaVencimentoIcms")->text(), QStringLiteral("10"));
    QCOMPARE(Filho<QLineEdit>(outra.get(), "txtCodigoReceitaIcms")->text(), QStringLiteral("1113"));
    outra.reset();
    esquece();
}

// The ERP connection of the window dies (the server restarted): after a run the
// window reconnects, shows the company and the accountant, and saves later edits.
void TstPrincipal::conexaoPerdidaReconecta()
{
    CriaErp();
    auto w = AbreJanela();
    QVERIFY(w);
    qint64 conexao = 0;
    {
        QSqlQuery q(w->dtmLUMA().ConnLUMA());
        QVERIFY(q.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && q.next());
        conexao = q.value(0).toLongLong();
    }
    m_erp->Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(conexao));
    {
        QSqlQuery q(w->dtmLUMA().ConnLUMA());
        QVERIFY(!q.exec("SELECT 1 FROM RDB$DATABASE")); // the window's connection is gone
    }

    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    botao->click();
    QVERIFY(fim.wait(120000));
    QVERIFY(w->UltimoResultado().gerado());
    QCOMPARE(m_caixas.size(), 1); // the phone entry; no driver box
    QVERIFY(m_caixas.first().texto.startsWith("Arquivo gerado com ERRO\r\n"));
    QCOMPARE(Filho<QLineEdit>(w.get(), "txtNomeEmpresa")->text(), QStringLiteral(" Loja Teste Ltda - 12.345.678/0001-90"));
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    QCOMPARE(nome->text(), QStringLiteral("JOSE CONTADOR"));

    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "ana lima");
    botao->click();
    QVERIFY(fim.wait(120000));
    QVERIFY(w->UltimoResultado().gerado());
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(), QStringLiteral("ana lima"));
    QCOMPARE(m_caixas.size(), 2);
    QVERIFY(m_caixas.last().texto.startsWith("Arquivo gerado com ERRO\r\n"));
}

// The accountant fields are as long as the ERP's columns: a wider column is
// neither cut on the screen nor written back; a longer text is refused at the
// field, and the run does not fail on it.
void TstPrincipal::contadorNoTamanhoDoBanco()
{
    CriaErp();
    const QString endereco = QString("RUA DAS FLORES DO CAMPO ").repeated(5); // 120 characters
    m_erp->Executa("ALTER TABLE PARAMETRO2 ALTER END_CONTADOR TYPE VARCHAR(150)");
    m_erp->Executa(QStringLiteral("UPDATE PARAMETRO2 SET END_CONTADOR = '%1'").arg(endereco));
    m_erp->Executa("ALTER TABLE PARAMETRO2 DROP NOME_CONTADOR");
    m_erp->Executa("ALTER TABLE PARAMETRO2 ADD NOME_CONTADOR VARCHAR(30)");
    m_erp->Executa("UPDATE PARAMETRO2 SET NOME_CONTADOR = 'JOSE CONTADOR'");
    auto w = AbreJanela();
    QVERIFY(w);
    auto *end = Filho<QLineEdit>(w.get(), "edtEND_CONTADOR");
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    QCOMPARE(end->maxLength(), 150);
    QCOMPARE(end->text(), endereco);
    QCOMPARE(nome->maxLength(), 30);
    QCOMPARE(Filho<QLineEdit>(w.get(), "edtCPF_CONTADOR")->maxLength(), 14);
    QVERIFY(w->Opcoes().DadosContador.isEmpty()); // nothing changed, nothing to write back

    auto *aviso = Filho<QLabel>(w.get(), "lblAvisoContador");
    QCOMPARE(aviso->text(), QString());
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "maria aparecida dos santos oliveira"); // 35 characters
    QCOMPARE(nome->text(), QStringLiteral("maria aparecida dos santos oli"));
    QCOMPARE(aviso->text(), QString::fromUtf8("Nome: no máximo 30 caracteres"));

    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    Filho<QPushButton>(w.get(), "btnGerarSped")->click();
    QVERIFY(fim.wait(120000));
    QVERIFY2(w->UltimoResultado().gerado(), qPrintable(w->UltimoResultado().mensagem));
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2").toString(), QStringLiteral("maria aparecida dos santos oli"));
    QCOMPARE(m_erp->Valor("SELECT END_CONTADOR FROM PARAMETRO2").toString(), endereco);
    QCOMPARE(end->text(), endereco);
}

// The window keeps the last lines of the log only.
void TstPrincipal::logLimitado()
{
    TT_Principal w;
    auto *log = Filho<QPlainTextEdit>(&w, "mLog");
    QStringList lote;
    for (int i = 1; i <= TT_Principal::kLinhasLog + 500; ++i)
        lote << QStringLiteral("linha %1").arg(i);
    w.AdicionarLinhaLog(lote.join('\n'));
    w.AdicionarLinhaLog("mais uma");
    QCOMPARE(log->blockCount(), TT_Principal::kLinhasLog);
    QCOMPARE(log->document()->firstBlock().text(), QStringLiteral("linha 502"));
    QCOMPARE(log->document()->lastBlock().text(), QStringLiteral("mais uma"));
}

void TstPrincipal::recusaComOutraGeracao_data()
{
    QTest::addColumn<QString>("trava"); // under the test folder
    QTest::addColumn<QString>("mensagem"); // %1 the output folder, %2 who holds the lock
    QTest::newRow("output folder") << "saida/gerador-sped.lock"
                                   << QString::fromUtf8("Outra geração está em andamento na pasta de saída \"%1/\" (%2)");
    QTest::newRow("company") << "DBSPED/LOJA1.lock" << QString::fromUtf8("Outra geração da empresa LOJA1 está em andamento (%2)");
}

// Another run holds the output folder or the company: the window says so in
// one box, and nothing changes (files, staging, the accountant's data).
void TstPrincipal::recusaComOutraGeracao()
{
    QFETCH(QString, trava);
    QFETCH(QString, mensagem);
    CriaErp();
    ArquivosAnteriores();
    QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(trava)).absolutePath()));
    QLockFile outra(m_dir->filePath(trava));
    QVERIFY(outra.tryLock());
    auto w = AbreJanela();
    QVERIFY(w);
    Filho<QLineEdit>(w.get(), "MaskEdit1")->setText("01/01/2024");
    Filho<QLineEdit>(w.get(), "MaskEdit2")->setText("31/01/2024");
    auto *nome = Filho<QLineEdit>(w.get(), "edtNOME_CONTADOR");
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "nao salvar");
    QSignalSpy fim(w.get(), &TT_Principal::execucaoTerminada);
    auto *botao = Filho<QPushButton>(w.get(), "btnGerarSped");
    botao->click();
    QVERIFY(fim.wait(120000));
    const QString ocupante = QStringLiteral("tst_principal no computador %1, processo %2, desde %3")
                                 .arg(QSysInfo::machineHostName())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QFileInfo(m_dir->filePath(trava)).lastModified().toString("dd/MM/yyyy HH:mm:ss"));
    const QString texto = QString(mensagem)
                              .replace("%1", QDir(m_dir->filePath("saida")).absolutePath())
                              .replace("%2", ocupante)
                          + QString::fromUtf8("; tente de novo quando ela terminar\r\nNenhum arquivo gerado; o "
                                              "arquivo anterior foi mantido.");
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Critical);
    QCOMPARE(m_caixas.first().texto, texto);
    QVERIFY(w->UltimoResultado().ocupado);
    QVERIFY(botao->isEnabled());
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED.TXT")), QByteArray("|0000|atual|\r\n"));
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED_.TXT")), QByteArray("|0000|anterior|\r\n"));
    QCOMPARE(QDir(m_dir->filePath("DBSPED")).entryList({"*.sped", "*.log"}, QDir::Files), QStringList());
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(),
             QStringLiteral("JOSE CONTADOR"));
    QVERIFY(outra.isLocked());
}

QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
