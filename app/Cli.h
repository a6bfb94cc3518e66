#pragma once

#include <QDate>
#include <QStringList>

#include <optional>

#include "TOpcoesGeracao.h"

// The command line: one generation for one company of the configuration
// store, without any window.
namespace Cli {

enum Saida {
    Ok = 0,          // file written, error list empty
    ComErros = 1,    // file written with error-list entries
    SemArquivo = 2,  // no file written
    UsoInvalido = 64 // bad usage
};

// What the arguments ask for. Interpreta returns Ok, or UsoInvalido /
// SemArquivo with the reason in `erro`.
struct Pedido
{
    QString alias;
    QString pastaBase; // empty: the configured one
    QString pastaSaida; // empty: the configured one
    bool log = false;
    bool ajuda = false;
    TOpcoesGeracao opcoes; // period and choices; folders and connection filled later
    // The ICMS assessment's values given on the line.
    std::optional<qint64> saldoCredorAnterior;
    std::optional<int> diaVencimentoIcms;
    std::optional<QString> codigoReceitaIcms;
    QString cnpj; // the company's, read before the run when the assessment is asked for
};
int Interpreta(const QStringList &argumentos, const QDate &hoje, Pedido &pedido, QString &erro);

// Runs the command line; `hoje` is the date the default period is taken from.
int Executa(const QStringList &argumentos, const QDate &hoje = QDate::currentDate());

} // namespace Cli
