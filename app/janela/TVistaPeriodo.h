#pragma once

#include <QDate>
#include <QGroupBox>

class QLineEdit;

// "Periodo a Gerar": the initial and final dates (day/month/year, the
// slashes part of the text). Leaving the initial date checks it and moves on
// to the final date, which is proposed as the end of the initial date's
// month; leaving the final date checks it. A date refused shows "DATA
// INVALIDA" and keeps the keyboard in its field.
class TVistaPeriodo : public QGroupBox
{
    Q_OBJECT

public:
    explicit TVistaPeriodo(QWidget *parent = nullptr);

    QString TextoInicio() const;
    QString TextoFim() const;
    QDate Inicio() const; // invalid when the text is not a date
    QDate Fim() const;
    void DefinePeriodo(const QString &inicio, const QString &fim);

    // The previous calendar month of `hoje`, from its first to its last day.
    void PropoeMesAnterior(const QDate &hoje);
    // The keyboard into the initial date, without the checks of a move.
    void FocaInicio();

    // The lowest dates each field takes: the initial date must be later than
    // 01/01/2009, the final date may be that day.
    bool InicioAceito() const;
    bool FimAceito() const;

    QLineEdit *CampoInicio() const { return MaskEdit1; }
    QLineEdit *CampoFim() const { return MaskEdit2; }

signals:
    // Either date's text changed.
    void periodoMudou();
    // The final date was left (accepted or not); the options follow its month.
    void fimDeixado(const QDate &fim);

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void AoDeixarInicio();
    void PropoeFimDoMes();
    void AoDeixarFim();
    void RecusaData(QLineEdit *campo);
    void FocaSemVerificar(QLineEdit *campo);

    QLineEdit *MaskEdit1 = nullptr;
    QLineEdit *MaskEdit2 = nullptr;
    int m_ignorarFoco = 0;
};
