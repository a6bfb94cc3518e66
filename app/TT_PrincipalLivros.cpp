// The main window's "Livros fiscais (PDF)…": the fiscal books of an EFD
// ICMS/IPI file, by default the one the last run wrote, into the output folder.
#include "app/TT_Principal.h"

#include "app/Interface.h"
#include "livros/TLivrosFiscais.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void TT_Principal::LivrosFiscaisClick()
{
    // The file just written is proposed; any other can be chosen. The dialog
    // is Qt's own, the same on every desktop.
    const QString proposto = !m_arquivoGerado.isEmpty() && QFileInfo::exists(m_arquivoGerado)
                                 ? m_arquivoGerado
                                 : QDir(PastaSaida()).absoluteFilePath(QStringLiteral("SPED.TXT"));
    QFileDialog dlg(this, QStringLiteral("Livros fiscais: arquivo da EFD ICMS/IPI"), QFileInfo(proposto).absolutePath(),
                    QStringLiteral("Arquivos da EFD ICMS/IPI (*.txt *.TXT);;Todos os arquivos (*)"));
    dlg.setObjectName(QStringLiteral("dlgLivrosFiscais"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (QFileInfo::exists(proposto))
        dlg.selectFile(proposto);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString arquivo = dlg.selectedFiles().first();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TResultadoLivros r = LivrosFiscais::Gera(arquivo, PastaSaida());
    QApplication::restoreOverrideCursor();
    if (!r.Ok()) {
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Os livros fiscais de %1 não foram gravados:\n%2")
                          .arg(QDir::toNativeSeparators(arquivo), r.erro));
        return;
    }
    QStringList linhas;
    for (const QString &pdf : r.arquivos)
        linhas << QStringLiteral("  ") + QFileInfo(pdf).fileName();
    CaixaMensagem(this, QMessageBox::Information,
                  QStringLiteral("Livros fiscais de %1 gravados em %2:\n%3")
                      .arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(QDir(PastaSaida()).absolutePath()),
                           linhas.join(u'\n')));
}
