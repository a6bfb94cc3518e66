#include "app/janela/TVistaLista.h"

#include "app/janela/Csv.h"
#include "app/janela/TModeloLista.h"
#include "app/Interface.h"
#include "common/TGravacaoConjunta.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Numero(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

} // namespace

TVistaLista::TVistaLista(const QString &titulo, const QString &nome, const QString &todosOsGrupos, QWidget *parent)
    : QGroupBox(titulo, parent), m_nome(nome), m_todos(todosOsGrupos)
{
    m_corpo = new QVBoxLayout(this);
    m_corpo->setSpacing(4);

    auto *barra = new QHBoxLayout;
    barra->setSpacing(4);
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("txtFiltro") + nome);
    m_filtro->setPlaceholderText(QStringLiteral("Filtrar (Ctrl+F)"));
    m_filtro->setClearButtonEnabled(true);
    m_filtro->setAccessibleName(QStringLiteral("Filtrar a lista: ") + titulo.trimmed());
    m_filtro->setMinimumWidth(m_filtro->fontMetrics().horizontalAdvance(QStringLiteral("Filtrar")) + 40);
    m_grupo = new QComboBox(this);
    m_grupo->setObjectName(QStringLiteral("cmbGrupo") + nome);
    m_grupo->setAccessibleName(todosOsGrupos + QStringLiteral(": ") + titulo.trimmed());
    m_grupo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_grupo->setMinimumContentsLength(10);
    m_contagem = new QLabel(this);
    m_contagem->setObjectName(QStringLiteral("lblContagem") + nome);
    m_exportar = new QToolButton(this);
    m_exportar->setObjectName(QStringLiteral("btnExportar") + nome);
    m_exportar->setText(QStringLiteral("Exportar CSV…"));
    m_exportar->setToolTip(QStringLiteral("Grava as linhas mostradas num arquivo CSV (UTF-8, separado por ponto e vírgula)"));
    m_exportar->setAccessibleName(QStringLiteral("Exportar para CSV: ") + titulo.trimmed());
    barra->addWidget(m_filtro, 1);
    barra->addWidget(m_grupo);
    barra->addWidget(m_contagem);
    barra->addWidget(m_exportar);
    m_corpo->addLayout(barra);

    m_lista = new QTreeView(this);
    m_lista->setRootIsDecorated(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lista->setMinimumSize(200, 80);
    m_lista->setAccessibleName(titulo.trimmed());
    m_lista->header()->setStretchLastSection(true);
    m_lista->header()->setSortIndicatorClearable(true);
    m_lista->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_corpo->addWidget(m_lista, 1);

    m_copiar = new QAction(QStringLiteral("&Copiar"), m_lista);
    m_copiar->setObjectName(QStringLiteral("actCopiar") + nome);
    m_copiar->setShortcut(QKeySequence::Copy);
    m_copiar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_lista->addAction(m_copiar);
    connect(m_copiar, &QAction::triggered, this, &TVistaLista::CopiaSelecionados);

    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(250);
    connect(m_espera, &QTimer::timeout, this, &TVistaLista::AplicaFiltro);
    connect(m_filtro, &QLineEdit::textChanged, m_espera, qOverload<>(&QTimer::start));
    connect(m_filtro, &QLineEdit::returnPressed, this, &TVistaLista::AplicaFiltro);
    connect(m_grupo, &QComboBox::currentIndexChanged, this, &TVistaLista::GrupoEscolhido);
    connect(m_exportar, &QToolButton::clicked, this, &TVistaLista::Exporta);
    connect(m_lista, &QTreeView::customContextMenuRequested, this, &TVistaLista::MostraMenu);
    // A double click or Enter opens the row.
    connect(m_lista, &QTreeView::doubleClicked, this, &TVistaLista::AbreLinha);
    m_lista->installEventFilter(this);
}

void TVistaLista::AbreLinha(const QModelIndex &indice)
{
    if (m_modelo && indice.isValid() && m_modelo->Item(indice.row()) >= 0)
        emit linhaAberta(m_modelo->Item(indice.row()));
}

bool TVistaLista::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == m_lista && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The view alone would copy the current cell: the rows selected go instead.
        if (k->matches(QKeySequence::Copy)) {
            CopiaSelecionados();
            return true;
        }
        const int tecla = k->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m_lista->currentIndex().isValid()) {
            AbreLinha(m_lista->currentIndex());
            return true;
        }
    }
    return QGroupBox::eventFilter(objeto, event);
}

void TVistaLista::DefineModelo(TModeloLista *modelo)
{
    m_modelo = modelo;
    m_lista->setModel(modelo);
    m_lista->setSortingEnabled(true); // the indicator is clear: the items' own order
    connect(modelo, &TModeloLista::linhasMudaram, this, [this] {
        RefazGrupos();
        AtualizaContagem();
    });
    connect(modelo, &QAbstractItemModel::modelReset, this, &TVistaLista::AjustaColunas);
    RefazGrupos();
    AtualizaContagem();
}

void TVistaLista::AjustaColunas()
{
}

void TVistaLista::RefazGrupos()
{
    if (!m_modelo)
        return;
    const QString atual = m_modelo->GrupoFiltro();
    m_refazendoGrupos = true;
    m_grupo->clear();
    m_grupo->addItem(QStringLiteral("%1 (%2)").arg(m_todos, Numero(m_modelo->QtdItens())), QString());
    for (const auto &[grupo, quantidade] : m_modelo->Grupos())
        m_grupo->addItem(QStringLiteral("%1: %2").arg(grupo, Numero(quantidade)), grupo);
    m_grupo->setCurrentIndex(qMax(0, m_grupo->findData(atual)));
    m_refazendoGrupos = false;
}

void TVistaLista::GrupoEscolhido()
{
    if (m_refazendoGrupos || !m_modelo)
        return;
    m_modelo->Filtra(m_filtro->text(), m_grupo->currentData().toString());
}

void TVistaLista::AplicaFiltro()
{
    m_espera->stop();
    if (m_modelo)
        m_modelo->Filtra(m_filtro->text(), m_grupo->currentData().toString());
}

void TVistaLista::AtualizaContagem()
{
    if (!m_modelo)
        return;
    const int total = m_modelo->QtdItens();
    const int mostradas = m_modelo->rowCount();
    m_contagem->setText(mostradas == total ? Numero(total) : QStringLiteral("%1 de %2").arg(Numero(mostradas), Numero(total)));
    m_exportar->setEnabled(mostradas > 0);
}

void TVistaLista::FocaFiltro()
{
    m_filtro->setFocus(Qt::ShortcutFocusReason);
    m_filtro->selectAll();
}

QString TVistaLista::TextoSelecionado() const
{
    if (!m_modelo)
        return QString();
    QList<int> linhas;
    for (const QModelIndex &i : m_lista->selectionModel()->selectedRows())
        linhas << i.row();
    if (linhas.isEmpty() && m_lista->currentIndex().isValid())
        linhas << m_lista->currentIndex().row();
    std::sort(linhas.begin(), linhas.end());
    QStringList r;
    r.reserve(linhas.size());
    for (int l : std::as_const(linhas))
        r << TextoCopia(m_modelo->Item(l));
    return r.join(u'\n');
}

void TVistaLista::CopiaSelecionados()
{
    const QString texto = TextoSelecionado();
    if (!texto.isEmpty())
        QApplication::clipboard()->setText(texto);
}

QString TVistaLista::ExportaCsv(const QString &caminho) const
{
    // Written beside its name, synced and renamed: a failure leaves the file
    // that had the name (if any) as it was.
    const QFileInfo destino(caminho);
    TGravacaoConjunta gravacao(destino.absolutePath());
    QString erro;
    QIODevice *f = gravacao.Cria(destino.fileName(), erro);
    if (!f)
        return erro;
    f->write(Csv::Marca());
    f->write((Csv::Linha(m_modelo->CabecalhoCsv()) + QStringLiteral("\r\n")).toUtf8());
    for (int l = 0, n = m_modelo->rowCount(); l < n; ++l)
        f->write((Csv::Linha(m_modelo->CamposCsv(m_modelo->Item(l))) + QStringLiteral("\r\n")).toUtf8());
    // Termina reports the first write that failed.
    if (erro = gravacao.Termina(f); !erro.isEmpty())
        return erro;
    return gravacao.Conclui();
}

void TVistaLista::Exporta()
{
    if (!m_modelo || m_modelo->rowCount() == 0)
        return;
    QFileDialog dlg(this, QStringLiteral("Exportar a lista (%1 linhas)").arg(Numero(m_modelo->rowCount())),
                    m_pastaExportacao.isEmpty() ? QDir::homePath() : m_pastaExportacao,
                    QStringLiteral("Planilha CSV (*.csv)"));
    dlg.setObjectName(QStringLiteral("dlgExportar") + m_nome);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    dlg.selectFile(NomeExportacao());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString arquivo = dlg.selectedFiles().first();
    m_pastaExportacao = QFileInfo(arquivo).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString erro = ExportaCsv(arquivo);
    QApplication::restoreOverrideCursor();
    if (!erro.isEmpty())
        CaixaMensagem(window(), QMessageBox::Critical,
                      QStringLiteral("A lista não foi exportada.\n%1").arg(erro));
}

void TVistaLista::AcrescentaAoMenu(QMenu &, int)
{
}

void TVistaLista::MostraMenu(const QPoint &pos)
{
    if (!m_modelo)
        return;
    const QModelIndex i = m_lista->indexAt(pos);
    const int item = i.isValid() ? m_modelo->Item(i.row()) : -1;
    // A click on a row outside the selection takes that row.
    if (i.isValid() && !m_lista->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        m_lista->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuLista") + m_nome);
    m_copiar->setEnabled(m_lista->selectionModel()->hasSelection() || item >= 0);
    menu.addAction(m_copiar);
    AcrescentaAoMenu(menu, item);
    if (item >= 0) {
        const QString grupo = m_modelo->GrupoDoItem(item);
        menu.addAction(QStringLiteral("Mostrar só %1").arg(grupo), this, [this, grupo] {
            m_grupo->setCurrentIndex(qMax(0, m_grupo->findData(grupo)));
        });
    }
    if (!m_modelo->GrupoFiltro().isEmpty() || !m_modelo->TextoFiltro().isEmpty())
        menu.addAction(QStringLiteral("Mostrar todas as linhas"), this, [this] {
            m_filtro->clear();
            m_grupo->setCurrentIndex(0);
            AplicaFiltro();
        });
    menu.addSeparator();
    QAction *exportar = menu.addAction(QStringLiteral("&Exportar CSV…"), this, &TVistaLista::Exporta);
    exportar->setEnabled(m_modelo->rowCount() > 0);
    menu.exec(m_lista->viewport()->mapToGlobal(pos));
}
