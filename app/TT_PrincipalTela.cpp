// The main window's layout: the controls, their groups and their order.
#include "app/TT_Principal.h"

#include "generation/TGeracaoSped.h"
#include "app/TPainelAndamento.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/TPainelResumo.h"
#include "app/TListaValidacao.h"
#include "app/TT_PrincipalComum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using TT_PrincipalComum::CampoContador;
using TT_PrincipalComum::ColunasParam2;
using TT_PrincipalComum::kCamposContador;

namespace {

const QString kBotaoInicial = QStringLiteral("clicar aqui para gerar o Sped Fiscal");

// A pick-only list that tells when its drop-down list closes.
class TListaFechavel : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aoFechar;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The chosen item becomes current only after the list is hidden.
        if (aoFechar)
            QTimer::singleShot(0, this, aoFechar);
    }
};

} // namespace

// ---------------------------------------------------------------- layout

void TT_Principal::MontaTela()
{
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->setSpacing(6);
    principal->addWidget(MontaCabecalho());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    // On a screen shorter than the page (1366x768 and less) the page scrolls
    // instead of being cut.
    auto *rolagem = new QScrollArea;
    rolagem->setObjectName(QStringLiteral("rolIdentificacao"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rolagem->setWidget(TabSheet1);
    rolagem->viewport()->setAutoFillBackground(false);
    TabSheet1->setAutoFillBackground(false);
    PageControl1->addTab(rolagem, QStringLiteral("Identificação"));
    principal->addWidget(PageControl1);

    // Created in the order of the tab stops.
    QGroupBox *periodo = MontaPeriodo();
    QGroupBox *perfil = MontaPerfil();
    QGroupBox *remessa = MontaOpcao(QStringLiteral("Tipo de Remesa"), RadioButton1, QStringLiteral("RadioButton1"),
                                    QStringLiteral("Original"), RadioButton2, QStringLiteral("RadioButton2"),
                                    QStringLiteral("Substituto"));
    RadioButton1->setChecked(true);
    QGroupBox *atividade = MontaOpcao(QStringLiteral("Tipo de Atividade"), btnAtividadeIndustrial,
                                      QStringLiteral("btnAtividadeIndustrial"), QStringLiteral("Industrial"),
                                      btnAtividadeOutros, QStringLiteral("btnAtividadeOutros"),
                                      QStringLiteral("Outros"));
    btnAtividadeOutros->setChecked(true);
    QGroupBox *inventario = MontaOpcao(QStringLiteral("Inventário Físico"), btnConsiderarInventario,
                                       QStringLiteral("btnConsiderarInventario"), QStringLiteral("Considerar"),
                                       btnNaoIncluirInventario, QStringLiteral("btnNaoIncluirInventario"),
                                       QStringLiteral("Não Incluir"));
    btnNaoIncluirInventario->setChecked(true);
    for (QRadioButton *b : {btnConsiderarInventario, btnNaoIncluirInventario})
        connect(b, &QAbstractButton::clicked, this, [this] { m_inventarioPeloPeriodo = false; });
    QGroupBox *bloco1 = MontaBloco1();
    QGroupBox *medicamentos = MontaMedicamentos();
    grpApuracaoIcms = new TPainelApuracaoIcms(TabSheet1);
    // Another period is another file: the banner goes back to where it will be written.
    for (QLineEdit *data : {MaskEdit1, MaskEdit2})
        connect(data, &QLineEdit::textChanged, this, [this] {
            m_arquivoGerado.clear();
            MostraBanner();
        });
    connect(MaskEdit1, &QLineEdit::textChanged, grpApuracaoIcms,
            [this](const QString &texto) { grpApuracaoIcms->setPeriodo(TGeracaoSped::LeData(texto)); });
    QGroupBox *gerar = MontaGerar();
    QGroupBox *erros = MontaErros();
    QGroupBox *contador = MontaContador();

    auto *opcoes = new QHBoxLayout;
    opcoes->setSpacing(6);
    for (QGroupBox *g : {periodo, perfil, remessa, atividade, inventario})
        opcoes->addWidget(g);

    auto *meio = new QHBoxLayout;
    meio->setSpacing(6);
    meio->addWidget(bloco1, 1);
    meio->addWidget(medicamentos, 1);
    meio->addWidget(grpApuracaoIcms, 1);

    auto *baixo = new QHBoxLayout;
    baixo->setSpacing(6);
    baixo->addWidget(MontaResultados(erros), 1);
    baixo->addWidget(contador);

    auto *pagina = new QVBoxLayout(TabSheet1);
    pagina->setContentsMargins(6, 6, 6, 6);
    pagina->setSpacing(6);
    pagina->addLayout(opcoes);
    pagina->addLayout(meio);
    pagina->addWidget(gerar);
    pagina->addLayout(baixo, 1);

    // The hidden page of the memo that the counters' reset empties.
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto *TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    txtMemo = new QPlainTextEdit(TabSheet2);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    auto *lMemo = new QVBoxLayout(TabSheet2);
    lMemo->addWidget(txtMemo);
    PageControl2->addTab(TabSheet2, QStringLiteral("Gerar Sped Fiscal"));
    PageControl2->hide();

    // The page scrolls when the screen is shorter than it (TabSheet1 in a scroll area).
}

QWidget *TT_Principal::MontaCabecalho()
{
    auto *topo = new QWidget(this);
    topo->setObjectName(QStringLiteral("pnlTopo"));
    auto *l = new QVBoxLayout(topo);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);

    auto *faixa = new QFrame(topo);
    faixa->setObjectName(QStringLiteral("pnlBanner"));
    faixa->setAutoFillBackground(true);
    QPalette p = faixa->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 255, 255));
    faixa->setPalette(p);
    auto *lf = new QHBoxLayout(faixa);
    lf->setContentsMargins(4, 5, 8, 5);
    auto *banner = new QLabel(faixa);
    lblBanner = banner;
    MostraBanner();
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setTextFormat(Qt::PlainText);
    auto *ano = new QLabel(faixa);
    ano->setObjectName(QStringLiteral("lblAno"));
    lblAno = ano;
    for (QLabel *t : {banner, ano}) {
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        t->setPalette(p);
    }
    lf->addWidget(banner);
    lf->addStretch();
    lf->addWidget(ano);
    l->addWidget(faixa);

    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Empresa"), topo);
    QFont fr = rotulo->font();
    fr.setBold(true);
    rotulo->setFont(fr);
    txtNomeEmpresa = new QLineEdit(topo);
    txtNomeEmpresa->setObjectName(QStringLiteral("txtNomeEmpresa"));
    txtNomeEmpresa->setReadOnly(true);
    txtNomeEmpresa->setFocusPolicy(Qt::NoFocus);
    rotulo->setBuddy(txtNomeEmpresa);
    bbtn_sair = new QPushButton(QStringLiteral("F1-&Fechar"), topo);
    bbtn_sair->setObjectName(QStringLiteral("bbtn_sair"));
    bbtn_sair->setToolTip(QStringLiteral("Fechar Sped"));
    bbtn_sair->setAutoDefault(false);
    bbtn_sair->setMinimumWidth(110);
    connect(bbtn_sair, &QPushButton::clicked, this, &QWidget::close);
    btnConfiguracoes = new QPushButton(QStringLiteral("Configurações…"), topo);
    btnConfiguracoes->setObjectName(QStringLiteral("btnConfiguracoes"));
    btnConfiguracoes->setToolTip(QStringLiteral("Usuário do Firebird, pastas e telefone do suporte"));
    btnConfiguracoes->setAutoDefault(false);
    connect(btnConfiguracoes, &QPushButton::clicked, this, &TT_Principal::AbreConfiguracoes);
    linha->addWidget(rotulo);
    linha->addWidget(txtNomeEmpresa, 1);
    linha->addSpacing(12);
    linha->addWidget(btnConfiguracoes);
    linha->addWidget(bbtn_sair);
    l->addLayout(linha);
    return topo;
}

QGroupBox *TT_Principal::MontaPeriodo()
{
    auto *g = new QGroupBox(QStringLiteral("Periodo a Gerar"), TabSheet1);
    g->setObjectName(QStringLiteral("grpPeriodo"));
    auto *l = new QGridLayout(g);
    MaskEdit1 = new QLineEdit(g);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit2 = new QLineEdit(g);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    const int largura = MaskEdit1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaxLength(10);
        e->setFixedWidth(largura);
        e->installEventFilter(this);
    }
    auto *r1 = new QLabel(QStringLiteral("Data Inicial"), g);
    r1->setBuddy(MaskEdit1);
    auto *r2 = new QLabel(QStringLiteral("Data Final"), g);
    r2->setBuddy(MaskEdit2);
    l->addWidget(r1, 0, 0);
    l->addWidget(MaskEdit1, 0, 1);
    l->addWidget(r2, 1, 0);
    l->addWidget(MaskEdit2, 1, 1);
    l->setColumnMinimumWidth(0, 0);
    l->setColumnStretch(2, 1);
    l->setHorizontalSpacing(12);
    l->setRowStretch(2, 1);
    return g;
}

QGroupBox *TT_Principal::MontaOpcao(const QString &titulo, QRadioButton *&a, const QString &nomeA,
                                    const QString &textoA, QRadioButton *&b, const QString &nomeB,
                                    const QString &textoB)
{
    auto *g = new QGroupBox(titulo, TabSheet1);
    g->setObjectName(QStringLiteral("grp") + nomeA);
    auto *l = new QVBoxLayout(g);
    a = new QRadioButton(textoA, g);
    a->setObjectName(nomeA);
    b = new QRadioButton(textoB, g);
    b->setObjectName(nomeB);
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch();
    return g;
}

QGroupBox *TT_Principal::MontaPerfil()
{
    auto *g = new QGroupBox(QStringLiteral("Perfil do Arquivo Fiscal"), TabSheet1);
    g->setObjectName(QStringLiteral("grpPerfil"));
    auto *l = new QVBoxLayout(g);
    btnPerfilA = new QRadioButton(QStringLiteral("Perfil A"), g);
    btnPerfilA->setObjectName(QStringLiteral("btnPerfilA"));
    btnPerfilB = new QRadioButton(QStringLiteral("Perfil B"), g);
    btnPerfilB->setObjectName(QStringLiteral("btnPerfilB"));
    btnPerfilC = new QRadioButton(QStringLiteral("Perfil C"), g);
    btnPerfilC->setObjectName(QStringLiteral("btnPerfilC"));
    btnPerfilC->setEnabled(false);
    btnPerfilA->setChecked(true);
    for (QRadioButton *r : {btnPerfilA, btnPerfilB}) {
        r->installEventFilter(this);
    }
    l->addWidget(btnPerfilA);
    l->addWidget(btnPerfilB);
    l->addWidget(btnPerfilC);
    l->addStretch();
    return g;
}

QGroupBox *TT_Principal::MontaBloco1()
{
    auto *g = new QGroupBox(QStringLiteral("Obrigatoriedade de registros do BLOCO 1"), TabSheet1);
    g->setObjectName(QStringLiteral("grpBloco1"));
    auto *l = new QGridLayout(g);
    struct Caixa
    {
        QCheckBox *&cb;
        const char16_t *nome;
        const char16_t *dica;
    };
    const Caixa caixas[] = {
        {Cb1100, u"1100", u"Reg. 1100 Exprotação"},
        {Cb1200, u"1200", u"Reg. 1200Créditos ICMS"},
        {Cb1300, u"1300", u"Reg. 1300 Mov. diaria de comb."},
        {Cb1400, u"1400", u"Reg. 1400 Valores Agregados"},
        {Cb1500, u"1500", u"Reg. 1500 Energia elétrica inter estadual"},
        {Cb1600, u"1600", u"Reg. 1600 Total das operações com cartão de CRÉDITO / DÉBITO"},
        {Cb1700, u"1700", u"Reg. 1700 Documentos fiscais utilizados"},
        {Cb1800, u"1800", u"Reg. 1800 Demonstrativo de crédito do icms sbre transporte aéreo"},
    };
    int i = 0;
    for (const Caixa &c : caixas) {
        const QString reg = QString::fromUtf16(c.nome);
        c.cb = new QCheckBox(QStringLiteral("Reg. ") + reg, g);
        c.cb->setObjectName(QStringLiteral("Cb") + reg);
        c.cb->setToolTip(QString::fromUtf16(c.dica));
        c.cb->setEnabled(false);
        c.cb->setChecked(false);
        l->addWidget(c.cb, i / 4, i % 4);
        ++i;
    }
    Cb1600->setEnabled(true);
    Cb1600->setChecked(true);
    return g;
}

QGroupBox *TT_Principal::MontaMedicamentos()
{
    auto *g = new QGroupBox(QStringLiteral("Operações com Medicamentos"), TabSheet1);
    g->setObjectName(QStringLiteral("grpMedicamentos"));
    auto *l = new QVBoxLayout(g);
    auto *l1 = new QLabel(QStringLiteral("Empresas de Segmento Farmacêutico (distribuidoras, indústrias, "), g);
    l1->setObjectName(QStringLiteral("lblMedicamentos1"));
    auto *l2 = new QLabel(QStringLiteral("revendedoras e importadoras exceto varejista)"), g);
    l2->setObjectName(QStringLiteral("lblMedicamentos2"));
    l->addWidget(l1);
    l->addWidget(l2);
    auto *radios = new QHBoxLayout;
    RadioButton5 = new QRadioButton(QStringLiteral("Considerar Registro"), g);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    RadioButton6 = new QRadioButton(QStringLiteral("Não Incluir"), g);
    RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
    RadioButton6->setChecked(true);
    radios->addWidget(RadioButton5);
    radios->addSpacing(24);
    radios->addWidget(RadioButton6);
    radios->addStretch();
    l->addLayout(radios);
    return g;
}

QGroupBox *TT_Principal::MontaGerar()
{
    auto *g = new QGroupBox(QStringLiteral("Gerar SPED"), TabSheet1);
    g->setObjectName(QStringLiteral("grpGerar"));
    auto *l = new QVBoxLayout(g);
    btnGerarSped = new QPushButton(kBotaoInicial, g);
    btnGerarSped->setObjectName(QStringLiteral("btnGerarSped"));
    btnGerarSped->setAutoDefault(false);
    btnGerarSped->setMinimumHeight(34);
    QFont fb = btnGerarSped->font();
    fb.setBold(true);
    btnGerarSped->setFont(fb);
    connect(btnGerarSped, &QPushButton::clicked, this, &TT_Principal::btnGerarSpedClick);
    // Cancelling goes the way a signal or closing the window does: nothing
    // is written and the earlier files stay.
    btnCancelar = new QPushButton(QStringLiteral("Cancelar a geração"), g);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->setEnabled(false);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        btnCancelar->setEnabled(false);
        Cancela();
    });
    btnLivros = new QPushButton(QStringLiteral("Livros fiscais (PDF)…"), g);
    btnLivros->setObjectName(QStringLiteral("btnLivros"));
    btnLivros->setAutoDefault(false);
    btnLivros->setToolTip(QStringLiteral("Registros de Saídas, de Entradas, de Apuração do ICMS e de Inventário, em PDF, "
                                         "de um arquivo da EFD ICMS/IPI"));
    connect(btnLivros, &QPushButton::clicked, this, &TT_Principal::LivrosFiscaisClick);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnGerarSped, 1);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnLivros);
    l->addLayout(botoes);

    auto *progresso = new QHBoxLayout;
    Lbtxt = new QLabel(QStringLiteral("Processando Registro:"), g);
    Lbtxt->setObjectName(QStringLiteral("Lbtxt"));
    LbReg = new QLabel(g);
    LbReg->setObjectName(QStringLiteral("LbReg"));
    QFont fr = LbReg->font();
    fr.setBold(true);
    LbReg->setFont(fr);
    LbReg->setMinimumWidth(60);
    // The register being read or written means nothing to the accountant: the
    // progress panel names the stage instead.
    Lbtxt->hide();
    LbReg->hide();
    progresso->addWidget(Lbtxt);
    progresso->addWidget(LbReg);
    progresso->addStretch();
    if (grpApuracaoIcms)
        progresso->addWidget(grpApuracaoIcms->Resultado());
    l->addLayout(progresso);
    pnlAndamento = new TPainelAndamento(g);
    l->addWidget(pnlAndamento);
    return g;
}

QWidget *TT_Principal::MontaResultados(QGroupBox *erros)
{
    tabResultado = new QTabWidget(TabSheet1);
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tabErros"));
    auto *l = new QHBoxLayout(pagina);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(6);
    l->addWidget(erros, 1);
    lstValidacao = new TListaValidacao(pagina);
    l->addWidget(lstValidacao, 1);
    tabResultado->addTab(pagina, QStringLiteral("Erros e Validação"));
    grpResumo = new TPainelResumo;
    tabResultado->addTab(grpResumo, QStringLiteral("Resumo da Geração"));
    return tabResultado;
}

QGroupBox *TT_Principal::MontaErros()
{
    auto *g = new QGroupBox(QStringLiteral(" Lista de Erros "), TabSheet1);
    g->setObjectName(QStringLiteral("grpErros"));
    auto *l = new QVBoxLayout(g);
    tvwListaErro = new QTreeWidget(g);
    tvwListaErro->setObjectName(QStringLiteral("tvwListaErro"));
    tvwListaErro->setColumnCount(1);
    tvwListaErro->setHeaderHidden(true);
    tvwListaErro->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvwListaErro->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwListaErro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwListaErro->setAllColumnsShowFocus(true);
    tvwListaErro->setMinimumSize(400, 300);
    l->addWidget(tvwListaErro);
    mLog = new QPlainTextEdit(g);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setMaximumBlockCount(kLinhasLog);
    mLog->hide();
    l->addWidget(mLog);
    return g;
}

QGroupBox *TT_Principal::MontaContador()
{
    auto *g = new QGroupBox(QStringLiteral("Dados do Contabilista"), TabSheet1);
    g->setObjectName(QStringLiteral("grpContador"));
    auto *l = new QFormLayout(g);
    l->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    lblAvisoContador = new QLabel(g);
    lblAvisoContador->setObjectName(QStringLiteral("lblAvisoContador"));
    QPalette pa = lblAvisoContador->palette();
    pa.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblAvisoContador->setPalette(pa);
    for (const CampoContador &c : kCamposContador) {
        const QString coluna = QString::fromUtf16(c.coluna);
        auto *e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("edt") + coluna);
        e->setMaxLength(c.tamanho); // until the ERP's own column lengths are read
        e->setMinimumWidth(280);
        // A text longer than the column is refused here, never by the run.
        const QString rotulo = QString::fromUtf16(c.rotulo);
        connect(e, &QLineEdit::inputRejected, this, [this, e, rotulo] {
            lblAvisoContador->setText(QStringLiteral("%1: no máximo %2 caracteres").arg(rotulo).arg(e->maxLength()));
        });
        connect(e, &QLineEdit::textEdited, lblAvisoContador, [this] { lblAvisoContador->clear(); });
        if (c.maiusculas) {
            connect(e, &QLineEdit::textEdited, e, [e](const QString &texto) {
                const QString maiusculo = texto.toUpper();
                if (maiusculo == texto)
                    return;
                const int pos = e->cursorPosition();
                e->setText(maiusculo);
                e->setCursorPosition(qMin(pos, int(maiusculo.size())));
            });
        }
        dtsParam2->addMapping(e, ColunaParam2(coluna));
        l->addRow(QString::fromUtf16(c.rotulo), e);
    }

    auto *lista = new TListaFechavel(g);
    ComboBox1 = lista;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("Cuiabá/MT"), QStringLiteral("  5103403  Cuiabá  "),
                         QStringLiteral("  5108402  Várzea Grande ")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(280);
    lista->aoFechar = [this] { ComboBox1CloseUp(); };

    // "Lista de Códigos : " and the current code, drawn over the list's text.
    pnlCodigoMunicipio = new QWidget(ComboBox1);
    pnlCodigoMunicipio->setObjectName(QStringLiteral("pnlCodigoMunicipio"));
    pnlCodigoMunicipio->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlCodigoMunicipio->setAutoFillBackground(true);
    pnlCodigoMunicipio->setBackgroundRole(QPalette::Button);
    auto *lc = new QHBoxLayout(pnlCodigoMunicipio);
    lc->setContentsMargins(2, 0, 2, 0);
    lc->setSpacing(0);
    auto *rotulo = new QLabel(QStringLiteral("Lista de Códigos : "), pnlCodigoMunicipio);
    rotulo->setObjectName(QStringLiteral("lblListaCodigos"));
    lblCOD_MUNICIPIO = new QLabel(pnlCodigoMunicipio);
    lblCOD_MUNICIPIO->setObjectName(QStringLiteral("lblCOD_MUNICIPIO"));
    QFont fc = lblCOD_MUNICIPIO->font();
    fc.setBold(true);
    lblCOD_MUNICIPIO->setFont(fc);
    lc->addWidget(rotulo);
    lc->addWidget(lblCOD_MUNICIPIO);
    lc->addStretch();
    ComboBox1->installEventFilter(this);
    l->addRow(QStringLiteral("Código de Município (IBGE)"), ComboBox1);
    l->addRow(QString(), lblAvisoContador);
    return g;
}

void TT_Principal::PosicionaCodigoMunicipio()
{
    QStyleOptionComboBox opt;
    opt.initFrom(ComboBox1);
    opt.editable = false;
    opt.frame = true;
    QRect r = ComboBox1->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, ComboBox1);
    if (!r.isValid())
        r = ComboBox1->rect().adjusted(3, 3, -24, -3);
    pnlCodigoMunicipio->setGeometry(r);
    pnlCodigoMunicipio->raise();
}

int TT_Principal::ColunaParam2(const QString &coluna) const
{
    return int(ColunasParam2().indexOf(coluna));
}
