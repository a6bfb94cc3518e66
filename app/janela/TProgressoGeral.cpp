#include "app/janela/TProgressoGeral.h"

#include <cmath>

namespace {

// The stages of a run in their order, with what a month of a retail shop
// usually weighs (about 25,000 documents) and the weight of a unit counted:
// the writing is counted in lines, which take about a twelfth of the time
// of a document read with its items (bench_geracao).
struct EtapaTipica
{
    const char16_t *nome;
    double tipico;
    double custo;
};

constexpr EtapaTipica kEtapas[] = {
    {u"NF-e e NFC-e não autorizadas", 20, 1.0},
    {u"NF-e e NFC-e de saída", 20000, 1.0},
    {u"Notas de compra", 300, 1.0},
    {u"Transferências de entrada", 30, 1.0},
    {u"Reduções Z e cupons fiscais", 500, 1.0},
    {u"Inventário", 300, 0.5},
    {u"Recebimentos do período", 2000, 0.3},
    {u"Gravação do arquivo", 8000, 0.08},
};

} // namespace

TProgressoGeral::TProgressoGeral()
{
    Inicia();
}

void TProgressoGeral::Inicia()
{
    m_etapas.clear();
    for (const EtapaTipica &e : kEtapas)
        m_etapas.append({QString::fromUtf16(e.nome), e.tipico, e.custo});
    m_etapa.clear();
    m_percentual = 0;
    m_fracao = 0;
}

void TProgressoGeral::Registra(const TAndamento &a)
{
    qsizetype i = 0;
    while (i < m_etapas.size() && m_etapas.at(i).nome != a.etapa)
        ++i;
    if (i == m_etapas.size()) // a stage this window does not know: weighed as it was counted, before the writing
        m_etapas.insert(i = qMax<qsizetype>(0, m_etapas.size() - 1), {a.etapa, 0, 1.0});
    // Every stage before this one is over, read or skipped.
    for (qsizetype j = 0; j < i; ++j) {
        Etapa &e = m_etapas[j];
        e.passada = true;
        if (e.total < 0)
            e.total = 0;
        e.feitos = e.total;
    }
    Etapa &e = m_etapas[i];
    e.total = qMax<qint64>(0, qMax(a.total, a.feitos));
    e.feitos = qBound<qint64>(0, a.feitos, e.total);
    m_etapa = a.etapa;
    Recalcula();
}

void TProgressoGeral::Conclui()
{
    for (Etapa &e : m_etapas) {
        e.passada = true;
        if (e.total < 0)
            e.total = 0;
        e.feitos = e.total;
    }
    m_fracao = 1;
    m_percentual = 100;
}

double TProgressoGeral::Peso(const Etapa &e, double escala) const
{
    if (e.total >= 0)
        return double(e.total) * e.custo;
    return e.tipico * escala;
}

void TProgressoGeral::Recalcula()
{
    // The stages counted so far say how this company compares with a usual month.
    double contado = 0;
    double tipicoContado = 0;
    for (const Etapa &e : std::as_const(m_etapas))
        if (e.total >= 0) {
            contado += double(e.total) * e.custo;
            tipicoContado += e.tipico;
        }
    // Drawn towards a usual month while little has been counted: a first
    // stage with nothing in it says little of the stages to come.
    constexpr double kPrudencia = 2000;
    const double escala = (contado + kPrudencia) / (tipicoContado + kPrudencia);
    double total = 0;
    double feito = 0;
    for (const Etapa &e : std::as_const(m_etapas)) {
        total += Peso(e, escala);
        if (e.total >= 0)
            feito += double(e.feitos) * e.custo;
    }
    const double fracao = total > 0 ? feito / total : 0;
    // Never back, and never full before the file is written.
    m_fracao = qMax(m_fracao, qMin(fracao, 0.99));
    m_percentual = qMax(m_percentual, int(std::floor(m_fracao * 100)));
}

qint64 TProgressoGeral::RestanteMs(qint64 decorridoMs) const
{
    if (m_fracao >= 1)
        return 0;
    if (m_fracao < 0.03 || decorridoMs < 3000)
        return -1;
    return qint64(double(decorridoMs) * (1 - m_fracao) / m_fracao);
}
