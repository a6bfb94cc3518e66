#pragma once

#include "app/Cli.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

struct TEmpresa;
struct TResultadoValidacao;

// The command line's runs: one company's generation with its output, and the
// table that closes a run over several companies.
namespace Cli {

void Erro(const QString &texto);    // a line on standard error
void Imprime(const QString &texto); // a line on standard output

// The lines of one company's run, kept to be printed whole when it ends
// (several companies at once never mix their lines). Any thread may add.
class SaidaGuardada
{
public:
    void Adiciona(bool erro, const QString &texto);
    // Prints what was kept, in order, each line on its own stream; empties it.
    void Descarrega();

private:
    QMutex m_trava;
    QList<QPair<bool, QString>> m_linhas;
};

// While it lives, Erro and Imprime of the calling thread go to `saida`
// (nullptr: straight to the terminal).
class DesviaSaida
{
public:
    explicit DesviaSaida(SaidaGuardada *saida);
    ~DesviaSaida();
    DesviaSaida(const DesviaSaida &) = delete;
    DesviaSaida &operator=(const DesviaSaida &) = delete;

private:
    SaidaGuardada *m_anterior;
};
// Where this thread's lines go now (nullptr: the terminal).
SaidaGuardada *SaidaAtual();

// The Firebird password: ISC_PASSWORD, the credential store, the terminal
// (without echo) or the configured default.
QString Senha();

// Prints a validation's findings, the signature's line when the file has one,
// and (when asked) its summary line; Ok or ComErros.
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

// Runs `quantas` companies, `gera(i)` each; a company a signal kept from
// running has no result. In sequence: one after the other, their lines as
// they come. At once: up to `simultaneas` at a time, each in its own thread
// with its own connections and staging, its lines printed whole when it
// ends; the results in the order of the companies.
using GeraUma = std::function<ResultadoEmpresa(qsizetype)>;
QList<std::optional<ResultadoEmpresa>> GeraEmSequencia(qsizetype quantas, const GeraUma &gera);
QList<std::optional<ResultadoEmpresa>> GeraAoMesmoTempo(qsizetype quantas, int simultaneas, const GeraUma &gera);

// The closing table of a run over several companies.
void ImprimeTabela(const QList<ResultadoEmpresa> &resultados);

// The exit status of a run over several companies: SemArquivo when one got
// no file, ComErros when one listed errors, Ok otherwise.
int SaidaDasEmpresas(const QList<ResultadoEmpresa> &resultados);

} // namespace Cli
