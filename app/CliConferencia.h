#pragma once

#include <QString>
#include <QStringList>

// The EFD ICMS/IPI file against the NF-e/NFC-e XMLs of a folder:
//   --conferir-xml PASTA ARQUIVO   a file already written, without the ERP
//   --xml PASTA                    beside a generation: the file just written
namespace Cli {

struct PedidoConferencia
{
    QString pasta;   // the XMLs; empty: not asked
    QString arquivo; // --conferir-xml: the file; empty with --xml
    bool Avulsa() const { return !arquivo.isEmpty(); }
};

// Takes --conferir-xml (with its folder and file) or --xml (with its folder)
// out of `argumentos`; false with the reason in `erro` when misused.
bool ExtraiConferencia(QStringList &argumentos, PedidoConferencia &pedido, QString &erro);

// Prints the findings (errors first), the summary and "Conferência com os
// XMLs: N erros, M advertências". Ok when everything matches, ComErros with
// findings, SemArquivo when the file or the folder cannot be read.
int ConfereXml(const QString &pasta, const QString &arquivo);

// The same for the file a run has just written, without the closing count,
// which goes to `desfecho` ("N erros e M advertências na conferência com os
// XMLs"); a folder that cannot be read counts as a finding. Ok or ComErros.
int ConfereGerado(const QString &arquivo, const QString &pasta, QString &desfecho);

} // namespace Cli
