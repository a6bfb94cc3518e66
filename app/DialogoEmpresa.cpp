#include "app/DialogoEmpresa.h"

#include "common/ErroSped.h"
#include "app/Interface.h"
#include "app/TConfiguracao.h"
#include "app/DialogoConfiguracao.h"
#include "app/janela/TPreferenciasJanela.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TDialogoEmpresa::TDialogoEmpresa(TCadastroEmpresas &dtmLUMA, const QString &pastaBase, const QString &usuario, const QString &senha,
                 QWidget *parent)
    : QDialog(parent), m_dtmLUMA(dtmLUMA), m_pastaBase(pastaBase), m_usuario(usuario), m_senha(senha)
{
    setObjectName(QStringLiteral("TT_Data"));
    setWindowTitle(QStringLiteral("Luma Sped Fiscal"));
    // A title bar without buttons: the dialog is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    pnlTitulo = new QLabel(QStringLiteral("SELECIONE A EMPRESA"), this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setFrameShape(QFrame::Panel);
    pnlTitulo->setFrameShadow(QFrame::Raised);
    QFont f = pnlTitulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    pnlTitulo->setFont(f);
    pnlTitulo->setMinimumHeight(40);

    qrySQLite = new QStandardItemModel(0, 2, this);
    qrySQLite->setObjectName(QStringLiteral("qrySQLite"));
    qrySQLite->setHorizontalHeaderLabels({QStringLiteral("Alias"), QStringLiteral("Nome")});

    m_filtro = new QSortFilterProxyModel(this);
    m_filtro->setSourceModel(qrySQLite);
    m_filtro->setFilterKeyColumn(-1);
    m_filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);

    txtPesquisa = new QLineEdit(this);
    txtPesquisa->setObjectName(QStringLiteral("txtPesquisa"));
    txtPesquisa->setPlaceholderText(QStringLiteral("Pesquisar por alias ou nome"));
    txtPesquisa->setAccessibleName(QStringLiteral("Pesquisar empresa"));
    txtPesquisa->setClearButtonEnabled(true);
    // Up and down in the search move through the list.
    txtPesquisa->installEventFilter(this);
    auto *rotuloPesquisa = new QLabel(QStringLiteral("&Pesquisar:"), this);
    rotuloPesquisa->setBuddy(txtPesquisa);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Empresas"));
    DBGrid1->setModel(m_filtro);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setColumnWidth(0, 95);
    DBGrid1->setColumnWidth(1, 393);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int largura = 95 + 393 + DBGrid1->verticalScrollBar()->sizeHint().width() + 2 * DBGrid1->frameWidth();
    DBGrid1->setFixedSize(largura, 260);

    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    btnEntrar = new QPushButton(QStringLiteral("Entrar no Sistema"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnEntrar->setDefault(true);
    btnConfiguracao = new QPushButton(QStringLiteral("Configurações..."), this);
    btnConfiguracao->setObjectName(QStringLiteral("btnConfiguracao"));
    btnConfiguracao->setAutoDefault(false);
    btnConfiguracao->setToolTip(QStringLiteral("Usuário, senha, pastas e telefone do suporte"));
    for (QPushButton *b : {btnSair, btnEntrar})
        b->setMinimumWidth(140);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnSair);
    botoes->addStretch();
    botoes->addWidget(btnConfiguracao);
    botoes->addStretch();
    botoes->addWidget(btnEntrar);

    auto *pesquisa = new QHBoxLayout;
    pesquisa->addWidget(rotuloPesquisa);
    pesquisa->addWidget(txtPesquisa, 1);

    auto *l = new QVBoxLayout(this);
    l->addWidget(pnlTitulo);
    l->addLayout(pesquisa);
    l->addWidget(DBGrid1);
    l->addLayout(botoes);
    l->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSair, &QPushButton::clicked, this, &TDialogoEmpresa::Sair);
    connect(btnEntrar, &QPushButton::clicked, this, &TDialogoEmpresa::EntrarNoSistema);
    connect(btnConfiguracao, &QPushButton::clicked, this, &TDialogoEmpresa::AbreConfiguracao);
    connect(txtPesquisa, &QLineEdit::textChanged, this, &TDialogoEmpresa::Pesquisa);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            EntrarNoSistema();
    });
}

TDialogoEmpresa::~TDialogoEmpresa() = default;

void TDialogoEmpresa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    if (!m_carregou) {
        m_carregou = true;
        // Read the list once the dialog runs its own loop, so that a failure
        // can close it.
        QTimer::singleShot(0, this, [this] { Carrega(); });
    }
}

bool TDialogoEmpresa::Carrega()
{
    m_carregou = true;
    for (;;) {
        qrySQLite->removeRows(0, qrySQLite->rowCount());
        txtPesquisa->clear();
        m_empresas.clear();
        try {
            m_empresas = m_dtmLUMA.LeEmpresas(m_pastaBase, m_usuario, m_senha);
            break;
        } catch (const ESpedErro &e) {
            bAcessoOk = false;
            // The settings are where a wrong folder, user or password is put
            // right: they are offered before the program gives up.
            const bool falta = e.mensagem().startsWith(QStringLiteral("001-"));
            QString texto = falta ? e.mensagem()
                                  : QStringLiteral("Houve um erro ao Conectar 1 :") + QStringLiteral("\r\n") + e.mensagem();
            texto += QStringLiteral("\r\n\r\n") + QStringLiteral("Deseja abrir as Configurações?");
            if (CaixaMensagem(this, QMessageBox::Critical, texto, QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
                Termina();
                return false;
            }
            EditaConfiguracao();
        }
    }
    for (const TEmpresa &e : std::as_const(m_empresas)) {
        auto *alias = new QStandardItem(e.Alias);
        auto *nome = new QStandardItem(e.Nome);
        alias->setEditable(false);
        nome->setEditable(false);
        qrySQLite->appendRow({alias, nome});
    }
    // The company entered last time, else the first.
    const QString ultima = TPreferenciasJanela::UltimaEmpresa();
    int escolhida = 0;
    for (int i = 0; i < m_empresas.size(); ++i)
        if (!ultima.isEmpty() && m_empresas.at(i).Alias.trimmed() == ultima) {
            escolhida = i;
            break;
        }
    Escolhe(escolhida);
    DBGrid1->setFocus();
    bAcessoOk = true;
    return true;
}

int TDialogoEmpresa::EmpresaEscolhida() const
{
    if (m_filtro->rowCount() == 0)
        return m_empresas.isEmpty() ? 0 : -1;
    const QModelIndex atual = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex() : m_filtro->index(0, 0);
    return m_filtro->mapToSource(atual).row();
}

void TDialogoEmpresa::Escolhe(int empresa)
{
    const QModelIndex i = m_filtro->mapFromSource(qrySQLite->index(empresa, 0));
    if (i.isValid()) {
        DBGrid1->setCurrentIndex(i);
        DBGrid1->scrollTo(i);
    }
}

void TDialogoEmpresa::Pesquisa(const QString &texto)
{
    const int antes = DBGrid1->currentIndex().isValid() ? m_filtro->mapToSource(DBGrid1->currentIndex()).row() : -1;
    m_filtro->setFilterFixedString(texto.trimmed());
    // The company chosen stays chosen while the search shows it; else the first shown.
    if (antes >= 0 && m_filtro->mapFromSource(qrySQLite->index(antes, 0)).isValid())
        Escolhe(antes);
    else if (m_filtro->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_filtro->index(0, 0));
}

bool TDialogoEmpresa::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == txtPesquisa && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown || tecla == Qt::Key_PageUp) {
            QKeyEvent copia(QEvent::KeyPress, tecla, Qt::NoModifier);
            QCoreApplication::sendEvent(DBGrid1, &copia);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}

void TDialogoEmpresa::EntrarNoSistema()
{
    const int linha = EmpresaEscolhida();
    if (linha < 0) { // the search shows no company
        txtPesquisa->setFocus();
        return;
    }
    // An empty list gives an empty location: the connection fails below.
    const TEmpresa empresa = linha < m_empresas.size() ? m_empresas.at(linha) : TEmpresa();
    m_parametros = TCadastroEmpresas::ParametrosEmpresa(empresa, m_usuario, m_senha);
    try {
        m_dtmLUMA.ConectaEmpresa(m_parametros);
    } catch (const ESpedErro &e) {
        // Back to the list: another company, or the settings, may do.
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Não foi possível conectar à empresa %1:").arg(empresa.Alias.trimmed())
                          + QStringLiteral("\r\n") + e.mensagem());
        DBGrid1->setFocus();
        return;
    }
    bAcessoOk = true;
    TPreferenciasJanela::setUltimaEmpresa(empresa.Alias.trimmed());
    QDialog::done(QDialog::Accepted);
}

void TDialogoEmpresa::Sair()
{
    bAcessoOk = false;
    Termina();
}

void TDialogoEmpresa::reject()
{
    Sair();
}

void TDialogoEmpresa::Termina()
{
    bAcessoOk = false;
    QDialog::done(QDialog::Rejected);
}

bool TDialogoEmpresa::EditaConfiguracao()
{
    TDialogoConfiguracao dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const TConfiguracao cfg;
    m_pastaBase = cfg.PastaBase();
    m_usuario = cfg.Usuario();
    if (!TConfiguracao::SenhaAmbiente() && !dlg.SenhaDigitada().isEmpty())
        m_senha = dlg.SenhaDigitada();
    return true;
}

void TDialogoEmpresa::AbreConfiguracao()
{
    if (EditaConfiguracao())
        Carrega();
}
