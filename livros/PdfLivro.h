#pragma once

#include "livros/DocumentosEfd.h"

#include <QString>

class QIODevice;
struct LivroConteudo;

namespace PdfLivro {

// Lays one book out into `destino` (open for writing) as a PDF: its sheets
// are counted, volume by volume, then painted with "Folha N de M" and each
// volume's terms stating its sheets. Empty, or why the book
// could not be laid out or painted. Whether the bytes reached a file is for
// the owner of `destino` to tell.
QString Imprime(QIODevice &destino, const EmpresaLivro &empresa, const LivroConteudo &livro);

} // namespace PdfLivro
