#pragma once

#include "generation/ResumoGeracao.h"

#include <QList>
#include <QString>
#include <QWidget>

// The month's ICMS by CFOP as horizontal bars, one per CFOP with ICMS: the
// outgoing ones first, then the incoming ones, each in its own colour, with
// the CFOP on the left and the amount at the end of the bar. Painted by
// itself; it fills whatever room the layout gives it.
class TGraficoIcmsCfop : public QWidget
{
    Q_OBJECT

public:
    struct Barra
    {
        QString cfop;
        bool entrada = false;
        qint64 icms = 0; // cents
    };

    explicit TGraficoIcmsCfop(QWidget *parent = nullptr);

    // The bars of a run's summary; CFOPs without ICMS are left out.
    void Mostra(const TResumoGeracao &resumo);
    void Limpa();

    // The bars as they are drawn, top to bottom.
    const QList<Barra> &Barras() const { return m_barras; }
    // The text drawn when there is nothing to draw.
    static QString TextoVazio();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Barra> m_barras;
    bool m_temResumo = false;
};
