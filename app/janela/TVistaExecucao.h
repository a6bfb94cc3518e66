#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;
class TPainelAndamento;

// "Gerar SPED": the button that starts a run, the one that cancels it, the
// fiscal books of a file, and the progress of the run under them.
class TVistaExecucao : public QGroupBox
{
    Q_OBJECT

public:
    explicit TVistaExecucao(QWidget *parent = nullptr);

    // The button's caption before the first run.
    static QString TextoInicial();

    // A run goes on (the buttons that would disturb it wait) or is over.
    void EmExecucao(bool sim);
    // The run's own caption for the button while it goes on.
    void EstadoBotao(const QString &caption, bool habilitado);
    // The stage being read or written (kept for the run's own use; the
    // progress panel names it).
    void MostraEtapa(const QString &etapa);
    // A place under the buttons for a line of another view (the ICMS
    // assessment's result).
    void AcrescentaLinha(QWidget *w);

    QPushButton *BotaoGerar() const { return btnGerarSped; }
    QPushButton *BotaoCancelar() const { return btnCancelar; }
    QPushButton *BotaoLivros() const { return btnLivros; }
    TPainelAndamento *Andamento() const { return pnlAndamento; }

signals:
    void gerar();
    void cancelar();
    void livros();

private:
    QPushButton *btnGerarSped = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnLivros = nullptr;
    QLabel *Lbtxt = nullptr;
    QLabel *LbReg = nullptr;
    TPainelAndamento *pnlAndamento = nullptr;
    QWidget *m_linhas = nullptr;
};
