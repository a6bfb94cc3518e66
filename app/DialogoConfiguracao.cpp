#include "app/DialogoConfiguracao.h"

#include "app/Interface.h"
#include "app/TConfiguracao.h"
#include "generation/TGeracaoSped.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *ComBotaoPasta(QLineEdit *campo, QWidget *pai, const std::function<void()> &escolhe)
{
    auto *w = new QWidget(pai);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(campo);
    auto *b = new QToolButton(w);
    b->setObjectName(campo->objectName() + QStringLiteral("Escolhe"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Escolher a pasta"));
    QObject::connect(b, &QToolButton::clicked, w, escolhe);
    l->addWidget(b);
    return w;
}

} // namespace

TDialogoConfiguracao::TDialogoConfiguracao(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TT_Configuracao"));
    setWindowTitle(QStringLiteral("Configurações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const TConfiguracao cfg;

    txtUsuario = new QLineEdit(cfg.UsuarioGravado(), this);
    txtUsuario->setObjectName(QStringLiteral("txtUsuario"));

    txtSenha = new QLineEdit(this);
    txtSenha->setObjectName(QStringLiteral("txtSenha"));
    txtSenha->setEchoMode(QLineEdit::Password);
    lblSenha = new QLabel(this);
    lblSenha->setObjectName(QStringLiteral("lblSenha"));
    lblSenha->setWordWrap(true);
    QFont pequena = lblSenha->font();
    pequena.setPointSizeF(pequena.pointSizeF() * 0.9);
    lblSenha->setFont(pequena);
    if (TConfiguracao::SenhaAmbiente()) {
        lblSenha->setText(QStringLiteral("A senha em uso vem da variável de ambiente ISC_PASSWORD."));
    }
    if (!TConfiguracao::CofreDisponivel()) {
        txtSenha->setEnabled(false);
        txtSenha->setPlaceholderText(QStringLiteral("não pode ser guardada aqui"));
        lblSenha->setText(QStringLiteral("Não há cofre de senhas neste computador: a senha não pode ser guardada "
                                         "aqui e deve vir da variável de ambiente ISC_PASSWORD."));
    } else {
        txtSenha->setPlaceholderText(QStringLiteral("deixe em branco para manter a atual"));
        if (lblSenha->text().isEmpty())
            lblSenha->setText(QStringLiteral("Guardada no cofre de senhas do sistema."));
    }

    txtPastaSaida = new QLineEdit(QDir::toNativeSeparators(cfg.PastaSaida()), this);
    txtPastaSaida->setObjectName(QStringLiteral("txtPastaSaida"));
    CbPastaPorEmpresa = new QCheckBox(QStringLiteral("Uma pasta por empresa"), this);
    CbPastaPorEmpresa->setObjectName(QStringLiteral("CbPastaPorEmpresa"));
    CbPastaPorEmpresa->setChecked(cfg.PastaPorEmpresa());
    CbPastaPorEmpresa->setToolTip(QStringLiteral("Os arquivos de cada empresa (SPED.TXT, SPED_.TXT e os livros) em "
                                                 "uma pasta com o nome dela dentro da pasta do SPED.TXT"));
    txtPastaBase = new QLineEdit(QDir::toNativeSeparators(cfg.PastaBase()), this);
    txtPastaBase->setObjectName(QStringLiteral("txtPastaBase"));
    txtTelefone = new QLineEdit(cfg.TelefoneSuporte(), this);
    txtTelefone->setObjectName(QStringLiteral("txtTelefone"));
    txtTelefone->setMaxLength(40);
    m_pastaSaidaInicial = txtPastaSaida->text();
    m_pastaBaseInicial = txtPastaBase->text();
    for (QLineEdit *e : {txtPastaSaida, txtPastaBase})
        e->setMinimumWidth(320);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário do Firebird:"), txtUsuario);
    form->addRow(QStringLiteral("Senha do Firebird:"), txtSenha);
    form->addRow(QString(), lblSenha);
    form->addRow(QStringLiteral("Pasta do SPED.TXT:"),
                 ComBotaoPasta(txtPastaSaida, this, [this] { EscolhePasta(txtPastaSaida); }));
    form->addRow(QString(), CbPastaPorEmpresa);
    form->addRow(QStringLiteral("Pasta do LUMA.CFG:"),
                 ComBotaoPasta(txtPastaBase, this, [this] { EscolhePasta(txtPastaBase); }));
    form->addRow(QStringLiteral("Telefone do suporte:"), txtTelefone);

    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnGravar);

    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addSpacing(6);
    l->addLayout(botoes);
    l->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnGravar, &QPushButton::clicked, this, &TDialogoConfiguracao::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &TDialogoConfiguracao::reject);
}

TDialogoConfiguracao::~TDialogoConfiguracao()
{
    txtSenha->clear();
}

QString TDialogoConfiguracao::SenhaDigitada() const
{
    return txtSenha->isEnabled() ? txtSenha->text() : QString();
}

void TDialogoConfiguracao::EscolhePasta(QLineEdit *campo)
{
    const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Escolher a pasta"),
                                                            QDir::fromNativeSeparators(campo->text()));
    if (!pasta.isEmpty())
        campo->setText(QDir::toNativeSeparators(pasta));
}

void TDialogoConfiguracao::accept()
{
    // A folder changed here must take the run's files: it is created now, and
    // one that cannot be created or written is refused with the reason.
    const std::pair<QLineEdit *, QString> pastas[] = {
        {txtPastaSaida, m_pastaSaidaInicial},
        {txtPastaBase, m_pastaBaseInicial},
    };
    for (const auto &[campo, inicial] : pastas) {
        if (campo->text() == inicial)
            continue;
        const QString motivo = TGeracaoSped::MotivoPasta(QDir::fromNativeSeparators(campo->text().trimmed()));
        if (!motivo.isEmpty()) {
            CaixaMensagem(this, QMessageBox::Critical,
                          (campo == txtPastaSaida ? QStringLiteral("A pasta do SPED.TXT não pode ser usada.")
                                                  : QStringLiteral("A pasta do LUMA.CFG não pode ser usada."))
                              + QStringLiteral("\r\n") + motivo);
            campo->setFocus();
            campo->selectAll();
            return;
        }
    }
    // A base folder without LUMA.CFG would end every start at the "001" box.
    if (txtPastaBase->text() != m_pastaBaseInicial) {
        const QString pasta = QDir::fromNativeSeparators(txtPastaBase->text().trimmed());
        if (!QFileInfo(QDir(pasta).filePath(QStringLiteral("LUMA.CFG"))).isFile()
            && CaixaMensagem(this, QMessageBox::Warning,
                             QStringLiteral("A pasta %1 não contém o arquivo LUMA.CFG.")
                                     .arg(QDir::toNativeSeparators(pasta))
                                 + QStringLiteral("\r\n") + QStringLiteral("Gravar esta pasta assim mesmo?"),
                             QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes) {
            txtPastaBase->setFocus();
            return;
        }
    }
    const QString senha = SenhaDigitada();
    if (!senha.isEmpty()) {
        QString erro;
        if (!TConfiguracao::GuardaSenha(senha, &erro)) {
            CaixaMensagem(this, QMessageBox::Critical, QStringLiteral("Não foi possível guardar a senha:")
                                                          + QStringLiteral("\r\n") + erro);
            return;
        }
    }
    TConfiguracao cfg;
    cfg.setUsuario(txtUsuario->text().trimmed());
    // A folder left as shown keeps following its default.
    if (txtPastaSaida->text() != m_pastaSaidaInicial)
        cfg.setPastaSaida(QDir::fromNativeSeparators(txtPastaSaida->text().trimmed()));
    if (txtPastaBase->text() != m_pastaBaseInicial)
        cfg.setPastaBase(QDir::fromNativeSeparators(txtPastaBase->text().trimmed()));
    cfg.setPastaPorEmpresa(CbPastaPorEmpresa->isChecked());
    cfg.setTelefoneSuporte(txtTelefone->text().trimmed());
    QDialog::accept();
}
