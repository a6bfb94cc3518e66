#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The top of the main window: the banner (the program, the layout of the
// period typed, where the file will be or was written, and the year) and the
// company line with "Configurações…" and "F1-Fechar".
class TVistaCabecalho : public QWidget
{
    Q_OBJECT

public:
    explicit TVistaCabecalho(QWidget *parent = nullptr);

    // The banner: no version and no year before a company (and a period) is
    // known; the file written, once there is one, else the one to be written.
    void MostraBanner(const QString &versao, int ano, const QString &arquivoGerado, const QString &arquivoPrevisto);
    void MostraEmpresa(const QString &linha);

    QPushButton *BotaoConfiguracoes() const { return btnConfiguracoes; }
    QPushButton *BotaoFechar() const { return bbtn_sair; }

private:
    QLabel *lblBanner = nullptr;
    QLabel *lblAno = nullptr;
    QLineEdit *txtNomeEmpresa = nullptr;
    QPushButton *btnConfiguracoes = nullptr;
    QPushButton *bbtn_sair = nullptr;
};
