#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace LinhasArquivo {

// Reads a file in 1 MB blocks and hands `linha` each line, without its LF,
// with whether it ended with one; `linha` returns false to stop the reading.
// A first line longer than a block is handed over cut at the block (the rest
// of a binary file is not kept in memory). Returns why the file could not be
// opened or read ("Não foi possível ler o arquivo ...", "Erro ao ler o
// arquivo ..."), empty when it was read to its end or to the stop.
QString Percorre(const QString &caminho, const std::function<bool(QByteArrayView linha, bool comQuebra)> &linha);

} // namespace LinhasArquivo
