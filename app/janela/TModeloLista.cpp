#include "app/janela/TModeloLista.h"

#include <algorithm>
#include <numeric>

int TModeloLista::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int TModeloLista::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(Titulos().size());
}

QVariant TModeloLista::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= int(m_linhas.size()))
        return QVariant();
    const int item = m_linhas[size_t(indice.row())];
    if (papel == Qt::DisplayRole)
        return Texto(item, indice.column());
    return Dado(item, indice.column(), papel);
}

QVariant TModeloLista::Dado(int, int, int) const
{
    return QVariant();
}

QVariant TModeloLista::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    const QStringList &titulos = Titulos();
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= titulos.size())
        return QVariant();
    if (papel == Qt::DisplayRole)
        return titulos.at(secao);
    return QVariant();
}

int TModeloLista::Item(int linha) const
{
    return linha >= 0 && linha < int(m_linhas.size()) ? m_linhas[size_t(linha)] : -1;
}

int TModeloLista::Linha(int item) const
{
    if (!m_inversoValido) {
        m_linhaDoItem.assign(size_t(QtdItens()), -1);
        for (size_t i = 0; i < m_linhas.size(); ++i)
            m_linhaDoItem[size_t(m_linhas[i])] = int(i);
        m_inversoValido = true;
    }
    return item >= 0 && item < int(m_linhaDoItem.size()) ? m_linhaDoItem[size_t(item)] : -1;
}

bool TModeloLista::Antes(int a, int b, int coluna) const
{
    return Texto(a, coluna).compare(Texto(b, coluna), Qt::CaseInsensitive) < 0;
}

bool TModeloLista::Passa(int item) const
{
    if (!m_grupo.isEmpty() && Grupo(item) != m_grupo)
        return false;
    if (m_texto.isEmpty())
        return true;
    for (int c = 0, n = columnCount(); c < n; ++c)
        if (Texto(item, c).contains(m_texto, Qt::CaseInsensitive))
            return true;
    return false;
}

void TModeloLista::Ordena()
{
    if (m_coluna < 0 || m_coluna >= columnCount())
        return;
    const int coluna = m_coluna;
    // Stable: equal rows keep the items' own order (errors first, then by line).
    if (m_ordem == Qt::AscendingOrder)
        std::stable_sort(m_linhas.begin(), m_linhas.end(), [&](int a, int b) { return Antes(a, b, coluna); });
    else
        std::stable_sort(m_linhas.begin(), m_linhas.end(), [&](int a, int b) { return Antes(b, a, coluna); });
}

void TModeloLista::Reconstroi()
{
    m_linhas.clear();
    const int n = QtdItens();
    if (m_texto.isEmpty() && m_grupo.isEmpty()) {
        m_linhas.resize(size_t(n));
        std::iota(m_linhas.begin(), m_linhas.end(), 0);
    } else {
        for (int i = 0; i < n; ++i)
            if (Passa(i))
                m_linhas.push_back(i);
    }
    Ordena();
    m_inversoValido = false;
}

void TModeloLista::sort(int coluna, Qt::SortOrder ordem)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    std::vector<int> itens;
    itens.reserve(size_t(antes.size()));
    for (const QModelIndex &i : antes)
        itens.push_back(Item(i.row()));
    m_coluna = coluna;
    m_ordem = ordem;
    if (coluna < 0) {
        std::sort(m_linhas.begin(), m_linhas.end());
    } else {
        Ordena();
    }
    m_inversoValido = false;
    QModelIndexList depois;
    depois.reserve(antes.size());
    for (qsizetype k = 0; k < antes.size(); ++k)
        depois << (itens[size_t(k)] < 0 ? QModelIndex() : index(Linha(itens[size_t(k)]), antes.at(k).column()));
    changePersistentIndexList(antes, depois);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TModeloLista::Filtra(const QString &texto, const QString &grupo)
{
    const QString t = texto.trimmed();
    if (t == m_texto && grupo == m_grupo)
        return;
    beginResetModel();
    m_texto = t;
    m_grupo = grupo;
    Reconstroi();
    endResetModel();
    emit linhasMudaram();
}

QList<QPair<QString, int>> TModeloLista::Grupos() const
{
    QList<QPair<QString, int>> r;
    r.reserve(m_porGrupo.size());
    for (auto it = m_porGrupo.cbegin(); it != m_porGrupo.cend(); ++it)
        r.append({it.key(), it.value()});
    std::sort(r.begin(), r.end(), [](const QPair<QString, int> &a, const QPair<QString, int> &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return r;
}

void TModeloLista::Recomeca()
{
    beginResetModel();
    m_porGrupo.clear();
    for (int i = 0, n = QtdItens(); i < n; ++i)
        ++m_porGrupo[Grupo(i)];
    // A group the new items lack would show nothing.
    if (!m_grupo.isEmpty() && !m_porGrupo.contains(m_grupo))
        m_grupo.clear();
    Reconstroi();
    endResetModel();
    emit linhasMudaram();
}

void TModeloLista::Acrescentados(int de)
{
    const int n = QtdItens();
    if (de >= n)
        return;
    std::vector<int> novos;
    for (int i = de; i < n; ++i) {
        ++m_porGrupo[Grupo(i)];
        if (Passa(i))
            novos.push_back(i);
    }
    if (!novos.empty()) {
        const int primeira = int(m_linhas.size());
        beginInsertRows(QModelIndex(), primeira, primeira + int(novos.size()) - 1);
        m_linhas.insert(m_linhas.end(), novos.begin(), novos.end());
        m_inversoValido = false;
        endInsertRows();
    }
    emit linhasMudaram();
}

void TModeloLista::Mudou(int item)
{
    const int linha = Linha(item);
    if (linha >= 0)
        emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

QStringList TModeloLista::CabecalhoCsv() const
{
    return Titulos();
}

QStringList TModeloLista::CamposCsv(int item) const
{
    QStringList r;
    for (int c = 0, n = columnCount(); c < n; ++c)
        r << Texto(item, c);
    return r;
}
