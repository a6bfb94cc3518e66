#pragma once

#include "TValidadorSped.h"

#include <QGroupBox>

class QTreeWidget;
class QTreeWidgetItem;

// The findings of the file just written, beside the error list: one row per
// finding (errors first); a double click shows the file's line.
class TListaValidacao : public QGroupBox
{
    Q_OBJECT

public:
    explicit TListaValidacao(QWidget *parent = nullptr);

    void Limpa();
    void Mostra(const TResultadoValidacao &resultado, const QString &arquivo);
    // Opens the window with the file's line of a row, as the double click does.
    void MostraLinha(int linhaDaLista);

    QTreeWidget *Lista() const { return m_lista; }

private:
    void MostraItem(QTreeWidgetItem *item);

    QTreeWidget *m_lista = nullptr;
    TResultadoValidacao m_resultado;
    QString m_arquivo;
};
