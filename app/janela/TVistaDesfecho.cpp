#include "app/janela/TVistaDesfecho.h"

#include "app/Interface.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TVistaDesfecho::TVistaDesfecho(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlDesfecho"));
    setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 3, 6, 3);
    l->setSpacing(2);

    auto *execucao = new QHBoxLayout;
    lblDesfecho = new QLabel(this);
    lblDesfecho->setObjectName(QStringLiteral("lblDesfecho"));
    lblDesfecho->setAccessibleName(QStringLiteral("Resultado da geração"));
    lblDesfecho->setTextFormat(Qt::PlainText);
    lblDesfecho->setWordWrap(true);
    lblDesfecho->setFocusPolicy(Qt::StrongFocus);
    lblDesfecho->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    btnAbrirPastaArquivo = new QPushButton(QStringLiteral("Abrir pasta"), this);
    btnAbrirPastaArquivo->setObjectName(QStringLiteral("btnAbrirPastaArquivo"));
    btnAbrirPastaArquivo->setAccessibleName(QStringLiteral("Abrir a pasta do arquivo gerado"));
    btnAbrirPastaArquivo->setAutoDefault(false);
    execucao->addWidget(lblDesfecho, 1);
    execucao->addWidget(btnAbrirPastaArquivo, 0, Qt::AlignTop);
    l->addLayout(execucao);

    m_livros = new QWidget(this);
    auto *ll = new QHBoxLayout(m_livros);
    ll->setContentsMargins(0, 0, 0, 0);
    lblLivros = new QLabel(m_livros);
    lblLivros->setObjectName(QStringLiteral("lblLivros"));
    lblLivros->setTextFormat(Qt::PlainText);
    lblLivros->setWordWrap(true);
    btnAbrirLivro = new QToolButton(m_livros);
    btnAbrirLivro->setObjectName(QStringLiteral("btnAbrirLivro"));
    btnAbrirLivro->setText(QStringLiteral("Abrir"));
    btnAbrirLivro->setAccessibleName(QStringLiteral("Abrir um livro fiscal"));
    btnAbrirLivro->setPopupMode(QToolButton::InstantPopup);
    btnAbrirLivro->setMenu(new QMenu(btnAbrirLivro));
    btnAbrirPastaLivros = new QPushButton(QStringLiteral("Abrir pasta"), m_livros);
    btnAbrirPastaLivros->setObjectName(QStringLiteral("btnAbrirPastaLivros"));
    btnAbrirPastaLivros->setAccessibleName(QStringLiteral("Abrir a pasta dos livros fiscais"));
    btnAbrirPastaLivros->setAutoDefault(false);
    ll->addWidget(lblLivros, 1);
    ll->addWidget(btnAbrirLivro);
    ll->addWidget(btnAbrirPastaLivros);
    l->addWidget(m_livros);

    connect(btnAbrirPastaArquivo, &QPushButton::clicked, this, [this] { Abre(m_pastaArquivo); });
    connect(btnAbrirPastaLivros, &QPushButton::clicked, this, [this] { Abre(m_pastaLivros); });
    Limpa();
}

void TVistaDesfecho::Limpa()
{
    lblDesfecho->clear();
    btnAbrirPastaArquivo->hide();
    m_livros->hide();
    hide();
}

void TVistaDesfecho::MostraExecucao(Tipo tipo, const QString &texto, const QString &arquivo)
{
    static const QColor cores[] = {QColor(0, 110, 0), QColor(150, 90, 0), QColor(170, 0, 0)};
    QPalette p = lblDesfecho->palette();
    p.setColor(QPalette::WindowText, cores[int(tipo)]);
    lblDesfecho->setPalette(p);
    lblDesfecho->setText(texto);
    m_pastaArquivo = arquivo.isEmpty() ? QString() : QFileInfo(arquivo).absolutePath();
    btnAbrirPastaArquivo->setVisible(!m_pastaArquivo.isEmpty());
    m_livros->hide();
    show();
}

void TVistaDesfecho::MostraLivros(const QStringList &pdfs, const QString &pasta)
{
    m_pastaLivros = pasta;
    lblLivros->setText(QStringLiteral("Livros fiscais gravados em %1").arg(QDir::toNativeSeparators(pasta)));
    QMenu *menu = btnAbrirLivro->menu();
    menu->clear();
    for (const QString &pdf : pdfs) {
        QAction *a = menu->addAction(QFileInfo(pdf).fileName());
        connect(a, &QAction::triggered, this, [this, pdf] { Abre(pdf); });
    }
    m_livros->show();
    show();
}

void TVistaDesfecho::Abre(const QString &caminho)
{
    if (!caminho.isEmpty() && !AbreNoSistema(QUrl::fromLocalFile(caminho)))
        CaixaMensagem(window(), QMessageBox::Warning,
                      QStringLiteral("Não foi possível abrir %1").arg(QDir::toNativeSeparators(caminho)));
}
