#include "app/TPainelApuracaoIcms.h"
#include "app/PosGeracao.h"

#include "app/TConfiguracaoEmpresa.h"
#include "common/Dinheiro.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

TPainelApuracaoIcms::TPainelApuracaoIcms(QWidget *parent) : QGroupBox(QStringLiteral("Apuração do ICMS"), parent)
{
    setObjectName(QStringLiteral("grpApuracaoIcms"));
    auto *l = new QGridLayout(this);

    CbApurarIcms = new QCheckBox(QStringLiteral("Apurar o ICMS (E110 e E116)"), this);
    CbApurarIcms->setObjectName(QStringLiteral("CbApurarIcms"));
    CbApurarIcms->setToolTip(QStringLiteral("Débitos e créditos do ICMS apurados pelos documentos do arquivo; "
                                            "sem esta opção o E110 vai zerado"));

    txtSaldoCredorAnterior = new QLineEdit(this);
    txtSaldoCredorAnterior->setObjectName(QStringLiteral("txtSaldoCredorAnterior"));
    // Any text may be typed or pasted: what cannot be read as an amount is
    // refused beside the field, and the run does not start with it.
    txtSaldoCredorAnterior->setPlaceholderText(QStringLiteral("0,00"));
    txtSaldoCredorAnterior->setAlignment(Qt::AlignRight);
    txtSaldoCredorAnterior->setAccessibleName(QStringLiteral("Saldo credor anterior"));
    txtSaldoCredorAnterior->setToolTip(QStringLiteral("1.234,56, 1234,56 ou 1234.56"));

    lblSaldoRecusado = new QLabel(this);
    lblSaldoRecusado->setObjectName(QStringLiteral("lblSaldoCredorAnteriorRecusado"));
    lblSaldoRecusado->setAccessibleName(QStringLiteral("Saldo credor anterior recusado"));
    lblSaldoRecusado->setWordWrap(true);
    lblSaldoRecusado->setStyleSheet(QStringLiteral("color: #c00000;"));
    QFont pequena = lblSaldoRecusado->font();
    pequena.setPointSizeF(pequena.pointSizeF() * 0.9);
    lblSaldoRecusado->setFont(pequena);
    lblSaldoRecusado->hide();

    txtDiaVencimentoIcms = new QLineEdit(this);
    txtDiaVencimentoIcms->setObjectName(QStringLiteral("txtDiaVencimentoIcms"));
    txtDiaVencimentoIcms->setValidator(new QIntValidator(1, 31, txtDiaVencimentoIcms));
    txtDiaVencimentoIcms->setMaxLength(2);
    txtDiaVencimentoIcms->setToolTip(QStringLiteral("Dia do mês seguinte ao período em que o ICMS vence"));
    txtDiaVencimentoIcms->setFixedWidth(txtDiaVencimentoIcms->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);

    txtCodigoReceitaIcms = new QLineEdit(this);
    txtCodigoReceitaIcms->setObjectName(QStringLiteral("txtCodigoReceitaIcms"));
    txtCodigoReceitaIcms->setMaxLength(30);
    txtCodigoReceitaIcms->setToolTip(QStringLiteral("Código de receita estadual do ICMS próprio (E116)"));

    lblApuracaoIcms = new QLabel;
    lblApuracaoIcms->setObjectName(QStringLiteral("lblApuracaoIcms"));
    lblApuracaoIcms->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto rotulo = [this](const QString &texto, QWidget *campo) {
        auto *r = new QLabel(texto, this);
        r->setBuddy(campo);
        return r;
    };
    l->addWidget(CbApurarIcms, 0, 0, 1, 4);
    l->addWidget(rotulo(QStringLiteral("Saldo credor anterior"), txtSaldoCredorAnterior), 1, 0);
    auto *saldo = new QHBoxLayout;
    saldo->setContentsMargins(0, 0, 0, 0);
    saldo->addWidget(txtSaldoCredorAnterior, 1);
    saldo->addWidget(lblSaldoRecusado, 2);
    l->addLayout(saldo, 1, 1, 1, 3);
    l->addWidget(rotulo(QStringLiteral("Dia de vencimento"), txtDiaVencimentoIcms), 2, 0);
    l->addWidget(txtDiaVencimentoIcms, 2, 1);
    l->addWidget(rotulo(QStringLiteral("Código de receita"), txtCodigoReceitaIcms), 2, 2);
    l->addWidget(txtCodigoReceitaIcms, 2, 3);
    l->setColumnStretch(3, 1);
    l->setRowStretch(3, 1);

    connect(txtSaldoCredorAnterior, &QLineEdit::textChanged, this, &TPainelApuracaoIcms::MostraRecusa);
    connect(CbApurarIcms, &QCheckBox::toggled, this, [this](bool marcado) {
        Habilita();
        if (!m_carregando)
            TConfiguracaoEmpresa(m_cnpj).setApurarIcms(marcado);
    });
    connect(txtDiaVencimentoIcms, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (!m_carregando)
            TConfiguracaoEmpresa(m_cnpj).setDiaVencimentoIcms(texto.toInt());
    });
    connect(txtCodigoReceitaIcms, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (!m_carregando)
            TConfiguracaoEmpresa(m_cnpj).setCodigoReceitaIcms(texto);
    });
    Habilita();
}

void TPainelApuracaoIcms::setEmpresa(const QString &cnpj, const QDate &inicioPeriodo)
{
    m_cnpj = cnpj;
    m_inicio = inicioPeriodo;
    const TConfiguracaoEmpresa empresa(cnpj);
    m_carregando = true;
    CbApurarIcms->setChecked(empresa.ApurarIcms());
    const int dia = empresa.DiaVencimentoIcms();
    txtDiaVencimentoIcms->setText(dia > 0 ? QString::number(dia) : QString());
    txtCodigoReceitaIcms->setText(empresa.CodigoReceitaIcms());
    m_carregando = false;
    CarregaSaldo();
}

void TPainelApuracaoIcms::setPeriodo(const QDate &inicioPeriodo)
{
    if (!inicioPeriodo.isValid())
        return;
    const bool outroMes = !m_inicio.isValid() || inicioPeriodo.year() != m_inicio.year()
                          || inicioPeriodo.month() != m_inicio.month();
    m_inicio = inicioPeriodo;
    if (outroMes)
        CarregaSaldo();
}

void TPainelApuracaoIcms::CarregaSaldo()
{
    const qint64 saldo = TConfiguracaoEmpresa(m_cnpj).SaldoCredorAnteriorPadrao(m_inicio);
    txtSaldoCredorAnterior->setText(TCalculoIcms::Valor(saldo));
}

void TPainelApuracaoIcms::Habilita()
{
    const bool ligado = CbApurarIcms->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtSaldoCredorAnterior), static_cast<QWidget *>(txtDiaVencimentoIcms),
                       static_cast<QWidget *>(txtCodigoReceitaIcms)})
        w->setEnabled(ligado);
    MostraRecusa();
}

QString TPainelApuracaoIcms::MotivoRecusaSaldo() const
{
    const QString saldo = txtSaldoCredorAnterior->text();
    if (!CbApurarIcms->isChecked() || saldo.trimmed().isEmpty())
        return QString(); // an empty field is the placeholder's zero
    return Dinheiro::MotivoRecusa(saldo);
}

void TPainelApuracaoIcms::MostraRecusa()
{
    const QString motivo = MotivoRecusaSaldo();
    lblSaldoRecusado->setText(motivo.isEmpty() ? QString() : QStringLiteral("Valor recusado: ") + motivo);
    lblSaldoRecusado->setAccessibleDescription(motivo);
    lblSaldoRecusado->setVisible(!motivo.isEmpty());
}

bool TPainelApuracaoIcms::Valido() const
{
    return MotivoRecusaSaldo().isEmpty();
}

void TPainelApuracaoIcms::Preenche(TOpcoesGeracao &opcoes) const
{
    opcoes.ApurarIcms = CbApurarIcms->isChecked();
    opcoes.SaldoCredorAnterior = Dinheiro::LeCentavos(txtSaldoCredorAnterior->text()).value_or(0);
    opcoes.DiaVencimentoIcms = txtDiaVencimentoIcms->text().toInt();
    opcoes.CodigoReceitaIcms = txtCodigoReceitaIcms->text().trimmed();
}

void TPainelApuracaoIcms::ExecucaoIniciada(const QDate &inicioPeriodo)
{
    m_inicioExecucao = inicioPeriodo;
    lblApuracaoIcms->clear();
}

void TPainelApuracaoIcms::MostraResultado(const TCalculoIcms::Totais &totais)
{
    lblApuracaoIcms->setText(QStringLiteral("Apuração do ICMS:   ") + totais.Resumo().join(QStringLiteral("   ")));
    if (const QString falha = PosGeracao::GuardaApuracao(m_cnpj, m_inicioExecucao, totais); !falha.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Apuração do ICMS"), falha);
}
