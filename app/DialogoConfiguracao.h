#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The program's settings: Firebird user and password, output folder (one
// folder per company or not), base folder (LUMA.CFG and DBSPED) and the
// support telephone. The password goes
// only to the operating system's credential store.
class TDialogoConfiguracao : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogoConfiguracao(QWidget *parent = nullptr);
    ~TDialogoConfiguracao() override;

    // The password typed in this dialog (empty when left alone); kept in memory
    // for the connections of this session only.
    QString SenhaDigitada() const;

    void accept() override;

private:
    void EscolhePasta(QLineEdit *campo);

    QLineEdit *txtUsuario = nullptr;
    QLineEdit *txtSenha = nullptr;
    QLabel *lblSenha = nullptr;
    QLineEdit *txtPastaSaida = nullptr;
    QCheckBox *CbPastaPorEmpresa = nullptr;
    QLineEdit *txtPastaBase = nullptr;
    QLineEdit *txtTelefone = nullptr;
    QPushButton *btnGravar = nullptr;
    QPushButton *btnCancelar = nullptr;
    QString m_pastaSaidaInicial;
    QString m_pastaBaseInicial;
};
