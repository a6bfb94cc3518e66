#pragma once

#include "livros/DocumentosEfd.h"

#include <QString>

class QIODevice;
struct LivroConteudo;

namespace PdfLivro {

// Lays one book out into `destino` (open for writing) as a PDF: its pages
// are counted until the count holds (the closing lines state it and may take
// one more line), then painted with "Folha N de M". Empty, or why the book
// could not be laid out or painted. Whether the bytes reached a file is for
// the owner of `destino` to tell.
QString Imprime(QIODevice &destino, const EmpresaLivro &empresa, const LivroConteudo &livro);

} // namespace PdfLivro
