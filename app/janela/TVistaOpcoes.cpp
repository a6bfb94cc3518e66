#include "app/janela/TVistaOpcoes.h"

#include "generation/TOpcoesGeracao.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QGroupBox *Grupo(const QString &titulo, const QString &nome, QWidget *pai)
{
    auto *g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    return g;
}

QRadioButton *Opcao(const QString &texto, const QString &nome, const QString &acessivel, QWidget *pai)
{
    auto *r = new QRadioButton(texto, pai);
    r->setObjectName(nome);
    r->setAccessibleName(acessivel);
    return r;
}

} // namespace

TVistaOpcoes::TVistaOpcoes(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlOpcoes"));
    // Created in the order of the tab stops: profile, remittance, activity,
    // inventory, block 1, medicines.
    QGroupBox *perfil = MontaPerfil();
    QGroupBox *remessa = MontaPar(QStringLiteral("Tipo de Remesa"), QStringLiteral("grpRadioButton1"), RadioButton1,
                                  QStringLiteral("RadioButton1"), QStringLiteral("Original"), RadioButton2,
                                  QStringLiteral("RadioButton2"), QStringLiteral("Substituto"));
    RadioButton1->setChecked(true);
    QGroupBox *atividade = MontaPar(QStringLiteral("Tipo de Atividade"), QStringLiteral("grpbtnAtividadeIndustrial"),
                                    btnAtividadeIndustrial, QStringLiteral("btnAtividadeIndustrial"),
                                    QStringLiteral("Industrial"), btnAtividadeOutros,
                                    QStringLiteral("btnAtividadeOutros"), QStringLiteral("Outros"));
    btnAtividadeOutros->setChecked(true);
    QGroupBox *inventario = MontaInventario();
    QGroupBox *bloco1 = MontaBloco1();
    QGroupBox *medicamentos = MontaMedicamentos();

    // The short groups side by side (the period goes beside the profile),
    // the wider ones under them.
    m_grade = new QGridLayout(this);
    m_grade->setContentsMargins(0, 0, 0, 0);
    m_grade->setSpacing(6);
    m_grade->addWidget(perfil, 0, 1, 1, 2);
    m_grade->addWidget(remessa, 1, 0);
    m_grade->addWidget(atividade, 1, 1);
    m_grade->addWidget(inventario, 1, 2);
    m_grade->addWidget(lblRegraInventario, 2, 0, 1, 3);
    m_grade->addWidget(bloco1, 3, 0, 1, 3);
    m_grade->addWidget(medicamentos, 4, 0, 1, 3);
}

QWidget *TVistaOpcoes::PrimeiroCampo() const
{
    return btnPerfilA;
}

void TVistaOpcoes::PoeAoLadoDoPerfil(QWidget *w)
{
    m_grade->addWidget(w, 0, 0);
}

QGroupBox *TVistaOpcoes::MontaPerfil()
{
    QGroupBox *g = Grupo(QStringLiteral("Perfil do Arquivo Fiscal"), QStringLiteral("grpPerfil"), this);
    auto *l = new QVBoxLayout(g);
    l->setSpacing(2);
    btnPerfilA = Opcao(QStringLiteral("Perfil A"), QStringLiteral("btnPerfilA"), QStringLiteral("Perfil A"), g);
    btnPerfilB = Opcao(QStringLiteral("Perfil B"), QStringLiteral("btnPerfilB"), QStringLiteral("Perfil B"), g);
    btnPerfilC = Opcao(QStringLiteral("Perfil C"), QStringLiteral("btnPerfilC"), QStringLiteral("Perfil C"), g);
    btnPerfilC->setEnabled(false);
    btnPerfilA->setChecked(true);
    // Enter on a profile moves on to the kind of remittance.
    btnPerfilA->installEventFilter(this);
    btnPerfilB->installEventFilter(this);
    l->addWidget(btnPerfilA);
    l->addWidget(btnPerfilB);
    l->addWidget(btnPerfilC);
    l->addStretch();
    return g;
}

QGroupBox *TVistaOpcoes::MontaPar(const QString &titulo, const QString &nomeGrupo, QRadioButton *&a,
                                  const QString &nomeA, const QString &textoA, QRadioButton *&b, const QString &nomeB,
                                  const QString &textoB)
{
    QGroupBox *g = Grupo(titulo, nomeGrupo, this);
    auto *l = new QVBoxLayout(g);
    l->setSpacing(2);
    a = Opcao(textoA, nomeA, titulo + QStringLiteral(": ") + textoA, g);
    b = Opcao(textoB, nomeB, titulo + QStringLiteral(": ") + textoB, g);
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch();
    return g;
}

QGroupBox *TVistaOpcoes::MontaInventario()
{
    QGroupBox *g = MontaPar(QStringLiteral("Inventário Físico"), QStringLiteral("grpbtnConsiderarInventario"),
                            btnConsiderarInventario, QStringLiteral("btnConsiderarInventario"),
                            QStringLiteral("Considerar"), btnNaoIncluirInventario,
                            QStringLiteral("btnNaoIncluirInventario"), QStringLiteral("Não Incluir"));
    btnNaoIncluirInventario->setChecked(true);
    lblRegraInventario = new QLabel(this);
    lblRegraInventario->setObjectName(QStringLiteral("lblRegraInventario"));
    lblRegraInventario->setWordWrap(true);
    lblRegraInventario->setTextFormat(Qt::PlainText);
    QFont f = lblRegraInventario->font();
    f.setItalic(true);
    lblRegraInventario->setFont(f);
    lblRegraInventario->hide();
    // The user's own choice ends the rule's.
    for (QRadioButton *b : {btnConsiderarInventario, btnNaoIncluirInventario})
        connect(b, &QAbstractButton::clicked, this, [this] {
            m_inventarioPeloPeriodo = false;
            AvisaInventario(QString());
        });
    return g;
}

QGroupBox *TVistaOpcoes::MontaBloco1()
{
    QGroupBox *g = Grupo(QStringLiteral("Obrigatoriedade de registros do BLOCO 1"), QStringLiteral("grpBloco1"), this);
    auto *l = new QGridLayout(g);
    struct Caixa
    {
        const char16_t *reg;
        const char16_t *dica;
    };
    static const Caixa caixas[] = {
        {u"1100", u"Reg. 1100 Exprotação"},
        {u"1200", u"Reg. 1200Créditos ICMS"},
        {u"1300", u"Reg. 1300 Mov. diaria de comb."},
        {u"1400", u"Reg. 1400 Valores Agregados"},
        {u"1500", u"Reg. 1500 Energia elétrica inter estadual"},
        {u"1600", u"Reg. 1600 Total das operações com cartão de CRÉDITO / DÉBITO"},
        {u"1700", u"Reg. 1700 Documentos fiscais utilizados"},
        {u"1800", u"Reg. 1800 Demonstrativo de crédito do icms sbre transporte aéreo"},
    };
    for (const Caixa &c : caixas) {
        const QString reg = QString::fromUtf16(c.reg);
        auto *cb = new QCheckBox(QStringLiteral("Reg. ") + reg, g);
        cb->setObjectName(QStringLiteral("Cb") + reg);
        cb->setToolTip(QString::fromUtf16(c.dica));
        cb->setAccessibleName(QStringLiteral("Registro ") + reg);
        cb->setAccessibleDescription(QString::fromUtf16(c.dica));
        // Only the card totals (1600) can be chosen; the others are not written.
        const bool e1600 = reg == u"1600";
        cb->setEnabled(e1600);
        cb->setChecked(e1600);
        const int i = int(m_bloco1.size());
        l->addWidget(cb, i / 4, i % 4);
        m_bloco1.append(cb);
    }
    return g;
}

QGroupBox *TVistaOpcoes::MontaMedicamentos()
{
    QGroupBox *g = Grupo(QStringLiteral("Operações com Medicamentos"), QStringLiteral("grpMedicamentos"), this);
    auto *l = new QVBoxLayout(g);
    l->setSpacing(2);
    auto *l1 = new QLabel(QStringLiteral("Empresas de Segmento Farmacêutico (distribuidoras, indústrias, "), g);
    l1->setObjectName(QStringLiteral("lblMedicamentos1"));
    auto *l2 = new QLabel(QStringLiteral("revendedoras e importadoras exceto varejista)"), g);
    l2->setObjectName(QStringLiteral("lblMedicamentos2"));
    for (QLabel *t : {l1, l2}) {
        QFont f = t->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        t->setFont(f);
        l->addWidget(t);
    }
    auto *radios = new QHBoxLayout;
    RadioButton5 = Opcao(QStringLiteral("Considerar Registro"), QStringLiteral("RadioButton5"),
                         QStringLiteral("Operações com medicamentos: considerar registro"), g);
    RadioButton6 = Opcao(QStringLiteral("Não Incluir"), QStringLiteral("RadioButton6"),
                         QStringLiteral("Operações com medicamentos: não incluir"), g);
    RadioButton6->setChecked(true);
    radios->addWidget(RadioButton5);
    radios->addSpacing(24);
    radios->addWidget(RadioButton6);
    radios->addStretch();
    l->addLayout(radios);
    return g;
}

void TVistaOpcoes::Preenche(TOpcoesGeracao &o) const
{
    o.Perfil = btnPerfilB->isChecked() ? u'B' : u'A';
    o.Substituto = RadioButton2->isChecked();
    o.Industrial = btnAtividadeIndustrial->isChecked();
    o.Inventario = btnConsiderarInventario->isChecked();
    o.Medicamentos = RadioButton5->isChecked();
    bool *caixas[] = {&o.Cb1100, &o.Cb1200, &o.Cb1300, &o.Cb1400, &o.Cb1500, &o.Cb1600, &o.Cb1700, &o.Cb1800};
    for (int i = 0; i < m_bloco1.size(); ++i)
        *caixas[i] = m_bloco1.at(i)->isChecked();
}

void TVistaOpcoes::AplicaRegraDoInventario(const QDate &fim)
{
    const bool fevereiro = fim.isValid() && fim.month() == 2;
    if (fevereiro && !m_inventarioPeloPeriodo && !btnConsiderarInventario->isChecked()) {
        m_inventarioPeloPeriodo = true;
        btnConsiderarInventario->setChecked(true);
        AvisaInventario(QStringLiteral("Inventário Físico: \"Considerar\" marcado por ser fevereiro, o mês cujo "
                                       "arquivo leva o inventário de 31 de dezembro."));
    } else if (!fevereiro && m_inventarioPeloPeriodo) {
        m_inventarioPeloPeriodo = false;
        btnNaoIncluirInventario->setChecked(true);
        AvisaInventario(QStringLiteral("Inventário Físico: de volta a \"Não Incluir\", o período não é mais de "
                                       "fevereiro."));
    }
}

QString TVistaOpcoes::AvisoInventario() const
{
    return lblRegraInventario->isHidden() ? QString() : lblRegraInventario->text();
}

void TVistaOpcoes::AvisaInventario(const QString &texto)
{
    lblRegraInventario->setText(texto);
    lblRegraInventario->setVisible(!texto.isEmpty());
}

bool TVistaOpcoes::eventFilter(QObject *objeto, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && (objeto == btnPerfilA || objeto == btnPerfilB)) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            RadioButton1->setFocus(Qt::TabFocusReason);
    }
    return QWidget::eventFilter(objeto, event);
}
