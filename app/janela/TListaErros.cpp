#include "app/janela/TListaErros.h"

#include "app/janela/TModeloErros.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TListaErros::TListaErros(QWidget *parent)
    : TVistaLista(QStringLiteral(" Lista de Erros "), QStringLiteral("Erros"), QStringLiteral("Todos os códigos"), parent)
{
    setObjectName(QStringLiteral("grpErros"));
    Lista()->setObjectName(QStringLiteral("tvwListaErro"));
    m_modelo = new TModeloErros(this);
    DefineModelo(m_modelo);

    m_detalhe = new QLabel(this);
    m_detalhe->setObjectName(QStringLiteral("lblDetalheErro"));
    m_detalhe->setWordWrap(true);
    m_detalhe->setTextFormat(Qt::PlainText);
    m_detalhe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detalhe->setFrameShape(QFrame::StyledPanel);
    m_detalhe->setMargin(4);
    m_detalhe->setMinimumHeight(m_detalhe->fontMetrics().lineSpacing() * 2 + 10);
    m_detalhe->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Corpo()->addWidget(m_detalhe);
    connect(Lista()->selectionModel(), &QItemSelectionModel::currentChanged, this, &TListaErros::MostraDetalhe);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TListaErros::MostraDetalhe);
    connect(m_modelo, &QAbstractItemModel::dataChanged, this, &TListaErros::MostraDetalhe);
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, &TListaErros::MostraDetalhe);
    MostraDetalhe();
    AjustaColunas();
}

void TListaErros::Limpa()
{
    m_modelo->Limpa();
}

void TListaErros::Acrescenta(const QString &mensagem, const QString &dica)
{
    m_modelo->Acrescenta(mensagem, dica);
}

void TListaErros::Descarrega()
{
    m_modelo->Descarrega();
}

QString TListaErros::TextoCopia(int item) const
{
    return TModeloErros::TextoInteiro(m_modelo->EntradaDoItem(item));
}

QString TListaErros::NomeExportacao() const
{
    return QStringLiteral("Lista de erros.csv");
}

void TListaErros::AjustaColunas()
{
    // The code and the count as wide as their widest texts; the message and
    // the hint share the rest (whole in the tooltip and below the list).
    QHeaderView *h = Lista()->header();
    const QFontMetrics fm = Lista()->fontMetrics();
    const int margem = 2 * Lista()->style()->pixelMetric(QStyle::PM_HeaderMargin) + 24; // room for the sort arrow
    h->setStretchLastSection(false);
    h->setSectionResizeMode(TModeloErros::ColCodigo, QHeaderView::Interactive);
    h->setSectionResizeMode(TModeloErros::ColVezes, QHeaderView::Interactive);
    h->setSectionResizeMode(TModeloErros::ColMensagem, QHeaderView::Stretch);
    h->setSectionResizeMode(TModeloErros::ColDica, QHeaderView::Stretch);
    h->resizeSection(TModeloErros::ColCodigo, fm.horizontalAdvance(QStringLiteral("0150.05/06")) + margem);
    h->resizeSection(TModeloErros::ColVezes, fm.horizontalAdvance(QStringLiteral("Vezes")) + margem);
}

void TListaErros::MostraDetalhe()
{
    const int item = m_modelo->Item(Lista()->currentIndex().row());
    if (item < 0) {
        m_detalhe->setText(m_modelo->QtdItens() == 0 ? QStringLiteral("Nenhum erro listado.")
                                                     : QStringLiteral("Selecione um erro para vê-lo inteiro."));
        return;
    }
    const TModeloErros::Entrada &e = m_modelo->EntradaDoItem(item);
    QString t = e.mensagem;
    if (e.vezes > 1)
        t += QStringLiteral(" (%1 vezes)").arg(e.vezes);
    if (!e.dica.isEmpty())
        t += QStringLiteral("\nComo corrigir: ") + e.dica;
    m_detalhe->setText(t);
}
