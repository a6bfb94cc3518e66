#pragma once

#include "generation/IRetornoGeracao.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// How far the run is, under the generate button: a bar with the percent of
// the stage being read or written and a line with the stage's name, the
// percent and the elapsed and remaining time.
class TPainelAndamento : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelAndamento(QWidget *parent = nullptr);

    // A run starts: empty bar, no text.
    void Limpa();
    // A report of the run.
    void Mostra(const TAndamento &andamento);
    // The file written is being validated: a busy bar, and no time left
    // claimed for a stage that is over.
    void Valida();
    // The run wrote its file, taking that long: full bar.
    void Conclui(qint64 duracaoMs);

    // "NF-e e NFC-e de saída — 45% — decorrido 00:00:12, restante 00:00:15";
    // without the remaining time while the stage has no pace yet.
    static QString Texto(const TAndamento &andamento);


private:
    QProgressBar *m_barra = nullptr;
    QLabel *m_rotulo = nullptr;
};
