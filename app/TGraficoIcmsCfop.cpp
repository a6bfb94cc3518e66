#include "app/TGraficoIcmsCfop.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kCorSaida(31, 97, 170);
const QColor kCorEntrada(224, 122, 20);
const QString kTitulo = QStringLiteral("ICMS por CFOP");

} // namespace

TGraficoIcmsCfop::TGraficoIcmsCfop(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("graficoIcmsCfop"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QString TGraficoIcmsCfop::TextoVazio()
{
    return QStringLiteral("Sem ICMS no período");
}

void TGraficoIcmsCfop::Mostra(const TResumoGeracao &resumo)
{
    m_barras.clear();
    const auto junta = [this](const TResumoGeracao::Operacao &op, bool entrada) {
        for (const TResumoGeracao::Cfop &c : op.porCfop)
            if (c.icms > 0)
                m_barras.append({c.cfop, entrada, c.icms});
    };
    junta(resumo.saidas, false);
    junta(resumo.entradas, true);
    m_temResumo = true;
    QStringList dica;
    for (const Barra &b : m_barras)
        dica << QStringLiteral("%1 (%2): %3")
                    .arg(b.cfop, b.entrada ? QStringLiteral("entrada") : QStringLiteral("saída"),
                         TResumoGeracao::Valor(b.icms));
    setToolTip(dica.join(u'\n'));
    update();
}

void TGraficoIcmsCfop::Limpa()
{
    m_barras.clear();
    m_temResumo = false;
    setToolTip(QString());
    update();
}

QSize TGraficoIcmsCfop::sizeHint() const
{
    return {320, 200};
}

QSize TGraficoIcmsCfop::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(QStringLiteral("0000  999.999.999,99")) + 60, fm.height() * 5};
}

void TGraficoIcmsCfop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = fontMetrics();
    const int margem = 6;
    const QRect area = rect().adjusted(margem, margem, -margem, -margem);
    const QColor corTexto = palette().color(QPalette::Text);
    QColor corFraca = corTexto;
    corFraca.setAlpha(140);

    // Title on the left, the legend on the right.
    QFont negrito = font();
    negrito.setBold(true);
    p.setFont(negrito);
    p.setPen(corTexto);
    const int alturaTopo = fm.height() + 4;
    p.drawText(QRect(area.left(), area.top(), area.width(), alturaTopo), Qt::AlignLeft | Qt::AlignVCenter, kTitulo);
    p.setFont(font());
    int x = area.right();
    const int quadrado = fm.height() - 4;
    for (const auto &[nome, cor] : {std::pair{QStringLiteral("Entradas"), kCorEntrada},
                                    std::pair{QStringLiteral("Saídas"), kCorSaida}}) {
        const int largura = fm.horizontalAdvance(nome);
        x -= largura;
        p.setPen(corTexto);
        p.drawText(QRect(x, area.top(), largura, alturaTopo), Qt::AlignLeft | Qt::AlignVCenter, nome);
        x -= quadrado + 4;
        p.fillRect(QRect(x, area.top() + (alturaTopo - quadrado) / 2, quadrado, quadrado), cor);
        x -= 12;
    }

    const QRect grafico = area.adjusted(0, alturaTopo + 4, 0, 0);
    if (m_barras.isEmpty()) {
        p.setPen(corFraca);
        p.drawText(grafico, Qt::AlignCenter | Qt::TextWordWrap,
                   m_temResumo ? TextoVazio() : QStringLiteral("O gráfico mostra o ICMS da última geração"));
        return;
    }

    // One row per bar; when they do not all fit, the last row tells how many
    // were left out.
    const int alturaMinima = fm.height() + 2;
    int linhas = int(m_barras.size());
    int restantes = 0;
    if (linhas * alturaMinima > grafico.height()) {
        linhas = qMax(1, grafico.height() / alturaMinima - 1);
        restantes = int(m_barras.size()) - linhas;
    }
    const int alturaLinha = qMin(fm.height() * 2, grafico.height() / (linhas + (restantes > 0 ? 1 : 0)));

    qint64 maior = 1;
    int larguraValor = 0;
    int larguraCfop = fm.horizontalAdvance(QStringLiteral("0000"));
    for (int i = 0; i < linhas; ++i) {
        maior = qMax(maior, m_barras.at(i).icms);
        larguraValor = qMax(larguraValor, fm.horizontalAdvance(TResumoGeracao::Valor(m_barras.at(i).icms)));
        larguraCfop = qMax(larguraCfop, fm.horizontalAdvance(m_barras.at(i).cfop));
    }
    const int inicioBarra = grafico.left() + larguraCfop + 8;
    const int larguraBarras = qMax(1, grafico.right() - inicioBarra - larguraValor - 6);

    p.setPen(corFraca);
    p.drawLine(inicioBarra - 1, grafico.top(), inicioBarra - 1, grafico.top() + linhas * alturaLinha);
    for (int i = 0; i < linhas; ++i) {
        const Barra &b = m_barras.at(i);
        const int y = grafico.top() + i * alturaLinha;
        p.setPen(corTexto);
        p.drawText(QRect(grafico.left(), y, larguraCfop, alturaLinha), Qt::AlignRight | Qt::AlignVCenter, b.cfop);
        const int comprimento = qMax(1, int(double(b.icms) * larguraBarras / double(maior)));
        const int folga = qMax(1, alturaLinha / 6);
        p.fillRect(QRect(inicioBarra, y + folga, comprimento, alturaLinha - 2 * folga),
                   b.entrada ? kCorEntrada : kCorSaida);
        p.drawText(QRect(inicioBarra + comprimento + 4, y, larguraValor + 2, alturaLinha),
                   Qt::AlignLeft | Qt::AlignVCenter, TResumoGeracao::Valor(b.icms));
    }
    if (restantes > 0) {
        p.setPen(corFraca);
        p.drawText(QRect(grafico.left(), grafico.top() + linhas * alturaLinha, grafico.width(), alturaLinha),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   restantes == 1 ? QStringLiteral("mais 1 CFOP (veja o resumo)")
                                  : QStringLiteral("mais %1 CFOPs (veja o resumo)").arg(restantes));
    }
}
