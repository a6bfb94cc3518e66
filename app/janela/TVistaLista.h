#pragma once

#include <QGroupBox>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTimer;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class TModeloLista;

// A list to work with: a filter by text and by group (rule or register, each
// with its count), sorting by any column (a third click gives the list's own
// order back), copy of the selected rows (Ctrl+C and the context menu) and
// export of the rows shown to CSV. The subclass gives the model, the names
// and the text a row copies as.
class TVistaLista : public QGroupBox
{
    Q_OBJECT

public:
    // `nome` ends the object names of the parts: txtFiltro<nome>,
    // cmbGrupo<nome>, lblContagem<nome>, btnExportar<nome>.
    TVistaLista(const QString &titulo, const QString &nome, const QString &todosOsGrupos, QWidget *parent = nullptr);

    QTreeView *Lista() const { return m_lista; }
    TModeloLista *ModeloLista() const { return m_modelo; }

    // The keyboard into the filter's text (Ctrl+F).
    void FocaFiltro();
    // The filter typed is applied now instead of a moment after the last key.
    void AplicaFiltro();
    // The text of the selected rows, one row a line, as Ctrl+C copies them.
    QString TextoSelecionado() const;
    void CopiaSelecionados();
    // Writes the rows shown (filtered and in the order shown) to a CSV file;
    // empty, or why it could not.
    QString ExportaCsv(const QString &caminho) const;
    // Asks where, then exports; the folder proposed first.
    void Exporta();
    void setPastaExportacao(const QString &pasta) { m_pastaExportacao = pasta; }

signals:
    // A row was opened (double click, Enter).
    void linhaAberta(int item);

protected:
    // Called by the subclass once its model exists.
    void DefineModelo(TModeloLista *modelo);
    // What a row copies as (one line, or several).
    virtual QString TextoCopia(int item) const = 0;
    // Entries of the context menu the subclass adds (after Copiar).
    virtual void AcrescentaAoMenu(QMenu &menu, int item);
    // The columns' widths after the rows changed.
    virtual void AjustaColunas();
    // The suggested name of the exported file.
    virtual QString NomeExportacao() const = 0;
    QVBoxLayout *Corpo() const { return m_corpo; }
    void RefazGrupos();
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void AbreLinha(const QModelIndex &indice);
    void MostraMenu(const QPoint &pos);
    void AtualizaContagem();
    void GrupoEscolhido();

    QString m_nome;
    QString m_todos;
    QString m_pastaExportacao;
    QVBoxLayout *m_corpo = nullptr;
    QLineEdit *m_filtro = nullptr;
    QComboBox *m_grupo = nullptr;
    QLabel *m_contagem = nullptr;
    QToolButton *m_exportar = nullptr;
    QTreeView *m_lista = nullptr;
    TModeloLista *m_modelo = nullptr;
    QTimer *m_espera = nullptr;
    QAction *m_copiar = nullptr;
    bool m_refazendoGrupos = false;
};
