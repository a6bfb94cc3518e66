#include "app/janela/TVistaCabecalho.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TVistaCabecalho::TVistaCabecalho(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlTopo"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);

    auto *faixa = new QFrame(this);
    faixa->setObjectName(QStringLiteral("pnlBanner"));
    faixa->setAutoFillBackground(true);
    QPalette p = faixa->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 255, 255));
    faixa->setPalette(p);
    auto *lf = new QHBoxLayout(faixa);
    lf->setContentsMargins(4, 4, 8, 4);
    lblBanner = new QLabel(faixa);
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    lblBanner->setTextFormat(Qt::PlainText);
    // A long path is cut at the window's edge, never the window widened by it;
    // the whole text is in the tooltip.
    lblBanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblAno = new QLabel(faixa);
    lblAno->setObjectName(QStringLiteral("lblAno"));
    for (QLabel *t : {lblBanner, lblAno}) {
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        t->setPalette(p);
    }
    lf->addWidget(lblBanner, 1);
    lf->addWidget(lblAno);
    l->addWidget(faixa);

    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Empresa"), this);
    QFont fr = rotulo->font();
    fr.setBold(true);
    rotulo->setFont(fr);
    txtNomeEmpresa = new QLineEdit(this);
    txtNomeEmpresa->setObjectName(QStringLiteral("txtNomeEmpresa"));
    txtNomeEmpresa->setAccessibleName(QStringLiteral("Empresa"));
    txtNomeEmpresa->setReadOnly(true);
    txtNomeEmpresa->setFocusPolicy(Qt::NoFocus);
    rotulo->setBuddy(txtNomeEmpresa);
    btnConfiguracoes = new QPushButton(QStringLiteral("Configurações…"), this);
    btnConfiguracoes->setObjectName(QStringLiteral("btnConfiguracoes"));
    btnConfiguracoes->setToolTip(QStringLiteral("Usuário do Firebird, pastas e telefone do suporte"));
    btnConfiguracoes->setAutoDefault(false);
    bbtn_sair = new QPushButton(QStringLiteral("F1-&Fechar"), this);
    bbtn_sair->setObjectName(QStringLiteral("bbtn_sair"));
    bbtn_sair->setToolTip(QStringLiteral("Fechar Sped"));
    bbtn_sair->setAccessibleName(QStringLiteral("Fechar"));
    bbtn_sair->setAutoDefault(false);
    bbtn_sair->setMinimumWidth(bbtn_sair->sizeHint().width() + 12);
    linha->addWidget(rotulo);
    linha->addWidget(txtNomeEmpresa, 1);
    linha->addSpacing(12);
    linha->addWidget(btnConfiguracoes);
    linha->addWidget(bbtn_sair);
    l->addLayout(linha);
}

void TVistaCabecalho::MostraBanner(const QString &versao, int ano, const QString &arquivoGerado,
                                   const QString &arquivoPrevisto)
{
    lblAno->setText(ano > 0 ? QStringLiteral("Ano: %1").arg(ano) : QString());
    QString texto = QStringLiteral(" Gerador de Sped Fiscal - Sistema  LUMA  ");
    if (!versao.isEmpty())
        texto += QStringLiteral("ver. %1  ").arg(versao);
    if (!arquivoGerado.isEmpty())
        texto += QStringLiteral("  Arquivo gerado em  ") + QDir::toNativeSeparators(arquivoGerado);
    else
        texto += QStringLiteral("  Arquivo será gerado em  ") + QDir::toNativeSeparators(arquivoPrevisto);
    lblBanner->setText(texto);
    lblBanner->setToolTip(texto);
}

void TVistaCabecalho::MostraEmpresa(const QString &linha)
{
    txtNomeEmpresa->setText(linha);
    txtNomeEmpresa->setToolTip(linha);
}
