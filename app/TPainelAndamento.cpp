#include "app/TPainelAndamento.h"

#include "generation/ResumoGeracao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

TPainelAndamento::TPainelAndamento(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlAndamento"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("pbAndamento"));
    m_barra->setRange(0, 100);
    m_barra->setTextVisible(true);
    m_barra->setFormat(QStringLiteral("%p%"));
    m_barra->setFixedWidth(260);
    m_rotulo = new QLabel(this);
    m_rotulo->setObjectName(QStringLiteral("lblAndamento"));
    m_rotulo->setTextFormat(Qt::PlainText);
    l->addWidget(m_barra);
    l->addWidget(m_rotulo, 1);
    Limpa();
}

void TPainelAndamento::Limpa()
{
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    m_rotulo->clear();
}

void TPainelAndamento::Mostra(const TAndamento &andamento)
{
    m_barra->setValue(andamento.Percentual());
    m_rotulo->setText(Texto(andamento));
}

void TPainelAndamento::Valida()
{
    m_barra->setRange(0, 0);
    m_rotulo->setText(QStringLiteral("Arquivo gravado; validando o arquivo…"));
}

void TPainelAndamento::Conclui(qint64 duracaoMs)
{
    m_barra->setRange(0, 100);
    TAndamento fim;
    fim.etapa = QStringLiteral("Geração concluída");
    fim.decorridoMs = duracaoMs;
    fim.restanteMs = -1;
    m_barra->setValue(100);
    m_rotulo->setText(Texto(fim));
}

QString TPainelAndamento::Texto(const TAndamento &andamento)
{
    QString t = QStringLiteral("%1 — %2% — decorrido %3")
                    .arg(andamento.etapa)
                    .arg(andamento.Percentual())
                    .arg(TResumoGeracao::Tempo(andamento.decorridoMs));
    if (andamento.restanteMs >= 0)
        t += QStringLiteral(", restante ") + TResumoGeracao::Tempo(andamento.restanteMs);
    return t;
}
