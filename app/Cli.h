#pragma once

#include <QDate>
#include <QStringList>

// The command line: one generation for one company of the configuration
// store, without any window.
namespace Cli {

enum Saida {
    Ok = 0,          // file written, error list empty
    ComErros = 1,    // file written with error-list entries
    SemArquivo = 2,  // no file written
    UsoInvalido = 64 // bad usage
};

// Runs the command line; `hoje` is the date the default period is taken from.
int Executa(const QStringList &argumentos, const QDate &hoje = QDate::currentDate());

} // namespace Cli
