#pragma once

#include "generation/IRetornoGeracao.h"

#include <QList>
#include <QString>

// How far a whole run is, from the reports of its stages. The run counts
// each stage just before it reads it, so the bar weighs the stages counted
// by their counts (documents read, or lines written, a line being much
// cheaper than a document) and the stages still to come by what a month
// usually holds, scaled to what the counted stages showed of this company.
// The percentage never goes back.
class TProgressoGeral
{
public:
    TProgressoGeral();

    // A run starts: nothing done.
    void Inicia();
    void Registra(const TAndamento &andamento);
    // The run wrote its file.
    void Conclui();

    int Percentual() const { return m_percentual; }
    QString EtapaAtual() const { return m_etapa; }
    // The time the whole run still needs at its pace so far; -1 while there
    // is no pace yet (too early, or too little done).
    qint64 RestanteMs(qint64 decorridoMs) const;

    // The share of each stage a month usually has, in document units.
    struct Etapa
    {
        QString nome;
        double tipico = 0;   // what a usual month weighs
        double custo = 1.0;  // the weight of one unit counted
        qint64 total = -1;   // counted; -1 before the stage started
        qint64 feitos = 0;
        bool passada = false; // a later stage started: this one is over (or was skipped)
    };
    const QList<Etapa> &Etapas() const { return m_etapas; }

private:
    double Peso(const Etapa &e, double escala) const;
    void Recalcula();

    QList<Etapa> m_etapas;
    QString m_etapa;
    int m_percentual = 0;
    double m_fracao = 0;
};
