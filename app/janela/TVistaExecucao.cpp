#include "app/janela/TVistaExecucao.h"

#include "app/TPainelAndamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString TVistaExecucao::TextoInicial()
{
    return QStringLiteral("clicar aqui para gerar o Sped Fiscal");
}

TVistaExecucao::TVistaExecucao(QWidget *parent)
    : QGroupBox(QStringLiteral("Gerar SPED"), parent)
{
    setObjectName(QStringLiteral("grpGerar"));
    auto *l = new QVBoxLayout(this);
    l->setSpacing(4);
    btnGerarSped = new QPushButton(TextoInicial(), this);
    btnGerarSped->setObjectName(QStringLiteral("btnGerarSped"));
    btnGerarSped->setAccessibleName(QStringLiteral("Gerar o Sped Fiscal"));
    btnGerarSped->setToolTip(QStringLiteral("Gera o arquivo do período (Ctrl+G)"));
    btnGerarSped->setAutoDefault(false);
    btnGerarSped->setMinimumHeight(32);
    QFont fb = btnGerarSped->font();
    fb.setBold(true);
    btnGerarSped->setFont(fb);
    // Cancelling goes the way a signal or closing the window does: nothing
    // is written and the earlier files stay.
    btnCancelar = new QPushButton(QStringLiteral("Cancelar a geração"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->setEnabled(false);
    btnLivros = new QPushButton(QStringLiteral("Livros fiscais (PDF)…"), this);
    btnLivros->setObjectName(QStringLiteral("btnLivros"));
    btnLivros->setAutoDefault(false);
    btnLivros->setToolTip(QStringLiteral("Registros de Saídas, de Entradas, de Apuração do ICMS e de Inventário, em PDF, "
                                         "de um arquivo da EFD ICMS/IPI"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnGerarSped, 1);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnLivros);
    l->addLayout(botoes);

    // The register being read or written means nothing to the accountant: the
    // progress panel names the stage instead.
    auto *progresso = new QHBoxLayout;
    Lbtxt = new QLabel(QStringLiteral("Processando Registro:"), this);
    Lbtxt->setObjectName(QStringLiteral("Lbtxt"));
    LbReg = new QLabel(this);
    LbReg->setObjectName(QStringLiteral("LbReg"));
    Lbtxt->hide();
    LbReg->hide();
    progresso->addWidget(Lbtxt);
    progresso->addWidget(LbReg);
    pnlAndamento = new TPainelAndamento(this);
    progresso->addWidget(pnlAndamento, 1);
    l->addLayout(progresso);
    m_linhas = new QWidget(this);
    auto *ll = new QVBoxLayout(m_linhas);
    ll->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_linhas);

    connect(btnGerarSped, &QPushButton::clicked, this, &TVistaExecucao::gerar);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        btnCancelar->setEnabled(false);
        emit cancelar();
    });
    connect(btnLivros, &QPushButton::clicked, this, &TVistaExecucao::livros);
}

void TVistaExecucao::EmExecucao(bool sim)
{
    btnGerarSped->setEnabled(!sim);
    btnCancelar->setEnabled(sim);
    btnLivros->setEnabled(!sim);
}

void TVistaExecucao::EstadoBotao(const QString &caption, bool habilitado)
{
    btnGerarSped->setText(caption);
    btnGerarSped->setEnabled(habilitado);
}

void TVistaExecucao::MostraEtapa(const QString &etapa)
{
    Lbtxt->setText(etapa);
    LbReg->clear();
}

void TVistaExecucao::AcrescentaLinha(QWidget *w)
{
    // A long line wraps instead of widening the window.
    if (auto *rotulo = qobject_cast<QLabel *>(w))
        rotulo->setWordWrap(true);
    w->setParent(m_linhas);
    m_linhas->layout()->addWidget(w);
}
