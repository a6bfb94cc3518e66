#pragma once

// What the window tests share: a test ERP database (embedded Firebird) with
// its LUMA.CFG, settings kept in a folder of the test, and every message box
// recorded instead of shown. A test class derives from QObject and from
// JanelasTeste, and calls Prepara/NovoCaso/FimCaso from initTestCase, init
// and cleanup.
#include "ErpTeste.h"
#include "app/Interface.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_Principal.h"
#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

// Holds the run when it creates its log, that is once its staging file
// exists, until the test lets it go on. Installed for its lifetime.
struct EsperaNoLog : TSistemaArquivos
{
    QSemaphore chegou;
    QSemaphore segue;
    EsperaNoLog() { TSistemaArquivos::Define(this); }
    ~EsperaNoLog() override { TSistemaArquivos::Define(nullptr); }
    int Cria(const QString &caminho, int &descritor) override
    {
        if (caminho.endsWith(".log")) {
            chegou.release();
            segue.acquire();
        }
        return TSistemaArquivos::Cria(caminho, descritor);
    }
};

// One message box as the window asked for it.
struct Caixa
{
    QMessageBox::Icon icone;
    QString texto;
    QMessageBox::StandardButtons botoes;
};

class JanelasTeste
{
protected:
    // For initTestCase.
    void Prepara()
    {
        // Settings go to a folder of the test; no credential store is reached.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("ISC_PASSWORD");
        qunsetenv("ISC_USER");
        DefineCaixaMensagem([this](QWidget *, QMessageBox::Icon icone, const QString &texto,
                                   QMessageBox::StandardButtons botoes) {
            m_caixas.append({icone, texto, botoes});
            return botoes.testFlag(QMessageBox::Yes) ? m_resposta : QMessageBox::Ok;
        });
    }

    // For init.
    void NovoCaso()
    {
        m_caixas.clear();
        m_resposta = QMessageBox::No;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // For cleanup.
    void FimCaso()
    {
        m_erp.reset();
        m_dir.reset();
    }

    // The texts of the boxes shown so far.
    QStringList Textos() const
    {
        QStringList r;
        for (const Caixa &c : m_caixas)
            r << c.texto;
        return r;
    }

    // The test company's database and a LUMA.CFG listing it first (or
    // caminhoEmpresa in its place) and a second company.
    void CriaErp(const QString &caminhoEmpresa = QString())
    {
        m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
        m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1},
                                              {"RAZAO_SOCIAL", "  Loja Teste Ltda  "},
                                              {"CGC", "12.345.678/0001-90"},
                                              {"UF", "MT"},
                                              {"INSCRICAO", "13.123.456-7"},
                                              {"FONE", "3321-456"}, // too short: one error-list entry
                                              {"FANTASIA", "LOJA TESTE"},
                                              {"CEP", "78000-000"},
                                              {"ENDERECO", "RUA A"},
                                              {"NUMERO", "10"},
                                              {"BAIRRO", "CENTRO"},
                                              {"E_MAIL", "loja@teste.com.br"}});
        m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1},
                                                {"NOME_CONTADOR", "JOSE CONTADOR"},
                                                {"CPF_CONTADOR", "123.456.789-09"},
                                                {"CRC_CONTADOR", "MT-001234/O"},
                                                {"FONE_CONTADOR", "6533334444"},
                                                {"EMAIL_CONTADOR", "jose@contab.com.br"},
                                                {"COD_MUNICIPIO", 5100250}});
        ErpTeste::CriaConfiguracao(
            m_dir->path(),
            {{"LOJA1", "Loja Teste Ltda", caminhoEmpresa.isEmpty() ? m_erp->Arquivo() : caminhoEmpresa, ""},
             {"LOJA2", "Filial", m_dir->filePath("OUTRA.FDB"), "3050"}});
    }

    // The main window on the test company, entered through the company
    // dialog; null when it did not start (or, unless `aceitaFechada`, when it
    // closed itself).
    std::unique_ptr<TT_Principal> AbrePrincipal(const QDate &hoje = QDate(2024, 2, 15), bool aceitaFechada = false)
    {
        auto w = std::make_unique<TT_Principal>();
        w->setPastaBase(m_dir->path());
        w->setPastaSaida(m_dir->filePath("saida"));
        w->setTelefoneSuporte("(65) 3000-0000");
        w->setCredenciais(ErpTeste::Usuario(), ErpTeste::Senha());
        w->setDataHoje(hoje);
        auto *entra = new QTimer(w.get());
        QObject::connect(entra, &QTimer::timeout, entra, [entra] {
            auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget());
            if (dlg && dlg->bAcessoOk) {
                entra->stop();
                dlg->findChild<QPushButton *>("btnEntrar")->click();
            }
        });
        entra->start(5);
        w->show();
        if (!QTest::qWaitFor([&] { return w->Iniciada() || !w->isVisible(); }, 30000))
            return nullptr;
        entra->stop();
        if (!w->isVisible())
            return aceitaFechada ? std::move(w) : nullptr;
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            return nullptr;
        return w;
    }

    // Starts January 2024's run; true once it holds on its log.
    static bool GeraJaneiroRetido(TT_Principal *w, EsperaNoLog &espera)
    {
        Filho<QLineEdit>(w, "MaskEdit1")->setText("01/01/2024");
        Filho<QLineEdit>(w, "MaskEdit2")->setText("31/01/2024");
        Filho<QPushButton>(w, "btnGerarSped")->click();
        return espera.chegou.tryAcquire(1, 60000);
    }

    // The control of that name; the test program stops without it.
    template<class T>
    static T *Filho(QWidget *w, const char *nome)
    {
        T *c = w->findChild<T *>(QLatin1String(nome));
        if (!c)
            qFatal("control %s not found", nome);
        return c;
    }

    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    QList<Caixa> m_caixas;
    QMessageBox::StandardButton m_resposta = QMessageBox::No;
};
