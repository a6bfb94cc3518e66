#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TSistemaArquivos;

// The whole log of a run, saved in a file beside its staging file. The lines
// that come before that file exists wait in memory; from then on they go to
// the file through a small buffer, so a long run does not keep its log in
// memory.
class TLogGeracao
{
public:
    explicit TLogGeracao(TSistemaArquivos *sistema = nullptr);
    ~TLogGeracao(); // closes the file, ignoring errors

    TLogGeracao(const TLogGeracao &) = delete;
    TLogGeracao &operator=(const TLogGeracao &) = delete;

    // One line (UTF-8, LF). A write error is kept and reported by Fecha.
    void Adiciona(const QString &linha);
    // Creates the file (replacing none) and writes the lines so far.
    void Abre(const QString &caminho);
    bool Aberto() const { return !m_arquivo.isEmpty() && !m_fechado; }
    QString Arquivo() const { return m_arquivo; }
    // Writes what is buffered, syncs and closes the file; returns the first
    // error met since Abre ("" when all went well). Lines that come later are
    // not kept.
    QString Fecha();
    // Appends one line to the file of a log already closed: how a run ended
    // once its log was on disk. Returns the error ("" when it went well).
    QString Acrescenta(const QString &linha);

private:
    void Descarrega();
    void Anota(const QString &operacao, int erro);

    TSistemaArquivos &m_sistema;
    QString m_arquivo;
    int m_descritor = -1;
    QStringList m_pendentes;
    QByteArray m_buffer;
    QString m_erro;
    bool m_fechado = false;
};
