// The main window's "Livros fiscais (PDF)…" (the fiscal books of an EFD
// ICMS/IPI file, by default the one the last run wrote, into the output
// folder), "Validar arquivo…" (the findings of any EFD file in the
// validation list), "Conferir com XMLs…" (an EFD file against a folder of
// NF-e XMLs, its findings in the same list) and "Sobre".
#include "app/TT_Principal.h"

#include "app/Interface.h"
#include "app/TListaValidacao.h"
#include "app/TPainelAndamento.h"
#include "app/janela/TDialogoSobre.h"
#include "app/janela/TVistaDesfecho.h"
#include "app/janela/TVistaExecucao.h"
#include "conferencia/TConferenciaXml.h"
#include "livros/TLivrosFiscais.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>

namespace {

// The file the last run wrote, else the output folder's SPED.TXT.
QString ArquivoProposto(const QString &gerado, const QString &pastaSaida)
{
    return !gerado.isEmpty() && QFileInfo::exists(gerado) ? gerado
                                                          : QDir(pastaSaida).absoluteFilePath(QStringLiteral("SPED.TXT"));
}

// Qt's own file dialog, the same on every desktop.
QString EscolheArquivo(QWidget *pai, const QString &nome, const QString &titulo, const QString &proposto)
{
    QFileDialog dlg(pai, titulo, QFileInfo(proposto).absolutePath(),
                    QStringLiteral("Arquivos da EFD ICMS/IPI (*.txt *.TXT);;Todos os arquivos (*)"));
    dlg.setObjectName(nome);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (QFileInfo::exists(proposto))
        dlg.selectFile(proposto);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

} // namespace

void TT_Principal::LivrosFiscais()
{
    if (m_trabalho)
        return;
    const QString arquivo = EscolheArquivo(this, QStringLiteral("dlgLivrosFiscais"),
                                           QStringLiteral("Livros fiscais: arquivo da EFD ICMS/IPI"),
                                           ArquivoProposto(m_arquivoGerado, PastaSaida()));
    if (arquivo.isEmpty())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TResultadoLivros r = LivrosFiscais::Gera(arquivo, PastaSaida());
    QApplication::restoreOverrideCursor();
    if (!r.Ok()) {
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Os livros fiscais de %1 não foram gravados:\n%2")
                          .arg(QDir::toNativeSeparators(arquivo), r.erro));
        return;
    }
    // The books can be opened from the outcome's line once the box is gone.
    const QString pasta = QDir(PastaSaida()).absolutePath();
    m_desfecho->MostraLivros(r.arquivos, pasta);
    QStringList linhas;
    for (const QString &pdf : r.arquivos)
        linhas << QStringLiteral("  ") + QFileInfo(pdf).fileName();
    CaixaMensagem(this, QMessageBox::Information,
                  QStringLiteral("Livros fiscais de %1 gravados em %2:\n%3")
                      .arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(pasta), linhas.join(u'\n')));
}

void TT_Principal::EscolheArquivoParaValidar()
{
    if (m_trabalho || m_validando)
        return;
    const QString arquivo = EscolheArquivo(this, QStringLiteral("dlgValidarArquivo"),
                                           QStringLiteral("Validar um arquivo da EFD ICMS/IPI"),
                                           ArquivoProposto(m_arquivoGerado, PastaSaida()));
    if (!arquivo.isEmpty())
        ValidaArquivo(arquivo);
}

void TT_Principal::ValidaArquivo(const QString &arquivo)
{
    LeNaLista(arquivo, QStringLiteral("Validando %1…").arg(QDir::toNativeSeparators(arquivo)), QString(),
              [arquivo] { return TValidadorSped::ValidaArquivo(arquivo); });
}

void TT_Principal::EscolheConferenciaXml()
{
    if (m_trabalho || m_validando)
        return;
    const QString arquivo = EscolheArquivo(this, QStringLiteral("dlgConferirArquivo"),
                                           QStringLiteral("Conferir com os XMLs: arquivo da EFD ICMS/IPI"),
                                           ArquivoProposto(m_arquivoGerado, PastaSaida()));
    if (arquivo.isEmpty())
        return;
    QFileDialog dlg(this, QStringLiteral("Conferir com os XMLs: pasta das NF-e e NFC-e (subpastas e ZIPs)"),
                    QFileInfo(arquivo).absolutePath());
    dlg.setObjectName(QStringLiteral("dlgConferirPasta"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    ConfereXml(arquivo, dlg.selectedFiles().first());
}

void TT_Principal::ConfereXml(const QString &arquivo, const QString &pasta)
{
    LeNaLista(arquivo,
              QStringLiteral("Conferindo %1 com os XMLs de %2…")
                  .arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(pasta)),
              QStringLiteral("Conferência com os XMLs"), [arquivo, pasta] {
                  const TResultadoConferencia c = TConferenciaXml::Confere(arquivo, pasta);
                  TResultadoValidacao r = c.ComoValidacao();
                  if (!c.lido && r.falha.isEmpty())
                      r.falha = c.falha;
                  return r;
              });
}

void TT_Principal::LeNaLista(const QString &arquivo, const QString &aviso, const QString &nome,
                            std::function<TResultadoValidacao()> le)
{
    if (m_trabalho || m_validando)
        return;
    // Read in a thread of its own, as the run's validation is: a big file
    // leaves the window answering.
    m_validando = true;
    Trava(true);
    m_execucao->BotaoCancelar()->setEnabled(false);
    tabResultado->setCurrentIndex(0);
    lstValidacao->Limpa();
    statusBar()->showMessage(aviso);
    m_validacaoLida = std::make_unique<TResultadoValidacao>();
    TResultadoValidacao *resultado = m_validacaoLida.get();
    m_threadValidacao.reset(QThread::create([resultado, le = std::move(le)] { *resultado = le(); }));
    connect(m_threadValidacao.get(), &QThread::finished, this, [this, arquivo, nome] {
        m_threadValidacao->wait();
        m_threadValidacao.release()->deleteLater();
        const std::unique_ptr<TResultadoValidacao> resultado = std::move(m_validacaoLida);
        const QString contagem = nome.isEmpty() ? QString()
                                                : QStringLiteral("%1: %2 erros, %3 advertências")
                                                      .arg(nome)
                                                      .arg(resultado->qtdErros)
                                                      .arg(resultado->qtdAdvertencias);
        const QString resumo = !resultado->lido ? resultado->falha : nome.isEmpty() ? resultado->Resumo() : contagem;
        lstValidacao->Mostra(std::move(*resultado), arquivo, contagem);
        m_validando = false;
        Trava(false);
        statusBar()->showMessage(QStringLiteral("%1: %2").arg(QFileInfo(arquivo).fileName(), resumo), 15000);
        lstValidacao->Lista()->setFocus(Qt::OtherFocusReason);
        emit validacaoTerminada();
    });
    m_threadValidacao->start();
}

void TT_Principal::MostraSobre()
{
    auto *dlg = new TDialogoSobre(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}
