#pragma once

#include "app/janela/TProgressoGeral.h"
#include "generation/IRetornoGeracao.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// How far the run is: one bar for the whole run (its stages weighed by their
// counts, TProgressoGeral) and a line with the stage being read or written,
// the percent and the elapsed and remaining time of the run, the elapsed
// time counted every second. After the run it says how the run ended.
class TPainelAndamento : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelAndamento(QWidget *parent = nullptr);

    // No run: empty bar, no text.
    void Limpa();
    // A run starts: empty bar, its clock running.
    void Inicia();
    // A report of the run.
    void Mostra(const TAndamento &andamento);
    // The file written is being validated: a busy bar, and no time left
    // claimed for a stage that is over.
    void Valida();
    // The run wrote its file, taking that long: full bar.
    void Conclui(qint64 duracaoMs);
    // The run was cancelled, or failed: nothing was written.
    void Cancela();
    void Interrompe();

    bool EmAndamento() const { return m_relogio.isValid(); }

    // "NF-e e NFC-e de saída — 45% — decorrido 00:00:12, restante 00:00:15";
    // without the remaining time while the run has no pace yet.
    static QString Texto(const QString &etapa, int percentual, qint64 decorridoMs, qint64 restanteMs);

private:
    qint64 Decorrido() const;
    void MostraTexto();
    void Para();

    QProgressBar *m_barra = nullptr;
    QLabel *m_rotulo = nullptr;
    TProgressoGeral m_progresso;
    QElapsedTimer m_relogio; // valid while a run goes on
    QTimer m_segundos;
    qint64 m_decorridoInformado = 0; // by the run's last report
    bool m_validando = false;
};
