#include "livros/PaginaLivro.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double kEspacoColuna = 8; // points between the columns
constexpr double kLargFolha = 150;  // the header's right part: "Folha N de M"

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
    // from the PDF is the text written, and a text's width is the sum of
    // its characters' advances.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace

// The advance of each character of one font on the PDF's device: measured
// once, then added up (no kerning, no shaping: the sum is the text's width).
struct PaginaLivro::Medida
{
    QFontMetricsF metricas;
    double ascent, altura;
    mutable QHash<char16_t, double> avancos;
    double latim[256];
    Medida(const QFont &f, QPaintDevice *d) : metricas(f, d), ascent(metricas.ascent()), altura(metricas.height())
    {
        for (int c = 0; c < 256; ++c)
            latim[c] = metricas.horizontalAdvance(QChar(c));
    }
    double Largura(QStringView t) const
    {
        double w = 0;
        for (QChar c : t) {
            const char16_t u = c.unicode();
            if (u < 256) {
                w += latim[u];
            } else {
                auto it = avancos.constFind(u);
                if (it == avancos.cend())
                    it = avancos.insert(u, metricas.horizontalAdvance(c));
                w += *it;
            }
        }
        return w;
    }
};

QString FormatoLivro::Reais(qint64 centavos)
{
    return Fixo(centavos, 2);
}

QString FormatoLivro::Fixo(qint64 valor, int casas)
{
    const bool negativo = valor < 0;
    const quint64 v = negativo ? quint64(-valor) : quint64(valor);
    quint64 escala = 1;
    for (int i = 0; i < casas; ++i)
        escala *= 10;
    QString inteiro = QString::number(v / escala);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    QString r = (negativo ? QStringLiteral("-") : QString()) + inteiro;
    if (casas > 0)
        r += u',' + QStringLiteral("%1").arg(v % escala, casas, 10, QLatin1Char('0'));
    return r;
}

QString FormatoLivro::Casas(QByteArrayView valor, int casas)
{
    // Read with one decimal more than shown, then rounded.
    const bool negativo = valor.startsWith('-');
    if (negativo)
        valor = valor.sliced(1);
    quint64 inteiro = 0, fracao = 0;
    qsizetype i = 0;
    for (; i < valor.size() && valor[i] >= '0' && valor[i] <= '9'; ++i)
        inteiro = inteiro * 10 + quint64(valor[i] - '0');
    int lidas = 0;
    if (i < valor.size() && (valor[i] == ',' || valor[i] == '.'))
        for (++i; i < valor.size() && valor[i] >= '0' && valor[i] <= '9'; ++i)
            if (lidas <= casas) {
                fracao = fracao * 10 + quint64(valor[i] - '0');
                ++lidas;
            }
    for (; lidas <= casas; ++lidas)
        fracao *= 10;
    quint64 escala = 1;
    for (int c = 0; c < casas; ++c)
        escala *= 10;
    const quint64 total = inteiro * escala + (fracao + 5) / 10;
    return Fixo(negativo ? -qint64(total) : qint64(total), casas);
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
                         const QString &livro, const QString &subtitulo, const QList<int> &volumes, Termo termo)
    : m_dispositivo(dispositivo), m_pintor(pintor), m_empresa(empresa), m_livro(livro), m_subtitulo(subtitulo),
      m_volumesContados(volumes), m_termo(std::move(termo)), m_fonte(Fonte(7, false)), m_negrito(Fonte(7, true)),
      m_titulo(Fonte(11, true)), m_fonteTabela(m_fonte), m_negritoTabela(m_negrito)
{
    m_largura = dispositivo->width();
    m_altura = dispositivo->height();
    FolhaTermo(true);
    NovaFolha();
}

const PaginaLivro::Medida &PaginaLivro::MedidaDe(const QFont &fonte) const
{
    // The table's fonts are asked for on every cell: those are looked up by
    // their size and weight, the font's key (slow to build) only once.
    const quint64 rapida = quint64(fonte.pointSizeF() * 100) * 2 + (fonte.bold() ? 1 : 0);
    if (const auto r = m_rapidas.constFind(rapida); r != m_rapidas.cend())
        return **r;
    const QString chave = fonte.key();
    auto it = m_medidas.constFind(chave);
    if (it == m_medidas.cend())
        it = m_medidas.insert(chave, std::make_shared<Medida>(fonte, m_dispositivo));
    m_rapidas.insert(rapida, *it);
    return **it;
}

double PaginaLivro::Largura(const QString &texto, const QFont &fonte) const
{
    return MedidaDe(fonte).Largura(texto);
}

int PaginaLivro::TotalFolhas() const
{
    int total = 0;
    for (int v : m_volumesContados)
        total += v;
    return total;
}

QList<int> PaginaLivro::Volumes() const
{
    return m_volumes;
}

void PaginaLivro::FolhaTermo(bool abertura)
{
    if (m_folha > 0 && m_pintor)
        m_dispositivo->newPage();
    m_fontePintor = nullptr;
    ++m_folha;
    m_y = 0;
    const QList<ColunaLivro> colunas = m_colunas;
    m_colunas.clear();
    Cabecalho();
    const int folhas = m_volume - 1 < m_volumesContados.size() ? m_volumesContados.at(m_volume - 1) : 0;
    m_emTermo = true;
    if (m_termo)
        m_termo(*this, abertura, m_volume, m_inicioVolume, m_inicioVolume + qMax(folhas, 1) - 1);
    m_emTermo = false;
    m_colunas = colunas;
}

void PaginaLivro::NovaFolha()
{
    if (!m_emTermo && m_conteudoVolume == kFolhasPorVolume - 2) {
        FolhaTermo(false);
        m_volumes.append(m_folha - m_inicioVolume + 1);
        ++m_volume;
        m_inicioVolume = m_folha + 1;
        m_conteudoVolume = 0;
        FolhaTermo(true);
    }
    if (m_folha > 0 && m_pintor)
        m_dispositivo->newPage();
    m_fontePintor = nullptr;
    ++m_folha;
    if (!m_emTermo)
        ++m_conteudoVolume;
    m_y = 0;
    Cabecalho();
    TitulosColunas();
}

void PaginaLivro::Fim()
{
    FolhaTermo(false);
    m_volumes.append(m_folha - m_inicioVolume + 1);
}

void PaginaLivro::Escreve(const QString &texto, const QFont &fonte, double x, double y, double largura, Qt::Alignment a)
{
    if (!m_pintor || texto.isEmpty())
        return;
    const Medida &m = MedidaDe(fonte);
    double px = x;
    if (a & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double w = m.Largura(texto);
        px = a & Qt::AlignRight ? x + largura - w : x + (largura - w) / 2;
    }
    if (m_fontePintor != &m) {
        m_pintor->setFont(fonte);
        m_fontePintor = &m;
    }
    m_pintor->drawText(QPointF(px, y + m.ascent), texto);
}

void PaginaLivro::Cabecalho()
{
    const QFont nome = Fonte(9, true);
    const double hn = MedidaDe(nome).altura, hf = MedidaDe(m_fonte).altura, ht = MedidaDe(m_titulo).altura;
    const int total = TotalFolhas();
    const QString folha = total > 0 ? QStringLiteral("Folha %1 de %2").arg(m_folha).arg(total)
                                    : QStringLiteral("Folha %1").arg(m_folha);
    if (m_pintor)
        m_pintor->setPen(Qt::black);
    const QStringList linhasNome = Quebra(m_empresa.nome, nome, m_largura - kLargFolha);
    Escreve(folha, m_negrito, m_largura - kLargFolha, m_y, kLargFolha, Qt::AlignRight);
    for (const QString &l : linhasNome) {
        Escreve(l, nome, 0, m_y, m_largura - kLargFolha, Qt::AlignLeft);
        m_y += hn;
    }
    m_y += 1;
    const QString linha2 = QStringLiteral("CNPJ/CPF: %1    Inscrição estadual: %2    UF: %3    Período: %4")
                               .arg(FormatoLivro::Documento(m_empresa.cnpj), m_empresa.ie, m_empresa.uf,
                                    FormatoLivro::Periodo(m_empresa));
    Escreve(linha2, m_fonte, 0, m_y, m_largura, Qt::AlignLeft);
    m_y += hf + 3;
    Escreve(m_livro, m_titulo, 0, m_y, m_largura, Qt::AlignHCenter);
    m_y += ht;
    if (!m_subtitulo.isEmpty()) {
        Escreve(m_subtitulo, m_fonte, 0, m_y, m_largura, Qt::AlignHCenter);
        m_y += hf;
    }
    m_y += 2;
    if (m_pintor)
        m_pintor->drawLine(QPointF(0, m_y), QPointF(m_largura, m_y));
    m_y += 3;
}

void PaginaLivro::TitulosColunas()
{
    if (m_colunas.isEmpty())
        return;
    // The groups' titles over their columns, each with a line below it.
    bool grupos = false;
    for (const ColunaLivro &c : std::as_const(m_colunas))
        grupos = grupos || !c.grupo.isEmpty();
    const double h = MedidaDe(m_negritoTabela).altura;
    if (grupos) {
        for (qsizetype i = 0; i < m_colunas.size();) {
            qsizetype j = i;
            while (j + 1 < m_colunas.size() && m_colunas.at(j + 1).grupo == m_colunas.at(i).grupo)
                ++j;
            if (!m_colunas.at(i).grupo.isEmpty()) {
                const double x = m_x.at(i), w = m_x.at(j) + m_w.at(j) - x;
                Escreve(m_colunas.at(i).grupo, m_negritoTabela, x, m_y, w, Qt::AlignHCenter);
                if (m_pintor)
                    m_pintor->drawLine(QPointF(x, m_y + h + 0.5), QPointF(x + w, m_y + h + 0.5));
            }
            i = j + 1;
        }
        m_y += h + 2;
    }
    QStringList titulos;
    for (const ColunaLivro &c : std::as_const(m_colunas))
        titulos << c.titulo;
    Linha(titulos, true);
    if (m_pintor)
        m_pintor->drawLine(QPointF(0, m_y), QPointF(m_largura, m_y));
    m_y += 2;
}

void PaginaLivro::Colunas(const QList<ColunaLivro> &colunas, double pontos)
{
    m_colunas = colunas;
    m_x.clear();
    m_w.clear();
    if (colunas.isEmpty())
        return;
    m_fonteTabela = Fonte(pontos, false);
    m_negritoTabela = Fonte(pontos, true);
    // Columns with a sample are as wide as it (in the bolder font, as the
    // totals are); the others share the rest by their weights.
    double fixas = 0, pesos = 0;
    QList<double> larguras;
    for (const ColunaLivro &c : colunas) {
        double w = 0;
        if (!c.amostra.isEmpty()) {
            w = Largura(c.amostra, m_negritoTabela);
            for (const QString &palavra : c.titulo.split(u' ', Qt::SkipEmptyParts))
                w = qMax(w, Largura(palavra, m_negritoTabela));
            w += kEspacoColuna;
        }
        larguras << w;
        fixas += w;
        if (c.amostra.isEmpty())
            pesos += c.largura;
    }
    const double resto = m_largura - fixas;
    const double escala = resto < 0 ? m_largura / fixas : 1;
    double x = 0;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        double w = larguras.at(i) * escala;
        if (colunas.at(i).amostra.isEmpty())
            w = resto > 0 && pesos > 0 ? resto * colunas.at(i).largura / pesos : 0;
        m_x << x;
        m_w << qMax(0.0, w - kEspacoColuna);
        x += w;
    }
    Garante(4 * (MedidaDe(m_fonteTabela).altura + 2));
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

void PaginaLivro::Linha(const QStringList &celulas, bool negrito, int juntas)
{
    const QFont &f = negrito ? m_negritoTabela : m_fonteTabela;
    const double h = MedidaDe(f).altura;
    juntas = qBound(1, juntas, int(qMax<qsizetype>(1, m_colunas.size())));
    struct Celula { QStringList linhas; double x, w; bool numero; };
    QList<Celula> cs;
    qsizetype maximo = 1;
    for (qsizetype i = 0; i < celulas.size(); ++i) {
        const qsizetype col = i == 0 ? 0 : i + juntas - 1;
        if (col >= m_colunas.size())
            break;
        const qsizetype fim = i == 0 ? juntas - 1 : col;
        const double x = m_x.at(col), w = m_x.at(fim) + m_w.at(fim) - x;
        cs.append({Quebra(celulas.at(i), f, w), x, w, m_colunas.at(fim).numero});
        maximo = qMax(maximo, cs.last().linhas.size());
    }
    const double altura = maximo * h + 2;
    if (m_y + altura > m_altura)
        NovaFolha();
    if (m_pintor)
        for (const Celula &c : std::as_const(cs))
            for (qsizetype k = 0; k < c.linhas.size(); ++k)
                Escreve(c.linhas.at(k), f, c.x, m_y + 1 + k * h, c.w, c.numero ? Qt::AlignRight : Qt::AlignLeft);
    m_y += altura;
}

QStringList PaginaLivro::Quebra(const QString &texto, const QFont &fonte, double largura) const
{
    const Medida &m = MedidaDe(fonte);
    if (!texto.contains(u'\n') && m.Largura(texto) <= largura)
        return {texto};
    QStringList linhas;
    const double espaco = m.Largura(QStringLiteral(" "));
    for (const QString &paragrafo : texto.split(u'\n')) {
        QString atual;
        double larguraAtual = 0;
        for (QString palavra : paragrafo.split(u' ', Qt::SkipEmptyParts)) {
            double w = m.Largura(palavra);
            if (!atual.isEmpty() && larguraAtual + espaco + w <= largura) {
                atual += u' ' + palavra;
                larguraAtual += espaco + w;
                continue;
            }
            if (!atual.isEmpty())
                linhas << atual;
            // A word wider than the column is broken where it reaches the edge.
            while (w > largura && palavra.size() > 1) {
                qsizetype n = 1;
                double parte = m.Largura(palavra.left(1));
                while (n < palavra.size() && parte + m.Largura(QStringView(palavra).mid(n, 1)) <= largura)
                    parte += m.Largura(QStringView(palavra).mid(n++, 1));
                linhas << palavra.left(n);
                palavra = palavra.mid(n);
                w = m.Largura(palavra);
            }
            atual = palavra;
            larguraAtual = w;
        }
        if (!atual.isEmpty() || paragrafo.isEmpty())
            linhas << atual;
    }
    if (linhas.isEmpty())
        linhas << QString();
    return linhas;
}

void PaginaLivro::Texto(const QString &texto, bool negrito, double pontos)
{
    const QFont f = Fonte(pontos, negrito);
    const double altura = MedidaDe(f).altura + 2;
    for (const QString &l : Quebra(texto, f, m_largura)) {
        if (m_y + altura > m_altura)
            NovaFolha();
        Escreve(l, f, 0, m_y + 1, m_largura, Qt::AlignLeft);
        m_y += altura;
    }
}

void PaginaLivro::Titulo(const QString &texto, int linhasJuntas)
{
    m_colunas.clear();
    const QFont f = Fonte(8.5, true);
    const double h = MedidaDe(f).altura + 4;
    Garante(h + linhasJuntas * (MedidaDe(m_fonte).altura + 2));
    for (const QString &l : Quebra(texto, f, m_largura)) {
        Escreve(l, f, 0, m_y + 2, m_largura, Qt::AlignLeft);
        m_y += h;
    }
}

void PaginaLivro::Espaco(double pontos)
{
    m_y += pontos;
}

void PaginaLivro::Assinaturas(const QList<QStringList> &quem)
{
    if (quem.isEmpty())
        return;
    const double h = MedidaDe(m_fonte).altura + 2;
    qsizetype linhas = 0;
    for (const QStringList &q : quem)
        linhas = qMax(linhas, q.size());
    Garante(36 + linhas * h);
    m_y += 30;
    const double w = m_largura / quem.size();
    for (qsizetype i = 0; i < quem.size(); ++i) {
        const double x = i * w + 20, util = w - 40;
        if (m_pintor)
            m_pintor->drawLine(QPointF(x, m_y), QPointF(x + util, m_y));
        for (qsizetype k = 0; k < quem.at(i).size(); ++k)
            Escreve(quem.at(i).at(k), m_fonte, x, m_y + 2 + k * h, util, Qt::AlignHCenter);
    }
    m_y += 2 + linhas * h;
}
