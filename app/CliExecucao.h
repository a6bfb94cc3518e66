#pragma once

#include "app/Cli.h"

#include <QList>
#include <QString>

struct TEmpresa;
struct TResultadoValidacao;

// The command line's runs: one company's generation with its output, and the
// table that closes a run over several companies.
namespace Cli {

void Erro(const QString &texto);    // a line on standard error
void Imprime(const QString &texto); // a line on standard output

// The Firebird password: ISC_PASSWORD, the credential store, the terminal
// (without echo) or the configured default.
QString Senha();

// Prints a validation's findings and (when asked) its summary line; Ok or ComErros.
int ImprimeValidacao(const TResultadoValidacao &r, bool resumo = true);

// What the runs share: the folders and the ERP credentials.
struct Ambiente
{
    QString pastaBase;
    QString pastaSaida;
    QString usuario;
    QString senha;
    QString telefoneSuporte;
    int stagingsGuardados = 10; // staging files kept per company
    int stagingsMaximoMb = 1024; // and the megabytes they may take
};

// How one company's run ended, for the closing table.
struct ResultadoEmpresa
{
    QString alias;
    QString desfecho;        // "Arquivo gerado com SUCESSO", "Falha na conexão" ...
    int codigo = SemArquivo; // Ok, ComErros, SemArquivo, or 128 + a signal
    int erros = -1;          // error-list entries; -1 when the run did not start
    qint64 documentos = -1;  // documents in the file; -1 without a file or its summary
    QString arquivo;         // SPED.TXT, when written
};

// Connects to the company and runs one generation into `pastaSaida`,
// printing its error entries, its summary (when asked) and, last, its
// outcome: "Arquivo gerado: <path>" with the count of the entries (and of
// the validation's findings), or "Nenhum arquivo gerado".
ResultadoEmpresa GeraEmpresa(const Pedido &pedido, const TEmpresa &empresa, const Ambiente &ambiente,
                             const QString &pastaSaida, bool validar, bool resumo);

// The closing table of a run over several companies.
void ImprimeTabela(const QList<ResultadoEmpresa> &resultados);

// The exit status of a run over several companies: SemArquivo when one got
// no file, ComErros when one listed errors, Ok otherwise.
int SaidaDasEmpresas(const QList<ResultadoEmpresa> &resultados);

} // namespace Cli
