#include "app/TListaValidacao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral(" Validação do Arquivo ");

} // namespace

// ---------------------------------------------------------------- model

void TModeloValidacao::Define(TResultadoValidacao resultado)
{
    beginResetModel();
    m_resultado = std::move(resultado);
    endResetModel();
}

int TModeloValidacao::rowCount(const QModelIndex &pai) const
{
    if (pai.isValid())
        return 0;
    // A file that could not be read shows its reason as the only row.
    return m_resultado.lido ? int(m_resultado.ocorrencias.size()) : (m_resultado.falha.isEmpty() ? 0 : 1);
}

int TModeloValidacao::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : 4;
}

QVariant TModeloValidacao::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= rowCount())
        return QVariant();
    const int coluna = indice.column();
    if (!m_resultado.lido) {
        if (coluna == 3 && (papel == Qt::DisplayRole || papel == Qt::ToolTipRole))
            return m_resultado.falha;
        return QVariant();
    }
    const TOcorrencia &o = m_resultado.ocorrencias.at(indice.row());
    switch (papel) {
    case Qt::DisplayRole:
        switch (coluna) {
        case 0:
            return o.linha > 0 ? QString::number(o.linha) : QString();
        case 1:
            return o.regra;
        case 2:
            return o.campo.isEmpty() ? o.registro : o.registro + u' ' + o.campo;
        default:
            return o.mensagem;
        }
    case Qt::ToolTipRole:
        return o.Texto(); // the whole finding
    case Qt::TextAlignmentRole:
        return coluna == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        // Errors in red, warnings in amber.
        return coluna == 1 ? QVariant(o.Erro() ? QColor(180, 0, 0) : QColor(170, 110, 0)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TModeloValidacao::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    static const char *const kTitulos[] = {"Linha", "Regra", "Registro", "Ocorrência"};
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao > 3)
        return QVariant();
    return QString::fromUtf8(kTitulos[secao]);
}

// ---------------------------------------------------------------- list

TListaValidacao::TListaValidacao(QWidget *parent)
    : QGroupBox(kTitulo, parent)
{
    setObjectName(QStringLiteral("grpValidacao"));
    auto *l = new QVBoxLayout(this);
    m_modelo = new TModeloValidacao(this);
    m_lista = new QTreeView(this);
    m_lista->setObjectName(QStringLiteral("tvwValidacao"));
    m_lista->setModel(m_modelo);
    m_lista->setRootIsDecorated(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setMinimumSize(340, 300);
    m_lista->header()->setStretchLastSection(true);
    m_lista->setToolTip(QStringLiteral("Duplo clique mostra a linha do arquivo"));
    connect(m_lista, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) { MostraLinha(i.row()); });
    l->addWidget(m_lista);
    AjustaColunas();
}

// Line, rule and register as wide as their widest text (the first
// thousand rows are measured); the finding takes the rest, whole in its tooltip.
void TListaValidacao::AjustaColunas()
{
    QHeaderView *h = m_lista->header();
    h->setResizeContentsPrecision(1000);
    for (int c = 0; c < 3; ++c)
        m_lista->resizeColumnToContents(c);
}

void TListaValidacao::Limpa()
{
    m_modelo->Define(TResultadoValidacao());
    m_arquivo.clear();
    setTitle(kTitulo);
}

void TListaValidacao::Mostra(TResultadoValidacao resultado, const QString &arquivo)
{
    m_arquivo = arquivo;
    // The signature, when the file has one, beside the counts.
    QString titulo = resultado.Resumo();
    if (const QString assinatura = resultado.TextoAssinatura(); !assinatura.isEmpty())
        titulo += QStringLiteral("; ") + assinatura;
    setTitle(resultado.lido ? u' ' + titulo + u' ' : kTitulo);
    m_modelo->Define(std::move(resultado));
    AjustaColunas();
}

void TListaValidacao::MostraLinha(int linhaDaLista)
{
    const TResultadoValidacao &resultado = m_modelo->Resultado();
    if (!resultado.lido || linhaDaLista < 0 || linhaDaLista >= resultado.ocorrencias.size())
        return;
    const TOcorrencia &o = resultado.ocorrencias.at(linhaDaLista);

    auto *dialogo = new QDialog(this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    QDialog &caixa = *dialogo;
    caixa.setObjectName(QStringLiteral("dlgLinhaValidacao"));
    caixa.setWindowTitle(o.linha > 0 ? QStringLiteral("Linha %1 de %2").arg(o.linha).arg(QDir::toNativeSeparators(m_arquivo))
                                     : QDir::toNativeSeparators(m_arquivo));
    auto *l = new QVBoxLayout(&caixa);
    auto *texto = new QLabel(o.Texto(), &caixa);
    texto->setObjectName(QStringLiteral("lblOcorrencia"));
    texto->setWordWrap(true);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(texto);
    auto *linha = new QPlainTextEdit(&caixa);
    linha->setObjectName(QStringLiteral("txtLinha"));
    linha->setReadOnly(true);
    linha->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    linha->setMinimumSize(640, 90);
    const QString conteudo = o.linha > 0 ? TValidadorSped::LinhaDoArquivo(m_arquivo, o.linha) : QString();
    linha->setPlainText(conteudo);
    // The field the finding is about, selected.
    const int pos = TValidadorSped::PosicaoCampo(o.registro, o.campo, resultado.versao);
    if (pos > 0 && !conteudo.isEmpty()) {
        int inicio = 0;
        for (int bar = 0; bar < pos && inicio >= 0; ++bar)
            inicio = int(conteudo.indexOf(u'|', inicio)) + 1;
        const int fim = inicio > 0 ? int(conteudo.indexOf(u'|', inicio)) : -1;
        if (inicio > 0 && fim >= inicio) {
            QTextCursor c = linha->textCursor();
            c.setPosition(inicio);
            c.setPosition(fim, QTextCursor::KeepAnchor);
            linha->setTextCursor(c);
        }
    }
    l->addWidget(linha);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &caixa);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, &caixa, &QDialog::reject);
    l->addWidget(botoes);
    caixa.open();
}
