#pragma once

#include <QString>
#include <QStringList>

// --livros ARQUIVO [--saida PASTA] [--numero-livro N]: the fiscal books (PDF) of an EFD ICMS/IPI
// file, without the ERP.
namespace Cli {

struct PedidoLivros
{
    bool pedido = false;
    QString arquivo;
    QString pasta; // empty: the file's own folder
    int numero = 1; // --numero-livro: the number the terms give the books
};

// Whether the arguments (argv as main gets it) ask for the books: the
// program then starts a QGuiApplication on the "offscreen" platform.
bool PedeLivros(int argc, char **argv);

// Takes --livros (and its --saida) out of `argumentos`; false with the
// reason in `erro` when they are misused (no file, other options beside it).
bool ExtraiLivros(QStringList &argumentos, PedidoLivros &pedido, QString &erro);

// Writes the books and prints "Livro gravado: <caminho>" for each. Ok; or
// SemArquivo with the reason (and "Nenhum livro gravado.") when the file
// cannot be read, is not an EFD ICMS/IPI file or any book cannot be written:
// then no book of the run is left in the folder, and the books it had before
// are as they were.
int Livros(const PedidoLivros &pedido);

} // namespace Cli
