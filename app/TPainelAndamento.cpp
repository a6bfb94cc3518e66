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
    m_barra->setAccessibleName(QStringLiteral("Andamento da geração"));
    m_barra->setRange(0, 100);
    m_barra->setTextVisible(true);
    m_barra->setFormat(QStringLiteral("%p%"));
    m_barra->setMinimumWidth(160);
    m_barra->setMaximumWidth(320);
    m_rotulo = new QLabel(this);
    m_rotulo->setObjectName(QStringLiteral("lblAndamento"));
    m_rotulo->setTextFormat(Qt::PlainText);
    m_rotulo->setMinimumWidth(100);
    m_rotulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(m_barra, 1);
    l->addWidget(m_rotulo, 2);
    m_segundos.setInterval(1000);
    connect(&m_segundos, &QTimer::timeout, this, &TPainelAndamento::MostraTexto);
    Limpa();
}

void TPainelAndamento::Limpa()
{
    Para();
    m_progresso.Inicia();
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    m_rotulo->clear();
    m_rotulo->setToolTip(QString());
}

void TPainelAndamento::Inicia()
{
    Limpa();
    m_relogio.start();
    m_decorridoInformado = 0;
    m_segundos.start();
    MostraTexto();
}

void TPainelAndamento::Para()
{
    m_segundos.stop();
    m_relogio.invalidate();
    m_validando = false;
}

qint64 TPainelAndamento::Decorrido() const
{
    return qMax(m_decorridoInformado, m_relogio.isValid() ? m_relogio.elapsed() : 0);
}

void TPainelAndamento::Mostra(const TAndamento &andamento)
{
    m_progresso.Registra(andamento);
    m_decorridoInformado = qMax(m_decorridoInformado, andamento.decorridoMs);
    m_validando = false;
    m_barra->setRange(0, 100);
    m_barra->setValue(m_progresso.Percentual());
    MostraTexto();
}

void TPainelAndamento::MostraTexto()
{
    QString texto;
    if (m_validando)
        texto = QStringLiteral("Arquivo gravado; validando o arquivo… — decorrido ")
                + TResumoGeracao::Tempo(Decorrido());
    else
        texto = Texto(m_progresso.EtapaAtual().isEmpty() ? QStringLiteral("Preparando a geração") : m_progresso.EtapaAtual(),
                      m_progresso.Percentual(), Decorrido(), m_progresso.RestanteMs(Decorrido()));
    m_rotulo->setText(texto);
    m_rotulo->setToolTip(texto);
}

void TPainelAndamento::Valida()
{
    m_validando = true;
    m_barra->setRange(0, 0);
    MostraTexto();
}

void TPainelAndamento::Conclui(qint64 duracaoMs)
{
    m_decorridoInformado = qMax(m_decorridoInformado, duracaoMs);
    const qint64 decorrido = m_relogio.isValid() ? Decorrido() : duracaoMs;
    Para();
    m_progresso.Conclui();
    m_barra->setRange(0, 100);
    m_barra->setValue(100);
    const QString texto = Texto(QStringLiteral("Geração concluída"), 100, decorrido, -1);
    m_rotulo->setText(texto);
    m_rotulo->setToolTip(texto);
}

void TPainelAndamento::Cancela()
{
    const qint64 decorrido = Decorrido();
    Para();
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    const QString texto = QStringLiteral("Geração cancelada; nenhum arquivo gravado — decorrido ")
                          + TResumoGeracao::Tempo(decorrido);
    m_rotulo->setText(texto);
    m_rotulo->setToolTip(texto);
}

void TPainelAndamento::Interrompe()
{
    // A run refused before it read anything leaves the panel empty.
    if (m_progresso.EtapaAtual().isEmpty()) {
        Limpa();
        return;
    }
    const qint64 decorrido = Decorrido();
    Para();
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    const QString texto = QStringLiteral("Geração interrompida; nenhum arquivo gravado — decorrido ")
                          + TResumoGeracao::Tempo(decorrido);
    m_rotulo->setText(texto);
    m_rotulo->setToolTip(texto);
}

QString TPainelAndamento::Texto(const QString &etapa, int percentual, qint64 decorridoMs, qint64 restanteMs)
{
    QString t = QStringLiteral("%1 — %2% — decorrido %3").arg(etapa).arg(percentual).arg(TResumoGeracao::Tempo(decorridoMs));
    if (restanteMs >= 0)
        t += QStringLiteral(", restante ") + TResumoGeracao::Tempo(restanteMs);
    return t;
}
