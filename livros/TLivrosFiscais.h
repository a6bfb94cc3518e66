#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The fiscal books of an EFD ICMS/IPI file, as PDF, from the file alone:
// Registro de Saídas, Registro de Entradas, Registro de Apuração do ICMS and,
// when the file has H005/H010, Registro de Inventário.
//
// The file is read as a stream: a first pass adds up the totals (maps by
// CFOP and rate), then each book is laid out twice by the same rules, once
// counting its pages (the document lines only counted) and once painting
// them with "Folha N de M", the document lines read again from the file.
// Besides the totals only the participants (0150) are kept, and for the
// inventory the items (0200) while that book is painted.
//
// Needs a QGuiApplication (fonts); the command line runs it on the
// "offscreen" platform.
struct TResultadoLivros
{
    QString erro;            // empty: every book written
    bool arquivoRecusado = false; // the file could not be read or is not an EFD ICMS/IPI file
    QStringList arquivos;    // the PDFs written, in the books' order (none when any failed)
    bool Ok() const { return erro.isEmpty(); }
};

namespace LivrosFiscais {

// Writes the books of `arquivo` into `pasta` (created when missing), each
// named after the company and the period's first month (NomeArquivo), e.g.
// "LOJA EXEMPLO LTDA - 11222333000181 - 2026-01 - Registro de Saidas.pdf",
// so that several companies' books share a folder. The books take their names (an
// existing file is replaced) only once every one of them is written and on
// the disk; when any step fails none does, the files that had those names
// stay as they were, and `erro` names the book and the reason ("disco
// cheio", "permissão negada", "sistema de arquivos somente leitura", ...).
// `numeroLivro` is the number the terms give each book (--numero-livro).
TResultadoLivros Gera(const QString &arquivo, const QString &pasta, int numeroLivro = 1);

// "<NOME> - <CNPJ or CPF> - <AAAA-MM> - <book>.pdf" from the file's 0000: the
// name without accents, characters a file name cannot hold as "_", at most
// 40 characters; a part the file lacks is left out (the month "0000-00").
// `livro` is the book's name without accents ("Registro de Saidas").
QString NomeArquivo(const QString &nome, const QString &documento, const QDate &inicio, const QString &livro);

} // namespace LivrosFiscais
