#pragma once

#include <QByteArray>
#include <QString>

namespace Validacao {

// What the official validator writes after the 9999 line of a file it
// accepted, before its signature: a CMS SignedData whose signed content is the
// SHA-1 of every byte before the marker.
inline constexpr char kMarcaAssinatura[] = "SBRCAAEPDR";

// Why the signature (the bytes after the marker, to the end of the file) does
// not match `sha1`, the SHA-1 of the bytes before the marker; empty when it
// matches. Only the signature against the content is judged: the signer's
// certificate and its chain of trust are not.
QString DefeitoAssinatura(const QByteArray &assinatura, const QByteArray &sha1);

} // namespace Validacao
