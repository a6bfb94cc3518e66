// The main window's layout: the header; the column of the period, the
// options, the ICMS assessment and the accountant's data; beside it the run,
// its outcome and the lists; the menu, the status bar, the shortcuts, and
// the geometry remembered for the user.
#include "app/TT_Principal.h"

#include "app/TListaValidacao.h"
#include "app/TPainelApuracaoIcms.h"
#include "app/TPainelResumo.h"
#include "app/janela/TListaErros.h"
#include "app/janela/TPreferenciasJanela.h"
#include "app/janela/TVistaCabecalho.h"
#include "app/janela/TVistaContador.h"
#include "app/janela/TVistaDesfecho.h"
#include "app/janela/TVistaExecucao.h"
#include "app/janela/TVistaOpcoes.h"
#include "app/janela/TVistaPeriodo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

void TT_Principal::MontaTela()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlCentral"));
    auto *l = new QVBoxLayout(central);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(4);
    m_cabecalho = new TVistaCabecalho(central);
    l->addWidget(m_cabecalho);

    m_divisorPrincipal = new QSplitter(Qt::Horizontal, central);
    m_divisorPrincipal->setObjectName(QStringLiteral("divPrincipal"));
    m_divisorPrincipal->setChildrenCollapsible(false);
    m_divisorPrincipal->addWidget(MontaColuna());
    m_divisorPrincipal->addWidget(MontaResultados());
    m_divisorPrincipal->setStretchFactor(0, 0);
    m_divisorPrincipal->setStretchFactor(1, 1);
    l->addWidget(m_divisorPrincipal, 1);

    // The run's log (kept, not shown) and the memo that the counters' reset empties.
    mLog = new QPlainTextEdit(central);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setMaximumBlockCount(kLinhasLog);
    mLog->hide();
    txtMemo = new QPlainTextEdit(central);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    txtMemo->hide();
    setCentralWidget(central);

    connect(m_cabecalho->BotaoFechar(), &QPushButton::clicked, this, &QWidget::close);
    connect(m_cabecalho->BotaoConfiguracoes(), &QPushButton::clicked, this, &TT_Principal::AbreConfiguracoes);
    connect(m_execucao, &TVistaExecucao::gerar, this, &TT_Principal::Gera);
    connect(m_execucao, &TVistaExecucao::cancelar, this, &TT_Principal::Cancela);
    connect(m_execucao, &TVistaExecucao::livros, this, &TT_Principal::LivrosFiscais);
    connect(m_contador, &TVistaContador::municipioEscolhido, this, &TT_Principal::GravaMunicipio);
    connect(m_periodo, &TVistaPeriodo::fimDeixado, m_opcoes, &TVistaOpcoes::AplicaRegraDoInventario);
    // Another period is another file: the banner goes back to where it will be written.
    connect(m_periodo, &TVistaPeriodo::periodoMudou, this, [this] {
        m_arquivoGerado.clear();
        MostraBanner();
        MostraEstado();
        grpApuracaoIcms->setPeriodo(m_periodo->Inicio());
    });
    // Ctrl+F filters the list being worked in: the one with the keyboard, or
    // the last one that had it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *agora) {
        for (QWidget *w = agora; w; w = w->parentWidget())
            if (auto *lista = qobject_cast<TVistaLista *>(w)) {
                m_ultimaLista = lista;
                return;
            }
    });
}

QWidget *TT_Principal::MontaColuna()
{
    // The period, the options and the accountant's data in one column that
    // scrolls when the window is shorter than it.
    auto *rolagem = new QScrollArea;
    rolagem->setObjectName(QStringLiteral("rolColuna"));
    rolagem->setAccessibleName(QStringLiteral("Período, opções e dados do contabilista"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *coluna = new QWidget;
    coluna->setObjectName(QStringLiteral("pnlColuna"));
    auto *l = new QVBoxLayout(coluna);
    l->setContentsMargins(0, 0, 4, 0);
    l->setSpacing(6);
    // Created in the order of the tab stops.
    m_periodo = new TVistaPeriodo(coluna);
    m_opcoes = new TVistaOpcoes(coluna);
    grpApuracaoIcms = new TPainelApuracaoIcms(coluna);
    m_contador = new TVistaContador(coluna);
    m_opcoes->PoeAoLadoDoPerfil(m_periodo);
    l->addWidget(m_opcoes);
    // The period comes first with the keyboard, then the profile.
    QWidget::setTabOrder(m_periodo->CampoFim(), m_opcoes->PrimeiroCampo());
    l->addWidget(grpApuracaoIcms);
    l->addWidget(m_contador);
    l->addStretch(1);
    rolagem->setWidget(coluna);
    rolagem->viewport()->setAutoFillBackground(false);
    coluna->setAutoFillBackground(false);
    // As wide as the column asks, with room for its scroll bar.
    rolagem->setMinimumWidth(qMin(coluna->minimumSizeHint().width(), 240));
    return rolagem;
}

QWidget *TT_Principal::MontaResultados()
{
    auto *lado = new QWidget;
    lado->setObjectName(QStringLiteral("pnlResultados"));
    auto *l = new QVBoxLayout(lado);
    l->setContentsMargins(4, 0, 0, 0);
    l->setSpacing(4);
    m_execucao = new TVistaExecucao(lado);
    m_execucao->AcrescentaLinha(grpApuracaoIcms->Resultado());
    m_desfecho = new TVistaDesfecho(lado);
    l->addWidget(m_execucao);
    l->addWidget(m_desfecho);

    tabResultado = new QTabWidget(lado);
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    tabResultado->setAccessibleName(QStringLiteral("Resultados da geração"));
    m_divisorListas = new QSplitter(Qt::Horizontal);
    m_divisorListas->setObjectName(QStringLiteral("tabErros"));
    m_divisorListas->setChildrenCollapsible(false);
    m_erros = new TListaErros(m_divisorListas);
    lstValidacao = new TListaValidacao(m_divisorListas);
    m_divisorListas->addWidget(m_erros);
    m_divisorListas->addWidget(lstValidacao);
    m_divisorListas->setStretchFactor(0, 1);
    m_divisorListas->setStretchFactor(1, 1);
    tabResultado->addTab(m_divisorListas, QStringLiteral("Erros e Validação"));
    grpResumo = new TPainelResumo;
    tabResultado->addTab(grpResumo, QStringLiteral("Resumo da Geração"));
    tabResultado->installEventFilter(this);
    l->addWidget(tabResultado, 1);
    return lado;
}

void TT_Principal::MontaMenus()
{
    QMenu *arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    arquivo->setObjectName(QStringLiteral("mnuArquivo"));
    m_acaoGerar = arquivo->addAction(QStringLiteral("&Gerar"), this, &TT_Principal::Gera);
    m_acaoGerar->setObjectName(QStringLiteral("actGerar"));
    m_acaoGerar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_acaoValidar = arquivo->addAction(QStringLiteral("&Validar arquivo…"), this, &TT_Principal::EscolheArquivoParaValidar);
    m_acaoValidar->setObjectName(QStringLiteral("actValidarArquivo"));
    m_acaoConferir = arquivo->addAction(QStringLiteral("Conferir com &XMLs…"), this, &TT_Principal::EscolheConferenciaXml);
    m_acaoConferir->setObjectName(QStringLiteral("actConferirXml"));
    m_acaoLivros = arquivo->addAction(QStringLiteral("&Livros fiscais…"), this, &TT_Principal::LivrosFiscais);
    m_acaoLivros->setObjectName(QStringLiteral("actLivros"));
    m_acaoConfiguracoes = arquivo->addAction(QStringLiteral("&Configurações…"), this, &TT_Principal::AbreConfiguracoes);
    m_acaoConfiguracoes->setObjectName(QStringLiteral("actConfiguracoes"));
    arquivo->addSeparator();
    QAction *sair = arquivo->addAction(QStringLiteral("&Sair"), this, &QWidget::close);
    sair->setObjectName(QStringLiteral("actSair"));
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *ajuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    ajuda->setObjectName(QStringLiteral("mnuAjuda"));
    QAction *sobre = ajuda->addAction(QStringLiteral("&Sobre…"), this, &TT_Principal::MostraSobre);
    sobre->setObjectName(QStringLiteral("actSobre"));

    // F1 closes from any control of the window.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("atalhoF1"));
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &QWidget::close);
    auto *filtro = new QShortcut(QKeySequence::Find, this);
    filtro->setObjectName(QStringLiteral("atalhoFiltro"));
    filtro->setContext(Qt::WindowShortcut);
    connect(filtro, &QShortcut::activated, this, &TT_Principal::FiltraLista);
}

void TT_Principal::MontaBarraDeEstado()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("barraEstado"));
    lblEstadoEmpresa = new QLabel(barra);
    lblEstadoEmpresa->setObjectName(QStringLiteral("lblEstadoEmpresa"));
    lblEstadoPeriodo = new QLabel(barra);
    lblEstadoPeriodo->setObjectName(QStringLiteral("lblEstadoPeriodo"));
    lblEstadoLeiaute = new QLabel(barra);
    lblEstadoLeiaute->setObjectName(QStringLiteral("lblEstadoLeiaute"));
    barra->addWidget(lblEstadoEmpresa, 1);
    barra->addPermanentWidget(lblEstadoPeriodo);
    barra->addPermanentWidget(lblEstadoLeiaute);
}

bool TT_Principal::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == tabResultado && event->type() == QEvent::Resize)
        OrientaListas();
    return QMainWindow::eventFilter(objeto, event);
}

void TT_Principal::OrientaListas()
{
    // Each list wants room for its columns: about 620 pixels (of the font in use).
    const int larguraDeUma = fontMetrics().averageCharWidth() * 95;
    const Qt::Orientation orientacao = tabResultado->width() >= 2 * larguraDeUma ? Qt::Horizontal : Qt::Vertical;
    // The least room the lists need whichever way they stand, so that the
    // window is never held wider by the way they stand now.
    QSize minimo(0, 0);
    for (int i = 0; i < m_divisorListas->count(); ++i) {
        const QSize m = m_divisorListas->widget(i)->minimumSizeHint();
        minimo = QSize(qMax(minimo.width(), m.width()), minimo.height() + m.height() + m_divisorListas->handleWidth());
    }
    m_divisorListas->setMinimumSize(minimo);
    if (m_divisorListas->orientation() == orientacao)
        return;
    m_divisorListas->setOrientation(orientacao);
    const int total = orientacao == Qt::Horizontal ? m_divisorListas->width() : m_divisorListas->height();
    m_divisorListas->setSizes({total / 2, total - total / 2});
}

void TT_Principal::FiltraLista()
{
    TVistaLista *lista = m_ultimaLista ? m_ultimaLista : static_cast<TVistaLista *>(m_erros);
    tabResultado->setCurrentWidget(m_divisorListas);
    lista->FocaFiltro();
}

void TT_Principal::AplicaGeometria()
{
    if (restoreGeometry(TPreferenciasJanela::Geometria()))
        return;
    // The first time: as large as the screen allows, up to a comfortable size.
    QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect livre = tela->availableGeometry();
    const QSize preferido(1440, 900);
    if (livre.width() < preferido.width() || livre.height() < preferido.height()) {
        // The whole screen even where no window manager maximizes it.
        setGeometry(livre);
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    QRect r(QPoint(), preferido);
    r.moveCenter(livre.center());
    setGeometry(r);
}

void TT_Principal::DimensionaDivisores()
{
    // The column is never narrower than its groups need (it scrolls down,
    // not sideways), unless the window itself is too narrow for it.
    auto *coluna = static_cast<QScrollArea *>(m_divisorPrincipal->widget(0));
    coluna->widget()->ensurePolished();
    const int largura = coluna->widget()->minimumSizeHint().width() + coluna->verticalScrollBar()->sizeHint().width()
                        + 2 * coluna->frameWidth() + 2;
    coluna->setMinimumWidth(qMin(largura, qMax(240, width() * 45 / 100)));
    const QByteArray principal = TPreferenciasJanela::Divisor(QStringLiteral("principal"));
    if (principal.isEmpty() || !m_divisorPrincipal->restoreState(principal))
        m_divisorPrincipal->setSizes({largura, qMax(400, m_divisorPrincipal->width() - largura)});
    const QByteArray listas = TPreferenciasJanela::Divisor(QStringLiteral("listas"));
    if (listas.isEmpty() || !m_divisorListas->restoreState(listas))
        m_divisorListas->setSizes({1, 1});
    OrientaListas();
}

void TT_Principal::GuardaGeometria()
{
    TPreferenciasJanela::setGeometria(saveGeometry());
    TPreferenciasJanela::setDivisor(QStringLiteral("principal"), m_divisorPrincipal->saveState());
    TPreferenciasJanela::setDivisor(QStringLiteral("listas"), m_divisorListas->saveState());
}
