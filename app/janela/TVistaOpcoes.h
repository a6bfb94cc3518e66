#pragma once

#include <QWidget>

class QCheckBox;
class QDate;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
struct TOpcoesGeracao;

// The run's options: profile, kind of remittance, activity, inventory, the
// block 1 registers and the pharmaceutical registers. A February period
// takes the inventory in, and the line under the option says so.
class TVistaOpcoes : public QWidget
{
    Q_OBJECT

public:
    explicit TVistaOpcoes(QWidget *parent = nullptr);

    // The options' fields of the run.
    void Preenche(TOpcoesGeracao &opcoes) const;
    // A short group of another view (the period) beside the profile.
    void PoeAoLadoDoPerfil(QWidget *w);
    // The first option the keyboard reaches.
    QWidget *PrimeiroCampo() const;

    // The month of the period's end decides the inventory, until the user
    // chooses it: a February period takes it in; leaving February gives the
    // earlier choice back.
    void AplicaRegraDoInventario(const QDate &fimDoPeriodo);
    // What the rule did, shown beside the option; empty when it did nothing.
    QString AvisoInventario() const;

private:
    QGroupBox *MontaPerfil();
    QGroupBox *MontaPar(const QString &titulo, const QString &nomeGrupo, QRadioButton *&a, const QString &nomeA,
                        const QString &textoA, QRadioButton *&b, const QString &nomeB, const QString &textoB);
    QGroupBox *MontaInventario();
    QGroupBox *MontaBloco1();
    QGroupBox *MontaMedicamentos();
    void AvisaInventario(const QString &texto);

    QRadioButton *btnPerfilA = nullptr;
    QRadioButton *btnPerfilB = nullptr;
    QRadioButton *btnPerfilC = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *btnAtividadeIndustrial = nullptr;
    QRadioButton *btnAtividadeOutros = nullptr;
    QRadioButton *btnConsiderarInventario = nullptr;
    QRadioButton *btnNaoIncluirInventario = nullptr;
    QLabel *lblRegraInventario = nullptr;
    bool m_inventarioPeloPeriodo = false; // "Considerar" was set by a February period, not by the user
    QList<QCheckBox *> m_bloco1;          // Cb1100 ... Cb1800
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QGridLayout *m_grade = nullptr;

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;
};
