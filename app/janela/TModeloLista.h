#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// A table over items the subclass keeps (findings, error-list entries), shown
// through a list of the item numbers that pass the filter, in the order
// chosen: no object per row, so hundreds of thousands of items cost little
// more than the items themselves. The filter is a text (found in any column,
// case ignored) and a group (the rule or register of an item); the items are
// counted per group.
class TModeloLista : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

    // The item shown on a row of the list; -1 for none.
    int Item(int linha) const;
    // The row an item is shown on; -1 when the filter hides it.
    int Linha(int item) const;

    // Text found in any column (case ignored) and the group, both optional.
    void Filtra(const QString &texto, const QString &grupo);
    QString TextoFiltro() const { return m_texto; }
    QString GrupoFiltro() const { return m_grupo; }
    // The groups with their item counts, the largest first.
    QList<QPair<QString, int>> Grupos() const;
    int QtdItensGrupo(const QString &grupo) const { return m_porGrupo.value(grupo); }
    QString GrupoDoItem(int item) const { return Grupo(item); }
    // Every item, whatever the filter.
    virtual int QtdItens() const = 0;
    int ColunaOrdem() const { return m_coluna; }
    Qt::SortOrder Ordem() const { return m_ordem; }

    // The CSV of the rows shown (or of `linhas` only), header first.
    virtual QStringList CabecalhoCsv() const;
    virtual QStringList CamposCsv(int item) const;

signals:
    // The rows shown changed (filter, new items, a new list).
    void linhasMudaram();

protected:
    // What the subclass tells of its items.
    virtual const QStringList &Titulos() const = 0;
    virtual QString Texto(int item, int coluna) const = 0;
    virtual QVariant Dado(int item, int coluna, int papel) const;
    virtual QString Grupo(int item) const = 0;
    // Whether item a comes before item b by the column; by text unless the
    // subclass knows better (numbers).
    virtual bool Antes(int a, int b, int coluna) const;

    // The subclass replaced its items: the list is built again.
    void Recomeca();
    // Items [de, QtdItens()) were added at the end: those the filter lets
    // through are added at the end of the list (unsorted until the next sort).
    void Acrescentados(int de);
    // An item changed in place (its count): its row is repainted.
    void Mudou(int item);

private:
    bool Passa(int item) const;
    void Ordena();
    void Reconstroi();

    std::vector<int> m_linhas; // the item of each row shown
    mutable std::vector<int> m_linhaDoItem; // inverse of m_linhas, built when asked
    mutable bool m_inversoValido = false;
    QHash<QString, int> m_porGrupo;
    QString m_texto;
    QString m_grupo;
    int m_coluna = -1; // no order chosen: the items' own
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
};
