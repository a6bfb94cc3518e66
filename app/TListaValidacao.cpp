#include "TListaValidacao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral(" Validação do Arquivo ");

} // namespace

TListaValidacao::TListaValidacao(QWidget *parent)
    : QGroupBox(kTitulo, parent)
{
    setObjectName(QStringLiteral("grpValidacao"));
    auto *l = new QVBoxLayout(this);
    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("tvwValidacao"));
    m_lista->setColumnCount(4);
    m_lista->setHeaderLabels({QStringLiteral("Linha"), QStringLiteral("Regra"), QStringLiteral("Registro"),
                              QStringLiteral("Ocorrência")});
    m_lista->setRootIsDecorated(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setMinimumSize(340, 300);
    m_lista->header()->setStretchLastSection(true);
    m_lista->setColumnWidth(0, 48);
    m_lista->setColumnWidth(1, 64);
    m_lista->setColumnWidth(2, 100);
    m_lista->setToolTip(QStringLiteral("Duplo clique mostra a linha do arquivo"));
    connect(m_lista, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { MostraItem(item); });
    l->addWidget(m_lista);
}

void TListaValidacao::Limpa()
{
    m_lista->clear();
    m_resultado = TResultadoValidacao();
    m_arquivo.clear();
    setTitle(kTitulo);
}

void TListaValidacao::Mostra(const TResultadoValidacao &resultado, const QString &arquivo)
{
    Limpa();
    m_resultado = resultado;
    m_arquivo = arquivo;
    if (!resultado.lido) {
        setTitle(kTitulo);
        auto *item = new QTreeWidgetItem(m_lista, {QString(), QString(), QString(), resultado.falha});
        item->setToolTip(3, resultado.falha);
        return;
    }
    setTitle(QStringLiteral(" ") + resultado.Resumo() + QStringLiteral(" "));
    QList<QTreeWidgetItem *> itens;
    itens.reserve(resultado.ocorrencias.size());
    for (const TOcorrencia &o : resultado.ocorrencias) {
        const QString registro = o.campo.isEmpty() ? o.registro : o.registro + u' ' + o.campo;
        auto *item = new QTreeWidgetItem(
            {o.linha > 0 ? QString::number(o.linha) : QString(), o.regra, registro, o.mensagem});
        // Errors in red, warnings in amber; the whole finding in the tooltip.
        for (int c = 0; c < 4; ++c)
            item->setToolTip(c, o.Texto());
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setForeground(1, o.Erro() ? QColor(180, 0, 0) : QColor(170, 110, 0));
        itens.append(item);
    }
    m_lista->addTopLevelItems(itens);
}

void TListaValidacao::MostraItem(QTreeWidgetItem *item)
{
    MostraLinha(m_lista->indexOfTopLevelItem(item));
}

void TListaValidacao::MostraLinha(int linhaDaLista)
{
    if (linhaDaLista < 0 || linhaDaLista >= m_resultado.ocorrencias.size())
        return;
    const TOcorrencia &o = m_resultado.ocorrencias.at(linhaDaLista);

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
    const int pos = TValidadorSped::PosicaoCampo(o.registro, o.campo, m_resultado.versao);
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
