#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolButton;

// How the last run (or the last fiscal books) ended, in one line that stays
// after the message box is gone, with what can be opened from there: the
// folder of the file written; each book written and their folder. The line
// takes the keyboard after a run, where no key starts anything.
class TVistaDesfecho : public QFrame
{
    Q_OBJECT

public:
    explicit TVistaDesfecho(QWidget *parent = nullptr);

    enum class Tipo { Sucesso, Aviso, Falha };
    // The outcome of a run: its text, and the file written (none: nothing to open).
    void MostraExecucao(Tipo tipo, const QString &texto, const QString &arquivo);
    // The fiscal books written into a folder.
    void MostraLivros(const QStringList &pdfs, const QString &pasta);
    void Limpa();

    // The outcome's line, where the keyboard rests after a run.
    QLabel *Texto() const { return lblDesfecho; }

private:
    void Abre(const QString &caminho);

    QLabel *lblDesfecho = nullptr;
    QPushButton *btnAbrirPastaArquivo = nullptr;
    QWidget *m_livros = nullptr;
    QLabel *lblLivros = nullptr;
    QToolButton *btnAbrirLivro = nullptr;
    QPushButton *btnAbrirPastaLivros = nullptr;
    QString m_pastaArquivo;
    QString m_pastaLivros;
};
