#pragma once

#include "validation/TValidadorSped.h"

#include <QAbstractTableModel>
#include <QGroupBox>

class QModelIndex;
class QTreeView;

// The findings of a validation as rows of a table, read from the findings
// themselves when the view asks: no item is kept per row, so a file with
// hundreds of thousands of findings costs only the findings.
class TModeloValidacao : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void Define(TResultadoValidacao resultado);
    const TResultadoValidacao &Resultado() const { return m_resultado; }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    TResultadoValidacao m_resultado;
};

// The findings of the file just written, beside the error list: one row per
// finding (errors first); a double click shows the file's line.
class TListaValidacao : public QGroupBox
{
    Q_OBJECT

public:
    explicit TListaValidacao(QWidget *parent = nullptr);

    void Limpa();
    void Mostra(TResultadoValidacao resultado, const QString &arquivo);
    // Opens the window with the file's line of a row, as the double click does.
    void MostraLinha(int linhaDaLista);

    QTreeView *Lista() const { return m_lista; }
    const TModeloValidacao *Modelo() const { return m_modelo; }

private:
    void AjustaColunas();

    QTreeView *m_lista = nullptr;
    TModeloValidacao *m_modelo = nullptr;
    QString m_arquivo;
};
