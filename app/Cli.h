#pragma once

#include <QDate>
#include <QStringList>

#include <optional>

#include "generation/IRetornoGeracao.h"
#include "generation/TOpcoesGeracao.h"

// The command line: generations for one or several companies of the
// configuration store, without any window.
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
    QString alias;       // the first company asked for
    QStringList aliases; // every company asked for (--empresa repeated or A,B,C), without repeats
    bool todas = false;  // --todas: every company of LUMA.CFG
    bool resumo = false; // --resumo: the run summary after each file
    QString pastaBase; // empty: the configured one
    QString pastaSaida; // empty: the configured one
    bool log = false;
    bool ajuda = false;
    int paralelo = 1; // --paralelo: companies run at once (0 given: the machine's cores)
    QString pastaXml; // --xml: the NF-e/NFC-e XMLs the file written is compared with; empty: no comparison
    TOpcoesGeracao opcoes; // period and choices; folders and connection filled later
    // The ICMS assessment's values given on the line.
    std::optional<qint64> saldoCredorAnterior;
    std::optional<int> diaVencimentoIcms;
    std::optional<QString> codigoReceitaIcms;
};
int Interpreta(const QStringList &argumentos, const QDate &hoje, Pedido &pedido, QString &erro);

// Several companies (or --todas): each run writes into its own folder under
// the output folder, named after the company's alias.
bool VariasEmpresas(const Pedido &pedido);
// The folder name of an alias: characters that could leave the output folder
// or that file systems refuse become "_".
QString PastaDaEmpresa(const QString &alias);

// The status line shown on a terminal while a run goes on.
QString LinhaAndamento(const TAndamento &andamento);

// Installs Qt's own Portuguese (Brazil) texts (qtbase_pt_BR.qm of
// qt6-translations-l10n) in the application; false when they are not found.
bool InstalaTraducoes();

// Runs the command line; `hoje` is the date the default period is taken from.
int Executa(const QStringList &argumentos, const QDate &hoje = QDate::currentDate());

// --validar: alone with a file it validates that file; beside a generation it
// validates the file just written. Takes the option out of `argumentos`;
// false with the reason in `erro` when it is misused.
struct PedidoValidacao
{
    bool pedida = false;
    QString arquivo; // the file to validate without a generation
    QString anterior; // --anterior: the same company's file of the month before, beside `arquivo`
};
bool ExtraiValidacao(QStringList &argumentos, PedidoValidacao &pedido, QString &erro);

// Prints the findings of a file (errors first, then warnings), the line of
// its signature when it has one and the line "Validação: N erros, M
// advertências". Ok without errors, ComErros with errors, SemArquivo when the
// file cannot be read. With `anterior` the balances carried from that file
// (the month before) are compared too.
int Valida(const QString &arquivo, const QString &anterior = QString());

} // namespace Cli
