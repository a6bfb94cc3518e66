#include "app/janela/TDialogoSobre.h"

#include "app/Interface.h"
#include "layout/Leiaute.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef SPED_VERSAO
#define SPED_VERSAO "2.0"
#endif

namespace {

QString Codigo(int versao)
{
    return QStringLiteral("%1").arg(versao, 3, 10, QChar(u'0'));
}

} // namespace

QString TDialogoSobre::Versao()
{
    return QStringLiteral(SPED_VERSAO);
}

QString TDialogoSobre::FaixaDeLeiautes()
{
    return QStringLiteral("%1 (%2) a %3 (%4)")
        .arg(Codigo(Leiaute::kPrimeiraVersao))
        .arg(Leiaute::InicioVersao(Leiaute::kPrimeiraVersao).year())
        .arg(Codigo(Leiaute::kUltimaVersao))
        .arg(Leiaute::FimVersao(Leiaute::kUltimaVersao).year());
}

QStringList TDialogoSobre::Leiautes()
{
    QStringList r;
    for (int v = Leiaute::kUltimaVersao; v >= Leiaute::kPrimeiraVersao; --v)
        r << QStringLiteral("%1 — %2 a %3")
                 .arg(Codigo(v), Leiaute::InicioVersao(v).toString(QStringLiteral("dd/MM/yyyy")),
                      Leiaute::FimVersao(v).toString(QStringLiteral("dd/MM/yyyy")));
    return r;
}

TDialogoSobre::TDialogoSobre(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSobre"));
    setWindowTitle(QStringLiteral("Sobre o Gerador de Sped Fiscal"));
    auto *l = new QVBoxLayout(this);
    auto *titulo = new QLabel(QStringLiteral("Gerador de Sped Fiscal — Sistema LUMA"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    titulo->setFont(f);
    auto *versao = new QLabel(QStringLiteral("Versão %1").arg(Versao()), this);
    versao->setObjectName(QStringLiteral("lblVersao"));
    auto *faixa = new QLabel(QStringLiteral("Leiautes da EFD ICMS/IPI conhecidos: %1").arg(FaixaDeLeiautes()), this);
    faixa->setObjectName(QStringLiteral("lblLeiautes"));
    faixa->setWordWrap(true);
    auto *lista = new QPlainTextEdit(this);
    lista->setObjectName(QStringLiteral("txtLeiautes"));
    lista->setAccessibleName(QStringLiteral("Leiautes conhecidos e seus períodos"));
    lista->setReadOnly(true);
    lista->setPlainText(Leiautes().join(u'\n'));
    lista->setMinimumSize(lista->fontMetrics().horizontalAdvance(QStringLiteral("000 — 00/00/0000 a 00/00/0000")) + 40,
                          lista->fontMetrics().lineSpacing() * 8);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(titulo);
    l->addWidget(versao);
    l->addWidget(faixa);
    l->addWidget(lista, 1);
    l->addWidget(botoes);
}
