#include "app/TListaValidacao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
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

const QStringList &TModeloValidacao::Titulos() const
{
    static const QStringList t{QStringLiteral("Linha"), QStringLiteral("Regra"), QStringLiteral("Registro"),
                               QStringLiteral("Ocorrência")};
    return t;
}

void TModeloValidacao::Define(TResultadoValidacao resultado)
{
    m_resultado = std::move(resultado);
    m_maiorLinha = 0;
    for (const TOcorrencia &o : std::as_const(m_resultado.ocorrencias))
        m_maiorLinha = qMax(m_maiorLinha, o.linha);
    Recomeca();
}

int TModeloValidacao::QtdItens() const
{
    // A file that could not be read shows its reason as the only row.
    return m_resultado.lido ? int(m_resultado.ocorrencias.size()) : (m_resultado.falha.isEmpty() ? 0 : 1);
}

QString TModeloValidacao::Texto(int item, int coluna) const
{
    if (!m_resultado.lido)
        return coluna == ColOcorrencia ? m_resultado.falha : QString();
    const TOcorrencia &o = m_resultado.ocorrencias.at(item);
    switch (coluna) {
    case ColLinha:
        return o.linha > 0 ? QString::number(o.linha) : QString();
    case ColRegra:
        return o.regra;
    case ColRegistro:
        return o.campo.isEmpty() ? o.registro : o.registro + u' ' + o.campo;
    default:
        return o.mensagem;
    }
}

QVariant TModeloValidacao::Dado(int item, int coluna, int papel) const
{
    if (!m_resultado.lido)
        return papel == Qt::ToolTipRole && coluna == ColOcorrencia ? QVariant(m_resultado.falha) : QVariant();
    const TOcorrencia &o = m_resultado.ocorrencias.at(item);
    switch (papel) {
    case Qt::ToolTipRole:
        return o.Texto(); // the whole finding
    case Qt::TextAlignmentRole:
        return coluna == ColLinha ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        // Errors in red, warnings in amber.
        return coluna == ColRegra ? QVariant(o.Erro() ? QColor(180, 0, 0) : QColor(170, 110, 0)) : QVariant();
    default:
        return QVariant();
    }
}

QString TModeloValidacao::Grupo(int item) const
{
    return m_resultado.lido ? m_resultado.ocorrencias.at(item).regra : QString();
}

bool TModeloValidacao::Antes(int a, int b, int coluna) const
{
    if (!m_resultado.lido)
        return false;
    const TOcorrencia &x = m_resultado.ocorrencias.at(a);
    const TOcorrencia &y = m_resultado.ocorrencias.at(b);
    switch (coluna) {
    case ColLinha:
        return x.linha < y.linha;
    case ColRegra:
        return x.regra < y.regra;
    case ColRegistro:
        if (const int c = x.registro.compare(y.registro); c != 0)
            return c < 0;
        return x.campo < y.campo;
    default:
        return x.mensagem.compare(y.mensagem, Qt::CaseInsensitive) < 0;
    }
}

QStringList TModeloValidacao::CabecalhoCsv() const
{
    return {QStringLiteral("Linha"), QStringLiteral("Gravidade"), QStringLiteral("Regra"), QStringLiteral("Registro"),
            QStringLiteral("Campo"), QStringLiteral("Valor encontrado"), QStringLiteral("Valor esperado"),
            QStringLiteral("Ocorrência")};
}

QStringList TModeloValidacao::CamposCsv(int item) const
{
    if (!m_resultado.lido)
        return {QString(), QString(), QString(), QString(), QString(), QString(), QString(), m_resultado.falha};
    const TOcorrencia &o = m_resultado.ocorrencias.at(item);
    return {o.linha > 0 ? QString::number(o.linha) : QString(),
            o.Erro() ? QStringLiteral("Erro") : QStringLiteral("Advertência"),
            o.regra, o.registro, o.campo, o.valor, o.esperado, o.mensagem};
}

// ---------------------------------------------------------------- list

TListaValidacao::TListaValidacao(QWidget *parent)
    : TVistaLista(kTitulo, QStringLiteral("Validacao"), QStringLiteral("Todas as regras"), parent)
{
    setObjectName(QStringLiteral("grpValidacao"));
    Lista()->setObjectName(QStringLiteral("tvwValidacao"));
    Lista()->setToolTip(QStringLiteral("Duplo clique mostra a linha do arquivo"));
    m_modelo = new TModeloValidacao(this);
    DefineModelo(m_modelo);
    connect(this, &TVistaLista::linhaAberta, this, &TListaValidacao::MostraItem);
    AjustaColunas();
}

// The line as wide as the file's highest line number, the rule and the
// register as their widest texts (the first thousand rows are measured); the
// finding takes the rest, whole in its tooltip.
void TListaValidacao::AjustaColunas()
{
    QTreeView *t = Lista();
    QHeaderView *h = t->header();
    h->setResizeContentsPrecision(1000);
    for (int c = TModeloValidacao::ColRegra; c <= TModeloValidacao::ColRegistro; ++c)
        t->resizeColumnToContents(c);
    // Room for the header's sort arrow beside its title.
    const int margem = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin) + 24;
    const QFontMetrics fm = t->fontMetrics();
    const QString maior = QString::number(qMax<qint64>(m_modelo->MaiorLinha(), 99999));
    h->resizeSection(TModeloValidacao::ColLinha,
                     qMax(fm.horizontalAdvance(maior), fm.horizontalAdvance(QStringLiteral("Linha"))) + margem);
    for (int c = TModeloValidacao::ColRegra; c <= TModeloValidacao::ColRegistro; ++c)
        h->resizeSection(c, qMax(h->sectionSize(c), fm.horizontalAdvance(m_modelo->headerData(c, Qt::Horizontal).toString()) + margem));
}

void TListaValidacao::Limpa()
{
    m_modelo->Define(TResultadoValidacao());
    m_arquivo.clear();
    setTitle(kTitulo);
}

void TListaValidacao::Mostra(TResultadoValidacao resultado, const QString &arquivo, const QString &resumo)
{
    m_arquivo = arquivo;
    // The signature, when the file has one, beside the counts.
    QString titulo = resumo.isEmpty() ? resultado.Resumo() : resumo;
    if (const QString assinatura = resultado.TextoAssinatura(); !assinatura.isEmpty())
        titulo += QStringLiteral("; ") + assinatura;
    setTitle(resultado.lido ? u' ' + titulo + u' ' : kTitulo);
    setPastaExportacao(QFileInfo(arquivo).absolutePath());
    m_modelo->Define(std::move(resultado));
}

QString TListaValidacao::TextoCopia(int item) const
{
    const TResultadoValidacao &r = m_modelo->Resultado();
    return r.lido ? r.ocorrencias.at(item).Texto() : r.falha;
}

QString TListaValidacao::NomeExportacao() const
{
    return QFileInfo(m_arquivo).completeBaseName() + QStringLiteral(" - validação.csv");
}

void TListaValidacao::AcrescentaAoMenu(QMenu &menu, int item)
{
    if (item < 0 || !m_modelo->Resultado().lido || m_modelo->Resultado().ocorrencias.at(item).linha <= 0)
        return;
    menu.addAction(QStringLiteral("&Mostrar a linha do arquivo"), this, [this, item] { MostraItem(item); });
}

void TListaValidacao::MostraLinha(int linhaDaLista)
{
    MostraItem(m_modelo->Item(linhaDaLista));
}

void TListaValidacao::MostraItem(int item)
{
    const TResultadoValidacao &resultado = m_modelo->Resultado();
    if (!resultado.lido || item < 0 || item >= resultado.ocorrencias.size())
        return;
    const TOcorrencia &o = resultado.ocorrencias.at(item);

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
