#include "app/janela/TVistaPeriodo.h"

#include "app/Interface.h"
#include "app/Periodo.h"
#include "generation/TGeracaoSped.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const QDate kDataMinima(2009, 1, 1);
const QString kFormato = QStringLiteral("dd/MM/yyyy");

} // namespace

TVistaPeriodo::TVistaPeriodo(QWidget *parent)
    : QGroupBox(QStringLiteral("Periodo a Gerar"), parent)
{
    setObjectName(QStringLiteral("grpPeriodo"));
    auto *l = new QGridLayout(this);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setAccessibleName(QStringLiteral("Data inicial do período"));
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    MaskEdit2->setAccessibleName(QStringLiteral("Data final do período"));
    const int largura = MaskEdit1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaxLength(10);
        e->setMinimumWidth(largura);
        e->setMaximumWidth(largura * 3 / 2);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TVistaPeriodo::periodoMudou);
    }
    auto *r1 = new QLabel(QStringLiteral("Data &Inicial"), this);
    r1->setBuddy(MaskEdit1);
    auto *r2 = new QLabel(QStringLiteral("Data Fi&nal"), this);
    r2->setBuddy(MaskEdit2);
    l->addWidget(r1, 0, 0);
    l->addWidget(MaskEdit1, 0, 1);
    l->addWidget(r2, 1, 0);
    l->addWidget(MaskEdit2, 1, 1);
    l->setColumnStretch(2, 1);
    l->setHorizontalSpacing(12);
    l->setRowStretch(2, 1);
}

QString TVistaPeriodo::TextoInicio() const
{
    return MaskEdit1->text();
}

QString TVistaPeriodo::TextoFim() const
{
    return MaskEdit2->text();
}

QDate TVistaPeriodo::Inicio() const
{
    return TGeracaoSped::LeData(MaskEdit1->text());
}

QDate TVistaPeriodo::Fim() const
{
    return TGeracaoSped::LeData(MaskEdit2->text());
}

void TVistaPeriodo::DefinePeriodo(const QString &inicio, const QString &fim)
{
    MaskEdit1->setText(inicio);
    MaskEdit2->setText(fim);
}

void TVistaPeriodo::PropoeMesAnterior(const QDate &hoje)
{
    const QDate m = hoje.addMonths(-1);
    MaskEdit1->setText(QStringLiteral("01/") + m.toString(QStringLiteral("MM/yyyy")));
    MaskEdit2->setText(Periodo::FimDoMes(m).toString(kFormato));
}

void TVistaPeriodo::FocaInicio()
{
    FocaSemVerificar(MaskEdit1);
}

bool TVistaPeriodo::InicioAceito() const
{
    const QDate d = Inicio();
    return d.isValid() && d > kDataMinima;
}

bool TVistaPeriodo::FimAceito() const
{
    const QDate d = Fim();
    return d.isValid() && d >= kDataMinima;
}

bool TVistaPeriodo::eventFilter(QObject *objeto, QEvent *event)
{
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        || (objeto != MaskEdit1 && objeto != MaskEdit2))
        return QGroupBox::eventFilter(objeto, event);
    // Only a move between the window's own controls counts; a message box
    // or a list popping up takes the focus away without leaving the field.
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
    if (m_ignorarFoco > 0 || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
        return QGroupBox::eventFilter(objeto, event);
    if (event->type() == QEvent::FocusIn) {
        if (objeto == MaskEdit2)
            PropoeFimDoMes();
    } else if (objeto == MaskEdit1) {
        AoDeixarInicio();
    } else {
        AoDeixarFim();
    }
    return QGroupBox::eventFilter(objeto, event);
}

void TVistaPeriodo::AoDeixarInicio()
{
    // The date is judged as it was left; the box and any move of the focus
    // wait until the focus change under way is over.
    const bool aceito = InicioAceito();
    QPointer<QWidget> destino = QApplication::focusWidget();
    QTimer::singleShot(0, this, [this, aceito, destino] {
        if (!aceito)
            RecusaData(MaskEdit1);
        else if (QApplication::focusWidget() == destino && destino != MaskEdit2)
            MaskEdit2->setFocus(Qt::OtherFocusReason);
    });
}

void TVistaPeriodo::PropoeFimDoMes()
{
    const QDate d = Inicio();
    if (d.isValid())
        MaskEdit2->setText(Periodo::FimDoMes(d).toString(kFormato));
}

void TVistaPeriodo::AoDeixarFim()
{
    const bool aceito = FimAceito();
    emit fimDeixado(Fim());
    if (!aceito)
        QTimer::singleShot(0, this, [this] { RecusaData(MaskEdit2); });
}

void TVistaPeriodo::RecusaData(QLineEdit *campo)
{
    CaixaMensagem(window(), QMessageBox::Warning, QStringLiteral("DATA INVALIDA"));
    FocaSemVerificar(campo);
}

void TVistaPeriodo::FocaSemVerificar(QLineEdit *campo)
{
    ++m_ignorarFoco;
    campo->setFocus(Qt::OtherFocusReason);
    --m_ignorarFoco;
}
