#include "app/janela/TModeloErros.h"

#include <QRegularExpression>

TModeloErros::TModeloErros(QObject *parent)
    : TModeloLista(parent)
{
    m_lote.setSingleShot(true);
    m_lote.setInterval(100);
    connect(&m_lote, &QTimer::timeout, this, &TModeloErros::Descarrega);
}

const QStringList &TModeloErros::Titulos() const
{
    static const QStringList t{QStringLiteral("Código"), QStringLiteral("Erro"), QStringLiteral("Como corrigir"),
                               QStringLiteral("Vezes")};
    return t;
}

QString TModeloErros::Codigo(const QString &mensagem)
{
    static const QRegularExpression codigo(QStringLiteral("^\\s*\\[ERRO\\s+([^\\]]+)\\]"));
    const QRegularExpressionMatch m = codigo.match(mensagem);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString TModeloErros::TextoInteiro(const Entrada &e)
{
    QString t = e.mensagem;
    if (e.vezes > 1)
        t += QStringLiteral(" (%1 vezes)").arg(e.vezes);
    if (!e.dica.isEmpty())
        t += QStringLiteral("\n    ") + e.dica;
    return t;
}

void TModeloErros::Limpa()
{
    m_lote.stop();
    m_entradas.clear();
    m_porMensagem.clear();
    m_repetidas.clear();
    m_mostradas = 0;
    m_ocorrencias = 0;
    Recomeca();
}

void TModeloErros::Acrescenta(const QString &mensagem, const QString &dica)
{
    ++m_ocorrencias;
    for (auto it = m_porMensagem.constFind(mensagem); it != m_porMensagem.cend() && it.key() == mensagem; ++it) {
        Entrada &e = m_entradas[it.value()];
        if (e.dica == dica) {
            ++e.vezes;
            if (it.value() < m_mostradas)
                m_repetidas.append(it.value());
            if (!m_lote.isActive())
                m_lote.start();
            return;
        }
    }
    m_porMensagem.insert(mensagem, int(m_entradas.size()));
    m_entradas.append({Codigo(mensagem), mensagem, dica, 1});
    if (!m_lote.isActive())
        m_lote.start();
}

void TModeloErros::Descarrega()
{
    m_lote.stop();
    const int de = m_mostradas;
    m_mostradas = int(m_entradas.size());
    for (int item : std::as_const(m_repetidas))
        Mudou(item);
    m_repetidas.clear();
    Acrescentados(de);
}

QString TModeloErros::Texto(int item, int coluna) const
{
    const Entrada &e = m_entradas.at(item);
    switch (coluna) {
    case ColCodigo:
        return e.codigo;
    case ColMensagem:
        return e.mensagem;
    case ColDica:
        return e.dica;
    default:
        return QString::number(e.vezes);
    }
}

QVariant TModeloErros::Dado(int item, int coluna, int papel) const
{
    switch (papel) {
    case Qt::ToolTipRole:
        return TextoInteiro(m_entradas.at(item));
    case Qt::TextAlignmentRole:
        return coluna == ColVezes ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QString TModeloErros::Grupo(int item) const
{
    const QString &c = m_entradas.at(item).codigo;
    return c.isEmpty() ? QStringLiteral("(sem código)") : c;
}

bool TModeloErros::Antes(int a, int b, int coluna) const
{
    if (coluna == ColVezes)
        return m_entradas.at(a).vezes < m_entradas.at(b).vezes;
    return TModeloLista::Antes(a, b, coluna);
}
