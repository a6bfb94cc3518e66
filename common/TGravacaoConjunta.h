#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class TSistemaArquivos;

// Files of one folder written together and put in place together, or not at
// all. Each file is written to a temporary file beside its name, through the
// file-system layer (every write checked); Conclui syncs them and the folder,
// then gives each its name. A file that already had one of the names keeps a
// temporary name until every new file is in place, and is removed only then.
// Whatever step fails, every name keeps the file it had (or stays free), and
// the temporary files are removed.
//
// Every method that can fail returns the reason, in Portuguese, naming the
// file by its final path; empty when it did not fail.
class TGravacaoConjunta
{
public:
    // sistema: the file-system layer (nullptr: the one in use). The folder must exist.
    explicit TGravacaoConjunta(QString pasta, TSistemaArquivos *sistema = nullptr);
    ~TGravacaoConjunta(); // removes whatever Conclui did not put in place

    TGravacaoConjunta(const TGravacaoConjunta &) = delete;
    TGravacaoConjunta &operator=(const TGravacaoConjunta &) = delete;

    // Starts the file to be named `nome` in the folder: a new temporary file,
    // open for writing, owned by this object. Null with the reason in `erro`.
    QIODevice *Cria(const QString &nome, QString &erro);
    // Ends the file Cria gave: writes what it still buffers, syncs and closes it.
    // Also reports the first write of that file that failed.
    QString Termina(QIODevice *arquivo);
    // Every file terminated: puts them all in place.
    QString Conclui();
    // Removes every temporary file not yet in place.
    void Descarta();

    // The final paths of the files (native separators), in the order created.
    QStringList Arquivos() const;

private:
    struct Arquivo;
    QString Destino(const Arquivo &a) const;
    QString NomeLivre(const QString &base) const;
    QString ErroGravacao(const QString &caminho, int erro) const;

    TSistemaArquivos &m_sistema;
    QString m_pasta;
    QList<std::shared_ptr<Arquivo>> m_arquivos;
};
