#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "layout/AberturaEfd.h"

#include <optional>

class TSistemaArquivos;

// SPED.TXT being written. The lines go to a temporary file in the output
// folder; only Conclui puts it in place (the previous SPED.TXT becomes
// SPED_.TXT). Whatever step fails, SPED.TXT and SPED_.TXT stay as they were
// and the temporary file is removed.
//
// The older SPED_.TXT is dropped only when a file of the same taxpayer and
// period stays (the new SPED.TXT or the SPED_.TXT that replaces it), as
// their 0000 lines say. One of another company or period is kept as
// SPED_<CNPJ>_<AAAAMM>.TXT (its CPF without a CNPJ; -2, -3 ... after the
// month when that name is taken; never over another file). A SPED_.TXT
// without a 0000 line of this layout is dropped.
class TArquivoSped
{
public:
    // sistema: the file-system layer (nullptr: the one in use).
    explicit TArquivoSped(QString pastaSaida, TSistemaArquivos *sistema = nullptr);
    ~TArquivoSped(); // discards the temporary file unless Conclui ran

    TArquivoSped(const TArquivoSped &) = delete;
    TArquivoSped &operator=(const TArquivoSped &) = delete;

    // Opens a new temporary file in the folder (which must exist).
    void Abre();
    // One line: Windows-1252 bytes, CR LF.
    void GravaLinha(const QString &linha);
    // Writes what is buffered, syncs the file and the folder, then SPED.TXT
    // becomes SPED_.TXT and the new file becomes SPED.TXT (the older SPED_.TXT
    // is dropped, or kept under its own name, as above; dropped only once
    // both names are in place).
    void Conclui();

    QString Arquivo() const;
    QString ArquivoAnterior() const;
    // Where Conclui kept the older SPED_.TXT of another company or period;
    // empty when it kept none.
    QString Guardado() const { return m_guardado; }
    // The name an older SPED_.TXT of that taxpayer and month is kept under
    // (the first one tried: `n` 1; then -2, -3 ...).
    static QString NomeGuardado(const QByteArray &documento, const QDate &inicio, int n = 1);
    qint64 QtdLinhas() const { return m_linhas; }

    // Whether a file name is one Abre gives its temporary file: "SPED.TXT."
    // and six letters or digits.
    static bool NomeTemporario(const QString &nome);
    // Removes from `pasta` the temporary files of runs that were killed
    // (files named as NomeTemporario accepts, nothing else; never the
    // "SPED_.TXT." names Conclui uses, which may hold the only copy of the
    // older file). Call it only while no other run can write in the folder.
    // Returns the paths removed; `falhas` gets those that could not be.
    static QStringList RemoveTemporarios(const QString &pasta, QStringList *falhas = nullptr);

    // Windows-1252 encoding; characters it lacks become '?'.
    static QByteArray ParaWindows1252(const QString &texto);

private:
    void Descarrega();
    // Closes and removes the temporary file, then raises the message.
    [[noreturn]] void Falha(const QString &mensagem);
    void Descarta();
    // A name beside `base` that no file has yet.
    QString NomeLivre(const QString &base) const;
    // The taxpayer and period of the older SPED_.TXT when neither the new
    // file nor the current SPED.TXT is of them (it is to be kept); nullopt
    // when it may be dropped.
    std::optional<AberturaEfd::Identificacao> AnteriorParaGuardar() const;

    TSistemaArquivos &m_sistema;
    QString m_pasta;
    QString m_temporario; // empty once moved into place or removed
    int m_descritor = -1;
    QByteArray m_buffer;
    qint64 m_linhas = 0;
    QByteArray m_primeiraLinha; // the new file's 0000, as written
    QString m_guardado;
};
