#pragma once

#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

class QComboBox;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QStandardItemModel;

// "Dados do Contabilista": the accountant's fields of PARAMETRO2 and the
// municipality list. The fields keep what the user types until a run saves
// the changed ones; a municipality chosen in the list is saved at once (the
// window does it when municipioEscolhido arrives).
class TVistaContador : public QGroupBox
{
    Q_OBJECT

public:
    explicit TVistaContador(QWidget *parent = nullptr);

    // The accountant's row as read (none: the fields stay empty).
    void Mostra(const QHash<QString, QVariant> &linha, bool temLinha);
    // The fields take the lengths of their columns (a column not named keeps
    // its length built in).
    void DefineTamanhos(const QHash<QString, int> &tamanhos);
    // The columns whose text differs from what was read, with the text typed.
    QList<QPair<QString, QVariant>> Editados();
    // The code as stored, after the window saved the one chosen.
    void MostraMunicipioGravado(const QVariant &codigo);

    // The municipality of the list's current item, as its closing does: a
    // code of seven digits is offered to be saved; the heading, nothing.
    void MunicipioEscolhido();

signals:
    void municipioEscolhido(int codigo);

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    QLineEdit *CriaCampo(const QString &rotulo, const QString &coluna, bool maiusculas, int tamanho);
    void MontaMunicipio();
    void PosicionaCodigoMunicipio();
    int Coluna(const QString &nome) const;

    QStandardItemModel *qryParam2 = nullptr;
    QDataWidgetMapper *dtsParam2 = nullptr;
    QHash<QString, QVariant> m_lido; // the row as read, to tell the edits apart
    QList<QLineEdit *> m_campos;
    QComboBox *ComboBox1 = nullptr;
    QWidget *pnlCodigoMunicipio = nullptr;
    QLabel *lblCOD_MUNICIPIO = nullptr;
    QLabel *lblAvisoContador = nullptr;
};
