#pragma once

#include <QString>

// The Firebird engine's common failures in the user's words: the one place
// where the erp layer turns the engine's texts into Portuguese.
namespace MotivoFalhaErp {

// The sentence for a common failure, empty for any other text:
//  - a file that is not a Firebird database, or a damaged one;
//  - a full disk (in the words the SPED file's writer uses: "Erro ao gravar
//    <file>: disco cheio");
//  - no permission on the database or on a table, naming the user;
//  - a database or file system that is read-only.
// `banco` is the database as configured, `usuario` the configured Firebird user.
QString Frase(const QString &textoMotor, const QString &banco, const QString &usuario);

// The sentence with the engine's own text on the next line (for support), or
// the engine's text alone when it is none of the common failures.
QString Explica(const QString &textoMotor, const QString &banco, const QString &usuario);

} // namespace MotivoFalhaErp
