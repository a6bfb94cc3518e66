#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a file is an EFD ICMS/IPI file at all, from its first line: the
// pre-validation and the fiscal books refuse the same files with the same words.
namespace AberturaEfd {

// Why the first line (as read, without its LF; a UTF-8 BOM and a CR are
// tolerated) is not the start of an EFD ICMS/IPI file; empty when it is.
QString Recusa(QByteArrayView primeiraLinha);

// "O arquivo não é um arquivo da EFD ICMS/IPI: <recusa>"
QString Mensagem(const QString &recusa);

// The message of a file without any line.
QString MensagemVazio();

} // namespace AberturaEfd
