// The company dialog and the settings dialog, on a real ERP database
// (embedded Firebird) and a real LUMA.CFG.
#include "JanelasTeste.h"
#include "app/TConfiguracao.h"
#include "app/DialogoConfiguracao.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_Principal.h"
#include "app/janela/TPreferenciasJanela.h"
#include "erp/CadastroEmpresas.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const QString kSemConfiguracao = QString::fromUtf8("001-Não Foi Possivel Localizar O Arquivo de Configuração");
const QString kOfereceConfiguracao = QString::fromUtf8("\r\n\r\nDeseja abrir as Configurações?");

} // namespace

class TstDialogo : public QObject, public JanelasTeste
{
    Q_OBJECT

private slots:
    void initTestCase() { Prepara(); }
    void init() { NovoCaso(); }
    void cleanup() { FimCaso(); }

    void dialogoListaEmpresas();
    void pesquisaEDuploClique_data();
    void pesquisaEDuploClique();
    void ultimaEmpresaEscolhida();
    void dialogoSemAcesso_data();
    void dialogoSemAcesso();
    void configuracao();
    void configuracaoRecuperaAcesso();
    void pastaBaseSemConfiguracao_data();
    void pastaBaseSemConfiguracao();
};

// ---------------------------------------------------------------- company dialog

void TstDialogo::dialogoListaEmpresas()
{
    CriaErp();
    TCadastroEmpresas dtm;
    TDialogoEmpresa dlg(dtm, m_dir->path(), ErpTeste::Usuario(), ErpTeste::Senha());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Luma Sped Fiscal"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(dlg.findChild<QLabel *>("pnlTitulo")->text() == QStringLiteral("SELECIONE A EMPRESA"));
    QCOMPARE(Filho<QPushButton>(&dlg, "btnSair")->text(), QStringLiteral("Sair"));
    QCOMPARE(Filho<QPushButton>(&dlg, "btnEntrar")->text(), QStringLiteral("Entrar no Sistema"));

    dlg.show();
    QTRY_VERIFY_WITH_TIMEOUT(dlg.bAcessoOk, 20000);
    auto *grade = Filho<QTableView>(&dlg, "DBGrid1");
    QAbstractItemModel *m = grade->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alias"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("LOJA1"));
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("Filial"));
    QCOMPARE(grade->columnWidth(0), 95);
    QCOMPARE(grade->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grade->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(dlg.Empresas().value(1).Porta, QStringLiteral("3050"));

    dlg.findChild<QPushButton *>("btnEntrar")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.bAcessoOk);
    QVERIFY(dtm.EmpresaConectada());
    QCOMPARE(dlg.ParametrosConexao().Banco, m_erp->Arquivo());
    QVERIFY(m_caixas.isEmpty());
}

void TstDialogo::pesquisaEDuploClique_data()
{
    QTest::addColumn<QString>("pesquisa");
    QTest::addColumn<QStringList>("mostradas");
    QTest::newRow("by name, case ignored") << "teste" << QStringList{"LOJA1"};
    QTest::newRow("by alias") << "loja" << QStringList{"LOJA1", "LOJA2"};
    QTest::newRow("the other") << "FILIAL" << QStringList{"LOJA2"};
    QTest::newRow("none") << "xyz" << QStringList();
}

// The search shows the companies whose alias or name holds the text; a
// double click on one enters it (here the one company with a database).
void TstDialogo::pesquisaEDuploClique()
{
    QFETCH(QString, pesquisa);
    QFETCH(QStringList, mostradas);
    CriaErp();
    TPreferenciasJanela::Esquece();
    TCadastroEmpresas dtm;
    TDialogoEmpresa dlg(dtm, m_dir->path(), ErpTeste::Usuario(), ErpTeste::Senha());
    dlg.show();
    QTRY_VERIFY_WITH_TIMEOUT(dlg.bAcessoOk, 20000);
    auto *grade = Filho<QTableView>(&dlg, "DBGrid1");
    auto *campo = Filho<QLineEdit>(&dlg, "txtPesquisa");
    QCOMPARE(campo->placeholderText(), QStringLiteral("Pesquisar por alias ou nome"));
    campo->setFocus();
    QTest::keyClicks(campo, pesquisa);
    QStringList vistas;
    for (int i = 0; i < grade->model()->rowCount(); ++i)
        vistas << grade->model()->index(i, 0).data().toString();
    QCOMPARE(vistas, mostradas);
    if (mostradas.isEmpty()) {
        // Nothing to enter: the dialog stays, the search keeps the keyboard.
        Filho<QPushButton>(&dlg, "btnEntrar")->click();
        QVERIFY(dlg.isVisible());
        QVERIFY(!dtm.EmpresaConectada());
        QVERIFY(m_caixas.isEmpty());
        return;
    }
    // The first company shown is the one chosen; Down moves through the list from the search.
    QCOMPARE(grade->currentIndex().row(), 0);
    if (mostradas.size() > 1) {
        QTest::keyClick(campo, Qt::Key_Down);
        QCOMPARE(grade->currentIndex().row(), 1);
        QTest::keyClick(campo, Qt::Key_Up);
        QCOMPARE(grade->currentIndex().row(), 0);
    }
    if (mostradas.first() != "LOJA1") {
        // The company shown, not the list's first: LOJA2, whose database is missing.
        Filho<QPushButton>(&dlg, "btnEntrar")->click();
        QCOMPARE(m_caixas.size(), 1);
        QVERIFY2(m_caixas.first().texto.startsWith(QString::fromUtf8("Não foi possível conectar à empresa LOJA2:")),
                 qPrintable(m_caixas.first().texto));
        QVERIFY(!dtm.EmpresaConectada());
        return;
    }
    const QRect r = grade->visualRect(grade->model()->index(0, 1));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dtm.EmpresaConectada());
    QCOMPARE(dlg.ParametrosConexao().Banco, m_erp->Arquivo());
    QCOMPARE(TPreferenciasJanela::UltimaEmpresa(), QStringLiteral("LOJA1"));
}

// The company entered last time is the one chosen when the list opens.
void TstDialogo::ultimaEmpresaEscolhida()
{
    CriaErp();
    for (const auto &[ultima, linha] : {std::pair{QStringLiteral("LOJA2"), 1}, std::pair{QStringLiteral("LOJA1"), 0},
                                        std::pair{QStringLiteral("SUMIDA"), 0}}) {
        TPreferenciasJanela::setUltimaEmpresa(ultima);
        TCadastroEmpresas dtm;
        TDialogoEmpresa dlg(dtm, m_dir->path(), ErpTeste::Usuario(), ErpTeste::Senha());
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.bAcessoOk, 20000);
        QCOMPARE(Filho<QTableView>(&dlg, "DBGrid1")->currentIndex().row(), linha);
        dlg.Sair();
    }
    TPreferenciasJanela::Esquece();
}

void TstDialogo::dialogoSemAcesso_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("caixa"); // the start of the error box; empty: none
    QTest::newRow("LUMA.CFG missing") << "sem-cfg" << kSemConfiguracao;
    QTest::newRow("LUMA.CFG unreadable") << "cfg-invalido" << QStringLiteral("Houve um erro ao Conectar 1 :\r\n");
    QTest::newRow("wrong database path, then Sair")
        << "caminho"
        << QString::fromUtf8("Não foi possível conectar à empresa LOJA1:\r\nO banco de dados não foi encontrado: ");
    QTest::newRow("Sair") << "sair" << QString();
}

// Every way out of the dialog without a company closes the window at once; a
// company that cannot be reached leaves the user in the list.
void TstDialogo::dialogoSemAcesso()
{
    QFETCH(QString, caso);
    QFETCH(QString, caixa);
    if (caso == "caminho") {
        CriaErp(m_dir->filePath("NAO/EXISTE.FDB"));
    } else if (caso == "sair") {
        CriaErp();
    } else if (caso == "cfg-invalido") {
        QFile f(m_dir->filePath("LUMA.CFG"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto nao e um banco");
    }

    auto w = std::make_unique<TT_Principal>();
    w->setPastaBase(m_dir->path());
    w->setCredenciais(ErpTeste::Usuario(), ErpTeste::Senha());
    bool viuDialogo = false;
    auto *acao = new QTimer(w.get());
    connect(acao, &QTimer::timeout, acao, [&, acao] {
        auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        viuDialogo = true;
        if (caso == "sair" && dlg->bAcessoOk) {
            acao->stop();
            dlg->findChild<QPushButton *>("btnSair")->click();
        } else if (caso == "caminho" && dlg->bAcessoOk && m_caixas.isEmpty()) {
            dlg->findChild<QPushButton *>("btnEntrar")->click();
            // Still in the list, the company not connected.
            QVERIFY(dlg->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), dlg);
        } else if (caso == "caminho" && !m_caixas.isEmpty()) {
            acao->stop();
            dlg->findChild<QPushButton *>("btnSair")->click();
        }
    });
    acao->start(5);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
    if (caso == "sair" || caso == "caminho")
        QVERIFY(viuDialogo);
    QVERIFY(!w->bAcessoOk);
    QVERIFY(!w->Iniciada());
    if (caixa.isEmpty()) {
        QVERIFY2(m_caixas.isEmpty(), qPrintable(Textos().join('|')));
    } else {
        QCOMPARE(m_caixas.size(), 1);
        QCOMPARE(m_caixas.first().icone, QMessageBox::Critical);
        QVERIFY2(m_caixas.first().texto.startsWith(caixa), qPrintable(m_caixas.first().texto));
        // Without a readable store the settings are offered; the answer here is No.
        const bool oferece = caso != "caminho";
        QCOMPARE(m_caixas.first().botoes,
                 oferece ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok));
        if (caixa == kSemConfiguracao)
            QCOMPARE(m_caixas.first().texto,
                     kSemConfiguracao + "\r\n" + m_dir->filePath("LUMA.CFG") + kOfereceConfiguracao);
        else if (caso == "caminho")
            QCOMPARE(m_caixas.first().texto, caixa + QDir::toNativeSeparators(m_dir->filePath("NAO/EXISTE.FDB")));
        else
            QVERIFY(m_caixas.first().texto.size() > caixa.size() + (oferece ? kOfereceConfiguracao.size() : 0));
        if (oferece) {
            QVERIFY(m_caixas.first().texto.endsWith(kOfereceConfiguracao));
            QVERIFY(m_caixas.first().texto.contains(m_dir->filePath("LUMA.CFG")));
        }
    }
    QVERIFY(!w->dtmLUMA().EmpresaConectada());
}

// ---------------------------------------------------------------- settings dialog

void TstDialogo::configuracao()
{
    TConfiguracao().setPastaBase(QString());
    TConfiguracao().setPastaSaida(QString());
    TDialogoConfiguracao dlg;
    auto *senha = Filho<QLineEdit>(&dlg, "txtSenha");
    QCOMPARE(senha->echoMode(), QLineEdit::Password);
    // No credential store here: the password must come from ISC_PASSWORD.
    QVERIFY(!senha->isEnabled());
    QVERIFY(Filho<QLabel>(&dlg, "lblSenha")->text().contains("ISC_PASSWORD"));
    QCOMPARE(Filho<QLineEdit>(&dlg, "txtUsuario")->text(), QStringLiteral("SYSDBA"));

    Filho<QLineEdit>(&dlg, "txtUsuario")->setText("OPERADOR");
    Filho<QLineEdit>(&dlg, "txtPastaSaida")->setText(m_dir->filePath("sped"));
    Filho<QLineEdit>(&dlg, "txtTelefone")->setText("(65) 3000-1234");
    Filho<QPushButton>(&dlg, "btnGravar")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.SenhaDigitada(), QString());

    const TConfiguracao cfg;
    QCOMPARE(cfg.UsuarioGravado(), QStringLiteral("OPERADOR"));
    QCOMPARE(cfg.PastaSaida(), m_dir->filePath("sped"));
    QCOMPARE(cfg.TelefoneSuporte(), QStringLiteral("(65) 3000-1234"));
    // The base folder was left as shown: it keeps following its default.
    QCOMPARE(cfg.PastaBase(), TConfiguracao::PathExecutavel());
    TConfiguracao().setUsuario(QString());
    TConfiguracao().setPastaSaida(QString());
    TConfiguracao().setTelefoneSuporte(QString());
}

// LUMA.CFG is not where the settings say: the box offers the settings, the
// user points them at the right folder and goes on into the company.
void TstDialogo::configuracaoRecuperaAcesso()
{
    CriaErp(); // LUMA.CFG in m_dir
    QTemporaryDir vazia;
    TConfiguracao().setPastaBase(vazia.path());
    m_resposta = QMessageBox::Yes;
    auto w = std::make_unique<TT_Principal>();
    w->setCredenciais(ErpTeste::Usuario(), ErpTeste::Senha());
    w->setPastaSaida(m_dir->filePath("saida"));
    bool viuConfiguracao = false;
    auto *acao = new QTimer(w.get());
    connect(acao, &QTimer::timeout, acao, [&] {
        if (auto *cfg = qobject_cast<TDialogoConfiguracao *>(QApplication::activeModalWidget())) {
            viuConfiguracao = true;
            Filho<QLineEdit>(cfg, "txtPastaBase")->setText(m_dir->path());
            Filho<QPushButton>(cfg, "btnGravar")->click();
        } else if (auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget()); dlg && dlg->bAcessoOk) {
            dlg->findChild<QPushButton *>("btnEntrar")->click();
        }
    });
    acao->start(5);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(w->Iniciada() || !w->isVisible(), 30000);
    acao->stop();
    QVERIFY(viuConfiguracao);
    QVERIFY(w->Iniciada());
    QCOMPARE(Textos(), QStringList{kSemConfiguracao + "\r\n" + QDir(vazia.path()).filePath("LUMA.CFG") + kOfereceConfiguracao});
    QCOMPARE(TConfiguracao().PastaBase(), m_dir->path());
    w->hide();
    w.reset();
    TConfiguracao().setPastaBase(QString());
}

void TstDialogo::pastaBaseSemConfiguracao_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::newRow("No: nothing saved, the dialog stays") << false;
    QTest::newRow("Yes: saved as typed") << true;
}

void TstDialogo::pastaBaseSemConfiguracao()
{
    QFETCH(bool, confirma);
    TConfiguracao().setPastaBase(QString());
    m_resposta = confirma ? QMessageBox::Yes : QMessageBox::No;
    TDialogoConfiguracao dlg;
    dlg.show();
    Filho<QLineEdit>(&dlg, "txtPastaBase")->setText(m_dir->path()); // no LUMA.CFG there
    Filho<QPushButton>(&dlg, "btnGravar")->click();
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.first().icone, QMessageBox::Warning);
    QCOMPARE(m_caixas.first().botoes, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_caixas.first().texto, QString::fromUtf8("A pasta %1 não contém o arquivo LUMA.CFG.\r\n"
                                                       "Gravar esta pasta assim mesmo?").arg(m_dir->path()));
    QCOMPARE(dlg.isVisible(), !confirma);
    QCOMPARE(TConfiguracao().PastaBase(), confirma ? m_dir->path() : TConfiguracao::PathExecutavel());

    // A folder that holds LUMA.CFG is saved without a question.
    m_caixas.clear();
    TConfiguracao().setPastaBase(QString());
    ErpTeste::CriaConfiguracao(m_dir->path(), {{"LOJA1", "Loja", "x", ""}});
    TDialogoConfiguracao outro;
    Filho<QLineEdit>(&outro, "txtPastaBase")->setText(m_dir->path());
    Filho<QPushButton>(&outro, "btnGravar")->click();
    QVERIFY(m_caixas.isEmpty());
    QCOMPARE(TConfiguracao().PastaBase(), m_dir->path());
    TConfiguracao().setPastaBase(QString());
}

QTEST_MAIN(TstDialogo)
#include "tst_dialogo.moc"
