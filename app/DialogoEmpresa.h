#pragma once

#include "generation/TOpcoesGeracao.h"
#include "erp/CadastroEmpresas.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// The company dialog: lists the companies of LUMA.CFG (the one entered last
// time chosen, a search by alias or name above them) and, on "Entrar no
// Sistema" or a double click, connects the given TCadastroEmpresas to the
// chosen company.
class TDialogoEmpresa : public QDialog
{
    Q_OBJECT

public:
    TDialogoEmpresa(TCadastroEmpresas &dtmLUMA, const QString &pastaBase, const QString &usuario, const QString &senha,
            QWidget *parent = nullptr);
    ~TDialogoEmpresa() override;

    // True once the configuration store was read; false again after "Sair"
    // or a failed connection.
    bool bAcessoOk = false;

    // Reads the company list (done by itself when the dialog is first shown).
    // On failure shows the error box, which offers the settings dialog; the
    // list is read again after it, and the dialog closes (false) only when
    // the user declines.
    bool Carrega();

    // Connects to the company under the list's cursor and closes the dialog.
    void EntrarNoSistema();
    // Shows only the companies whose alias or name holds the text.
    void Pesquisa(const QString &texto);
    void Sair();

    // What the connection used: the main window's runs connect the same way.
    const TParametrosConexao &ParametrosConexao() const { return m_parametros; }
    QString PastaBase() const { return m_pastaBase; }
    const QList<TEmpresa> &Empresas() const { return m_empresas; }

    // The settings dialog; when it was saved the list is read again with the
    // new folder, user and password.
    void AbreConfiguracao();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void Termina(); // closes the dialog without access
    // The row of m_empresas under the list's cursor; -1 when the search hides every row.
    int EmpresaEscolhida() const;
    void Escolhe(int empresa);
    // The settings dialog; true when it was saved (the folder, user and
    // password of the list are taken from it).
    bool EditaConfiguracao();

    TCadastroEmpresas &m_dtmLUMA;
    QString m_pastaBase;
    QString m_usuario;
    QString m_senha;
    QList<TEmpresa> m_empresas;
    TParametrosConexao m_parametros;
    bool m_carregou = false;

    QLabel *pnlTitulo = nullptr;
    QTableView *DBGrid1 = nullptr;
    QStandardItemModel *qrySQLite = nullptr;
    QSortFilterProxyModel *m_filtro = nullptr;
    QLineEdit *txtPesquisa = nullptr;
    QPushButton *btnSair = nullptr;
    QPushButton *btnEntrar = nullptr;
    QPushButton *btnConfiguracao = nullptr;
};
