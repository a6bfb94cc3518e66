#include "TT_Principal.h"

#include "ErroSped.h"
#include "Interface.h"
#include "ParametrosErp.h"
#include "RetornoJanela.h"
#include "TConfiguracao.h"
#include "TT_Data.h"
#include "TdtmLUMA.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kBotaoInicial = QStringLiteral("clicar aqui para gerar o Sped Fiscal");
const QString kBotaoDepois = QStringLiteral("clicar aqui para iniciar o Sped");
const QDate kDataMinima(2009, 1, 1);

// The columns of qryParam2, in the order of its statement.
const QStringList &ColunasParam2()
{
    static const QStringList c{
        QStringLiteral("NOME_CONTADOR"),   QStringLiteral("CPF_CONTADOR"),  QStringLiteral("CRC_CONTADOR"),
        QStringLiteral("CNPJ_CONTADOR"),   QStringLiteral("CEP_CONTADOR"),  QStringLiteral("END_CONTADOR"),
        QStringLiteral("BAIRRO_CONTADOR"), QStringLiteral("FONE_CONTADOR"), QStringLiteral("FAX_CONTADOR"),
        QStringLiteral("COD_MUNICIPIO"),   QStringLiteral("EMAIL_CONTADOR"),
        QStringLiteral("COD_SUBSTITUTO_TRIBUTARIO"),
    };
    return c;
}

const QStringList &ColunasParam1()
{
    static const QStringList c{
        QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CGC"),    QStringLiteral("UF"),
        QStringLiteral("INSCRICAO"),    QStringLiteral("FONE"),   QStringLiteral("FAX"),
        QStringLiteral("FANTASIA"),     QStringLiteral("CEP"),    QStringLiteral("ENDERECO"),
        QStringLiteral("NUMERO"),       QStringLiteral("BAIRRO"), QStringLiteral("E_MAIL"),
    };
    return c;
}

// The accountant's fields: label, column, upper case, longest text.
struct CampoContador
{
    const char16_t *rotulo;
    const char16_t *coluna;
    bool maiusculas;
    int tamanho;
};

const CampoContador kCamposContador[] = {
    {u"Nome", u"NOME_CONTADOR", true, 60},
    {u"CPF", u"CPF_CONTADOR", false, 14},
    {u"CRC", u"CRC_CONTADOR", false, 20},
    {u"CNPJ Escritório", u"CNPJ_CONTADOR", false, 18},
    {u"Endereço", u"END_CONTADOR", true, 100},
    {u"Bairro", u"BAIRRO_CONTADOR", true, 60},
    {u"CEP", u"CEP_CONTADOR", false, 10},
    {u"Telefone", u"FONE_CONTADOR", false, 20},
    {u"Fax", u"FAX_CONTADOR", false, 20},
    {u"E-Mail Contador", u"EMAIL_CONTADOR", false, 100},
};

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

QString SoDigitos(const QString &texto)
{
    QString r;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QDate FimDoMes(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace

TT_Principal::TT_Principal(QWidget *parent)
    : QWidget(parent), m_dtmLUMA(std::make_unique<TdtmLUMA>())
{
    setObjectName(QStringLiteral("T_Principal"));
    setWindowTitle(QStringLiteral("LUMA Informática"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_retorno = new RetornoJanela(this);
    m_retorno->Liga(this);

    qryParam1 = new QStandardItemModel(0, int(ColunasParam1().size()), this);
    qryParam1->setObjectName(QStringLiteral("qryParam1"));
    qryParam1->setHorizontalHeaderLabels(ColunasParam1());
    qryParam2 = new QStandardItemModel(0, int(ColunasParam2().size()), this);
    qryParam2->setObjectName(QStringLiteral("qryParam2"));
    qryParam2->setHorizontalHeaderLabels(ColunasParam2());
    dtsParam2 = new QDataWidgetMapper(this);
    dtsParam2->setObjectName(QStringLiteral("dtsParam2"));
    dtsParam2->setModel(qryParam2);
    dtsParam2->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);

    MontaTela();

    // F1 closes from any control of the window.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("atalhoF1"));
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &QWidget::close);
}

TT_Principal::~TT_Principal()
{
    if (m_thread) {
        // Only reached when the program is told to end while a run goes on:
        // no more boxes, stop the run, and drop any box it may already have
        // asked for (that releases the worker) until it is gone.
        m_retorno->Silencia();
        Cancela();
        while (!m_thread->wait(20))
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        delete m_thread;
        m_thread = nullptr;
    }
}

// ---------------------------------------------------------------- settings

void TT_Principal::setPastaBase(const QString &pasta)
{
    m_pastaBase = pasta;
}

void TT_Principal::setPastaSaida(const QString &pasta)
{
    m_pastaSaida = pasta;
}

void TT_Principal::setTelefoneSuporte(const QString &telefone)
{
    m_telefone = telefone;
    m_telefoneDefinido = true;
}

void TT_Principal::setCredenciais(const QString &usuario, const QString &senha)
{
    m_usuario = usuario;
    m_senha = senha;
}

void TT_Principal::setDataHoje(const QDate &hoje)
{
    m_hoje = hoje;
}

QString TT_Principal::PastaBase() const
{
    return m_pastaBase.isEmpty() ? TConfiguracao().PastaBase() : m_pastaBase;
}

QString TT_Principal::PastaSaida() const
{
    return m_pastaSaida.isEmpty() ? TConfiguracao().PastaSaida() : m_pastaSaida;
}

QString TT_Principal::TelefoneSuporte() const
{
    return m_telefoneDefinido ? m_telefone : TConfiguracao().TelefoneSuporte();
}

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
    PageControl1->addTab(TabSheet1, QStringLiteral("Identificação"));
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
    QGroupBox *bloco1 = MontaBloco1();
    QGroupBox *medicamentos = MontaMedicamentos();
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

    auto *baixo = new QHBoxLayout;
    baixo->setSpacing(6);
    baixo->addWidget(erros, 1);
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

    principal->setSizeConstraint(QLayout::SetFixedSize);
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
    auto *banner = new QLabel(QStringLiteral(" Gerador de Sped Fiscal - Sistema  LUMA  ver. 018    "
                                             "Arquivo será gerado em  C:\\LUMABASE\\SPED\\SPED.TXT"),
                              faixa);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setTextFormat(Qt::PlainText);
    auto *ano = new QLabel(QStringLiteral("Ano: 2024"), faixa);
    ano->setObjectName(QStringLiteral("lblAno"));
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
    linha->addWidget(rotulo);
    linha->addWidget(txtNomeEmpresa, 1);
    linha->addSpacing(12);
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
    auto *g = new QGroupBox(QStringLiteral("Obrigatoriedade de resgistros do BLOCO 1"), TabSheet1);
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
    l->addWidget(btnGerarSped);

    auto *progresso = new QHBoxLayout;
    Lbtxt = new QLabel(QStringLiteral("Processando Registro:"), g);
    Lbtxt->setObjectName(QStringLiteral("Lbtxt"));
    LbReg = new QLabel(g);
    LbReg->setObjectName(QStringLiteral("LbReg"));
    QFont fr = LbReg->font();
    fr.setBold(true);
    LbReg->setFont(fr);
    LbReg->setMinimumWidth(60);
    progresso->addWidget(Lbtxt);
    progresso->addWidget(LbReg);
    progresso->addStretch();
    l->addLayout(progresso);
    return g;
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
    tvwListaErro->setMinimumSize(440, 300);
    l->addWidget(tvwListaErro);
    mLog = new QPlainTextEdit(g);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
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
    for (const CampoContador &c : kCamposContador) {
        const QString coluna = QString::fromUtf16(c.coluna);
        auto *e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("edt") + coluna);
        e->setMaxLength(c.tamanho);
        e->setMinimumWidth(280);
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

// ---------------------------------------------------------------- events

void TT_Principal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mostrou)
        return;
    m_mostrou = true;
    if (QScreen *tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    // The company dialog runs once the window is on the screen.
    QTimer::singleShot(0, this, &TT_Principal::Inicia);
}

void TT_Principal::closeEvent(QCloseEvent *event)
{
    // Without a company (or once confirmed) the window closes at once.
    if (m_fechando || !m_iniciada) {
        event->accept();
        return;
    }
    if (m_fecharAoTerminar) { // already waiting for the run to stop
        event->ignore();
        return;
    }
    if (CaixaMensagem(this, QMessageBox::Question, QStringLiteral("Confirma Saída do Sistema ?"),
                      QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (m_thread) {
        // Stop the run; the window closes when the worker is done.
        m_fecharAoTerminar = true;
        m_retorno->Silencia();
        Cancela();
        setEnabled(false);
        event->ignore();
        return;
    }
    m_fechando = true;
    event->accept();
}

bool TT_Principal::eventFilter(QObject *objeto, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (objeto != MaskEdit1 && objeto != MaskEdit2)
            break;
        // Only a move between the window's own controls counts; a message box
        // or a list popping up takes the focus away without leaving the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        if (m_ignorarFoco > 0 || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            break;
        if (event->type() == QEvent::FocusIn) {
            if (objeto == MaskEdit2)
                MaskEdit2Enter();
        } else if (objeto == MaskEdit1) {
            // The date is judged as it was left; the box and any move of the
            // focus wait until the focus change under way is over.
            const bool valida = DataInicialValida();
            QPointer<QWidget> destino = QApplication::focusWidget();
            QTimer::singleShot(0, this, [this, valida, destino] {
                if (!valida)
                    RecusaData(MaskEdit1);
                else if (QApplication::focusWidget() == destino && destino != MaskEdit2)
                    MaskEdit2->setFocus(Qt::OtherFocusReason);
            });
        } else {
            const bool valida = DataFinalValida();
            AplicaRegraFevereiro();
            if (!valida)
                QTimer::singleShot(0, this, [this] { RecusaData(MaskEdit2); });
        }
        break;
    }
    case QEvent::KeyRelease:
        if (objeto == btnPerfilA || objeto == btnPerfilB) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
                RadioButton1->setFocus(Qt::TabFocusReason);
        }
        break;
    case QEvent::Resize:
    case QEvent::Show:
        if (objeto == ComboBox1)
            PosicionaCodigoMunicipio();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, event);
}

void TT_Principal::FocaSemEventos(QWidget *w)
{
    ++m_ignorarFoco;
    w->setFocus(Qt::OtherFocusReason);
    --m_ignorarFoco;
}

// ---------------------------------------------------------------- start-up

void TT_Principal::Inicia()
{
    bAcessoOk = false;
    {
        const QString usuario = m_usuario.isEmpty() ? TConfiguracao().Usuario() : m_usuario;
        TT_Data dlg(*m_dtmLUMA, PastaBase(), usuario, m_senha, this);
        dlg.exec();
        bAcessoOk = dlg.bAcessoOk && dlg.result() == QDialog::Accepted;
        if (bAcessoOk) {
            m_erp = dlg.ParametrosConexao();
            m_pastaBase = dlg.PastaBase();
        }
    }
    if (!bAcessoOk) {
        close();
        return;
    }

    LbReg->clear();
    TemEcf = false;
    PageControl1->setCurrentIndex(0);
    AbreParametros();
    ZeraContadores();
    MostraEmpresa();

    MaskEdit1->clear();
    FocaSemEventos(MaskEdit1);
    PropoePeriodo();

    m_iniciada = true;
    emit iniciada();
}

void TT_Principal::PropoePeriodo()
{
    const QDate hoje = m_hoje.isValid() ? m_hoje : QDate::currentDate();
    const QDate m = hoje.addMonths(-1);
    MaskEdit1->setText(QStringLiteral("01/") + m.toString(QStringLiteral("MM/yyyy")));
    MaskEdit2->setText(FimDoMes(m).toString(QStringLiteral("dd/MM/yyyy")));
}

void TT_Principal::AbreParametros()
{
    try {
        if (!m_dtmLUMA->EmpresaConectada())
            m_dtmLUMA->ConectaEmpresa(m_erp);
    } catch (const ESpedErro &e) {
        CaixaMensagem(this, QMessageBox::Critical, e.mensagem());
    }

    auto le = [this](const QString &sql, QStandardItemModel *modelo, const QStringList &colunas,
                     QHash<QString, QVariant> *lido) {
        modelo->removeRows(0, modelo->rowCount());
        if (lido)
            lido->clear();
        if (!m_dtmLUMA->EmpresaConectada())
            return;
        QSqlQuery q(m_dtmLUMA->ConnLUMA());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            CaixaMensagem(this, QMessageBox::Critical, q.lastError().text());
            return;
        }
        if (q.next()) {
            const QSqlRecord rec = q.record();
            QList<QStandardItem *> linha;
            for (const QString &coluna : colunas) {
                const int i = rec.indexOf(coluna);
                const QVariant v = i < 0 ? QVariant() : q.value(i);
                auto *item = new QStandardItem;
                item->setData(v.isNull() ? QString() : v.toString(), Qt::EditRole);
                linha << item;
                if (lido)
                    lido->insert(coluna, v);
            }
            modelo->appendRow(linha);
        }
        q.finish();
    };
    le(ParametrosErp::SqlParam1(), qryParam1, ColunasParam1(), nullptr);
    le(ParametrosErp::SqlParam2(), qryParam2, ColunasParam2(), &m_param2Lido);

    if (qryParam2->rowCount() > 0) {
        dtsParam2->toFirst();
    } else {
        // No accountant row: the fields stay empty.
        for (const CampoContador &c : kCamposContador)
            if (auto *e = findChild<QLineEdit *>(QStringLiteral("edt") + QString::fromUtf16(c.coluna)))
                e->clear();
    }
    MostraCodigoMunicipio();
}

void TT_Principal::MostraCodigoMunicipio()
{
    const int c = ColunaParam2(QStringLiteral("COD_MUNICIPIO"));
    lblCOD_MUNICIPIO->setText(qryParam2->rowCount() > 0 ? qryParam2->index(0, c).data().toString() : QString());
}

void TT_Principal::MostraEmpresa()
{
    QString razao;
    QString cgc;
    if (qryParam1->rowCount() > 0) {
        razao = qryParam1->index(0, int(ColunasParam1().indexOf(QStringLiteral("RAZAO_SOCIAL")))).data().toString();
        cgc = qryParam1->index(0, int(ColunasParam1().indexOf(QStringLiteral("CGC")))).data().toString();
    }
    txtNomeEmpresa->setText(QStringLiteral(" ") + razao.trimmed() + QStringLiteral(" - ") + cgc);
}

void TT_Principal::ZeraContadores()
{
    // The line counters belong to the run; the memo is the window's part.
    txtMemo->clear();
}

// ---------------------------------------------------------------- period

bool TT_Principal::DataInicialValida() const
{
    const QDate d = TGeracaoSped::LeData(MaskEdit1->text());
    return d.isValid() && d > kDataMinima;
}

bool TT_Principal::DataFinalValida() const
{
    const QDate d = TGeracaoSped::LeData(MaskEdit2->text());
    return d.isValid() && d >= kDataMinima;
}

void TT_Principal::AplicaRegraFevereiro()
{
    // A February period takes the inventory in; no other month takes it out.
    const QDate d = TGeracaoSped::LeData(MaskEdit2->text());
    if (d.isValid() && d.toString(QStringLiteral("MM")) == u"02")
        btnConsiderarInventario->setChecked(true);
}

void TT_Principal::RecusaData(QLineEdit *campo)
{
    CaixaMensagem(this, QMessageBox::Warning, QStringLiteral("DATA INVALIDA"));
    FocaSemEventos(campo);
}

void TT_Principal::MaskEdit1Exit()
{
    if (!DataInicialValida())
        RecusaData(MaskEdit1);
    else if (!MaskEdit2->hasFocus())
        MaskEdit2->setFocus(Qt::OtherFocusReason);
}

void TT_Principal::MaskEdit2Enter()
{
    const QDate d = TGeracaoSped::LeData(MaskEdit1->text());
    if (d.isValid())
        MaskEdit2->setText(FimDoMes(d).toString(QStringLiteral("dd/MM/yyyy")));
}

void TT_Principal::MaskEdit2Exit()
{
    const bool valida = DataFinalValida();
    if (!valida)
        RecusaData(MaskEdit2);
    AplicaRegraFevereiro();
}

// ---------------------------------------------------------------- municipality

void TT_Principal::ComboBox1CloseUp()
{
    const QString codigo = SoDigitos(ComboBox1->currentText().mid(2, 7));
    if (codigo.size() != 7)
        return;
    if (!m_dtmLUMA->EmpresaConectada())
        return;
    QSqlQuery q(m_dtmLUMA->ConnLUMA());
    q.prepare(QStringLiteral("UPDATE PARAMETRO2 SET COD_MUNICIPIO = :COD_MUNICIPIO WHERE CODIGO = 1"));
    q.bindValue(QStringLiteral(":COD_MUNICIPIO"), codigo.toInt());
    if (!q.exec()) {
        CaixaMensagem(this, QMessageBox::Critical, q.lastError().text());
        return;
    }
    q.finish();

    // Show the code as stored; the other fields keep what the user typed.
    QSqlQuery l(m_dtmLUMA->ConnLUMA());
    l.setForwardOnly(true);
    if (l.exec(QStringLiteral("SELECT COD_MUNICIPIO FROM PARAMETRO2 WHERE CODIGO = 1")) && l.next()
        && qryParam2->rowCount() > 0) {
        const QVariant v = l.value(0);
        qryParam2->setData(qryParam2->index(0, ColunaParam2(QStringLiteral("COD_MUNICIPIO"))),
                           v.isNull() ? QString() : v.toString());
        m_param2Lido.insert(QStringLiteral("COD_MUNICIPIO"), v);
    }
    l.finish();
    MostraCodigoMunicipio();
}

// ---------------------------------------------------------------- the run

QList<QPair<QString, QVariant>> TT_Principal::DadosContadorEditados()
{
    dtsParam2->submit();
    QList<QPair<QString, QVariant>> r;
    if (qryParam2->rowCount() == 0)
        return r;
    for (const QString &coluna : ParametrosErp::ColunasContador()) {
        const int c = ColunaParam2(coluna);
        if (c < 0)
            continue;
        const QString atual = qryParam2->index(0, c).data(Qt::EditRole).toString();
        if (atual != m_param2Lido.value(coluna).toString())
            r.append({coluna, atual});
    }
    return r;
}

TOpcoesGeracao TT_Principal::Opcoes()
{
    TOpcoesGeracao o;
    o.DataInicial = MaskEdit1->text();
    o.DataFinal = MaskEdit2->text();
    o.Perfil = btnPerfilB->isChecked() ? u'B' : u'A';
    o.Substituto = RadioButton2->isChecked();
    o.Industrial = btnAtividadeIndustrial->isChecked();
    o.Inventario = btnConsiderarInventario->isChecked();
    o.Medicamentos = RadioButton5->isChecked();
    o.Cb1100 = Cb1100->isChecked();
    o.Cb1200 = Cb1200->isChecked();
    o.Cb1300 = Cb1300->isChecked();
    o.Cb1400 = Cb1400->isChecked();
    o.Cb1500 = Cb1500->isChecked();
    o.Cb1600 = Cb1600->isChecked();
    o.Cb1700 = Cb1700->isChecked();
    o.Cb1800 = Cb1800->isChecked();
    o.PastaSaida = PastaSaida();
    o.PastaBase = PastaBase();
    o.TelefoneSuporte = TelefoneSuporte();
    o.Erp = m_erp;
    o.DadosContador = DadosContadorEditados();
    return o;
}

void TT_Principal::btnGerarSpedClick()
{
    if (m_thread || !m_iniciada)
        return;
    m_captionOcioso = btnGerarSped->text();
    btnGerarSped->setEnabled(false);

    mLog->clear();
    tvwListaErro->clear();
    ZeraContadores();
    PageControl1->setCurrentIndex(0);
    TabSheet1->setEnabled(true);

    const TOpcoesGeracao opcoes = Opcoes();
    {
        QMutexLocker trava(&m_mutexGeracao);
        m_cancelarPedido = false;
        m_geracao = nullptr;
    }
    m_resultado = TResultadoGeracao();
    m_retorno->Silencia(false);

    // The run, its connections and its staging database all live in the worker.
    m_thread = QThread::create([this, opcoes] {
        TResultadoGeracao r;
        try {
            TGeracaoSped geracao(opcoes, *m_retorno);
            struct Registro
            {
                TT_Principal *j;
                ~Registro()
                {
                    QMutexLocker trava(&j->m_mutexGeracao);
                    j->m_geracao = nullptr;
                }
            } registro{this};
            {
                QMutexLocker trava(&m_mutexGeracao);
                m_geracao = &geracao;
                if (m_cancelarPedido)
                    geracao.Cancelar();
            }
            r = geracao.Executa();
        } catch (const ESpedErro &e) {
            r.situacao = TResultadoGeracao::Situacao::Falha;
            r.mensagem = e.mensagem();
        } catch (const std::exception &e) {
            r.situacao = TResultadoGeracao::Situacao::Falha;
            r.mensagem = QString::fromLocal8Bit(e.what());
        }
        QMutexLocker trava(&m_mutexGeracao);
        m_resultado = r;
    });
    m_thread->setObjectName(QStringLiteral("GeracaoSped"));
    connect(m_thread, &QThread::finished, this, &TT_Principal::FimExecucao, Qt::QueuedConnection);
    m_thread->start();
}

void TT_Principal::Cancela()
{
    QMutexLocker trava(&m_mutexGeracao);
    m_cancelarPedido = true;
    if (m_geracao)
        m_geracao->Cancelar();
}

void TT_Principal::FimExecucao()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;

    if (m_fecharAoTerminar) {
        m_fechando = true;
        close();
        return;
    }

    // A refused period leaves the button as it was before the click.
    const bool recusado = m_resultado.situacao == TResultadoGeracao::Situacao::PeriodoRecusado;
    EstadoBotao(recusado ? m_captionOcioso : kBotaoDepois, true);
    AbreParametros();
    ZeraContadores();
    MostraEmpresa();
    emit execucaoTerminada();
}

// ---------------------------------------------------------------- displays

void TT_Principal::AdicionarLinhaLog(const QString &AMensagem)
{
    mLog->appendPlainText(AMensagem);
}

void TT_Principal::AdicionarErro(const QString &aMensagem, const QString &aDica)
{
    auto *no = new QTreeWidgetItem(tvwListaErro, {aMensagem});
    no->setToolTip(0, aMensagem);
    if (!aDica.trimmed().isEmpty()) {
        auto *filho = new QTreeWidgetItem(no, {aDica});
        filho->setToolTip(0, aDica);
    }
    no->setExpanded(false);
}

void TT_Principal::MostraProgresso(const QString &aTexto, const QString &aReg)
{
    Reg = aReg;
    Lbtxt->setText(aTexto);
    LbReg->setText(aReg);
}

void TT_Principal::MostraMensagem(int aTipo, const QString &aTexto)
{
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (IRetornoGeracao::TipoCaixa(aTipo)) {
    case IRetornoGeracao::TipoCaixa::Informacao:
        icone = QMessageBox::Information;
        break;
    case IRetornoGeracao::TipoCaixa::Aviso:
        icone = QMessageBox::Warning;
        break;
    case IRetornoGeracao::TipoCaixa::Erro:
        icone = QMessageBox::Critical;
        break;
    }
    CaixaMensagem(this, icone, aTexto);
}

void TT_Principal::EstadoBotao(const QString &aCaption, bool aHabilitado)
{
    btnGerarSped->setText(aCaption);
    btnGerarSped->setEnabled(aHabilitado);
}
