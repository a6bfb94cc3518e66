#include "livros/PaginaLivro.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double kEspacoColuna = 3; // points between the columns

// The books' typeface: DejaVu Sans Condensed from the Debian fonts, loaded
// into the application so the PDF embeds it whatever the system's defaults.
QString Familia()
{
    static const QString familia = [] {
        QString f;
        for (const char *arquivo : {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(arquivo));
            if (id >= 0 && f.isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                f = QFontDatabase::applicationFontFamilies(id).first();
        }
        return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f;
    }();
    return familia;
}

QFont Fonte(double pontos, bool negrito)
{
    QFont f(Familia());
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setStretch(QFont::Condensed);
    f.setKerning(false);
    // Without shaping "fi" is not joined into one glyph: the text taken
    // from the PDF is the text written.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace

QString FormatoLivro::Reais(qint64 centavos)
{
    const bool negativo = centavos < 0;
    const quint64 v = negativo ? quint64(-centavos) : quint64(centavos);
    QString inteiro = QString::number(v / 100);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + u','
           + QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

QString FormatoLivro::Aliquota(int centesimos)
{
    return Reais(centesimos);
}

QString FormatoLivro::Decimal(QByteArrayView valor)
{
    QString t = QString::fromLatin1(valor);
    const bool negativo = t.startsWith(u'-');
    if (negativo)
        t.remove(0, 1);
    qsizetype virgula = t.indexOf(u',');
    if (virgula < 0)
        virgula = t.size();
    for (qsizetype i = virgula - 3; i > 0; i -= 3)
        t.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + t;
}

QString FormatoLivro::Documento(const QString &d)
{
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

QString FormatoLivro::Data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString FormatoLivro::Periodo(const EmpresaLivro &e)
{
    return QStringLiteral("%1 a %2").arg(Data(e.inicio), Data(e.fim));
}

PaginaLivro::PaginaLivro(QPagedPaintDevice *dispositivo, QPainter *pintor, const EmpresaLivro &empresa,
                         const QString &livro, int totalFolhas)
    : m_dispositivo(dispositivo), m_pintor(pintor), m_empresa(empresa), m_livro(livro), m_total(totalFolhas),
      m_fonte(Fonte(7, false)), m_negrito(Fonte(7, true)), m_titulo(Fonte(11, true))
{
    m_largura = dispositivo->width();
    m_altura = dispositivo->height();
    NovaFolha();
}

void PaginaLivro::NovaFolha()
{
    if (m_folha > 0 && m_pintor)
        m_dispositivo->newPage();
    ++m_folha;
    m_y = 0;
    Cabecalho();
    TitulosColunas();
}

void PaginaLivro::Cabecalho()
{
    const QFont nome = Fonte(9, true);
    const QFontMetricsF mn(nome, m_dispositivo), mf(m_fonte, m_dispositivo), mt(m_titulo, m_dispositivo);
    const QString folha = QStringLiteral("Folha %1 de %2").arg(m_folha).arg(m_total);
    const double largFolha = QFontMetricsF(m_negrito, m_dispositivo).horizontalAdvance(folha) + 4;
    const QString linha2 = QStringLiteral("CNPJ/CPF: %1    Inscrição estadual: %2    UF: %3    Período: %4")
                               .arg(FormatoLivro::Documento(m_empresa.cnpj), m_empresa.ie, m_empresa.uf,
                                    FormatoLivro::Periodo(m_empresa));
    if (m_pintor) {
        m_pintor->setPen(Qt::black);
        m_pintor->setFont(nome);
        m_pintor->drawText(QRectF(0, m_y, m_largura - largFolha - 10, mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           mn.elidedText(m_empresa.nome, Qt::ElideRight, m_largura - largFolha - 10));
        m_pintor->setFont(m_negrito);
        m_pintor->drawText(QRectF(m_largura - largFolha, m_y, largFolha, mn.height()), Qt::AlignRight | Qt::AlignVCenter,
                           folha);
    }
    m_y += mn.height() + 1;
    if (m_pintor) {
        m_pintor->setFont(m_fonte);
        m_pintor->drawText(QRectF(0, m_y, m_largura, mf.height()), Qt::AlignLeft | Qt::AlignVCenter, linha2);
    }
    m_y += mf.height() + 3;
    if (m_pintor) {
        m_pintor->setFont(m_titulo);
        m_pintor->drawText(QRectF(0, m_y, m_largura, mt.height()), Qt::AlignHCenter | Qt::AlignVCenter, m_livro);
    }
    m_y += mt.height() + 3;
    if (m_pintor)
        m_pintor->drawLine(QPointF(0, m_y), QPointF(m_largura, m_y));
    m_y += 3;
}

void PaginaLivro::TitulosColunas()
{
    if (m_colunas.isEmpty())
        return;
    QStringList titulos;
    for (const ColunaLivro &c : std::as_const(m_colunas))
        titulos << c.titulo;
    Linha(titulos, true);
    if (m_pintor)
        m_pintor->drawLine(QPointF(0, m_y), QPointF(m_largura, m_y));
    m_y += 2;
}

void PaginaLivro::Colunas(const QList<ColunaLivro> &colunas)
{
    m_colunas = colunas;
    if (colunas.isEmpty())
        return;
    Garante(3 * (QFontMetricsF(m_fonte, m_dispositivo).height() + 2));
    TitulosColunas();
}

void PaginaLivro::Garante(double altura)
{
    if (m_y + altura > m_altura) {
        const QList<ColunaLivro> colunas = m_colunas;
        m_colunas.clear(); // the caller draws the titles of a new table itself
        NovaFolha();
        m_colunas = colunas;
    }
}

void PaginaLivro::Linha(const QStringList &celulas, bool negrito)
{
    const QFont &f = negrito ? m_negrito : m_fonte;
    const QFontMetricsF m(f, m_dispositivo);
    const double altura = m.height() + 2;
    if (m_y + altura > m_altura)
        NovaFolha();
    if (m_pintor) {
        double soma = 0;
        for (const ColunaLivro &c : std::as_const(m_colunas))
            soma += c.largura;
        m_pintor->setFont(f);
        double x = 0;
        for (qsizetype i = 0; i < m_colunas.size() && i < celulas.size(); ++i) {
            const ColunaLivro &c = m_colunas.at(i);
            const double w = m_largura * c.largura / soma;
            const double util = w - kEspacoColuna;
            m_pintor->drawText(QRectF(x, m_y, util, altura),
                               (c.numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                               m.elidedText(celulas.at(i), Qt::ElideRight, util));
            x += w;
        }
    }
    m_y += altura;
}

QStringList PaginaLivro::Quebra(const QString &texto, const QFont &fonte) const
{
    const QFontMetricsF m(fonte, m_dispositivo);
    QStringList linhas;
    QString atual;
    for (const QString &palavra : texto.split(u' ', Qt::SkipEmptyParts)) {
        const QString tentativa = atual.isEmpty() ? palavra : atual + u' ' + palavra;
        if (!atual.isEmpty() && m.horizontalAdvance(tentativa) > m_largura) {
            linhas << atual;
            atual = palavra;
        } else {
            atual = tentativa;
        }
    }
    if (!atual.isEmpty() || linhas.isEmpty())
        linhas << atual;
    return linhas;
}

void PaginaLivro::Texto(const QString &texto, bool negrito)
{
    const QFont &f = negrito ? m_negrito : m_fonte;
    const QFontMetricsF m(f, m_dispositivo);
    for (const QString &l : Quebra(texto, f)) {
        const double altura = m.height() + 2;
        if (m_y + altura > m_altura)
            NovaFolha();
        if (m_pintor) {
            m_pintor->setFont(f);
            m_pintor->drawText(QRectF(0, m_y, m_largura, altura), Qt::AlignLeft | Qt::AlignVCenter, l);
        }
        m_y += altura;
    }
}

void PaginaLivro::Titulo(const QString &texto, int linhasJuntas)
{
    m_colunas.clear();
    const QFont f = Fonte(8.5, true);
    const QFontMetricsF m(f, m_dispositivo);
    const double linha = QFontMetricsF(m_fonte, m_dispositivo).height() + 2;
    Garante(m.height() + 4 + linhasJuntas * linha);
    if (m_pintor) {
        m_pintor->setFont(f);
        m_pintor->drawText(QRectF(0, m_y, m_largura, m.height() + 4), Qt::AlignLeft | Qt::AlignVCenter, texto);
    }
    m_y += m.height() + 4;
}

void PaginaLivro::Espaco()
{
    m_y += 6;
}
