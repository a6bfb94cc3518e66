#pragma once

#include "conferencia/TConferenciaXml.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <functional>

// The XMLs under a folder: its files and subfolders, and the members of the
// ZIP archives in it (and of ZIPs inside those), read in memory one at a
// time. A member's name only ever names it in a finding; nothing is written
// to disk. Sizes are checked before anything is read: an XML larger than
// the bound, a member whose compression ratio betrays a bomb, or one that
// turns out larger than it declared, is refused with a finding.
namespace ConferenciaXml {

class PercursoXml
{
public:
    // One XML, by where it came from ("sub/nota.xml", "notas.zip:2024/nota.xml").
    std::function<void(const QString &origem, const QByteArray &conteudo)> aoLer;
    // One XML or archive refused: the rule ("XML-23" ...) and why.
    std::function<void(const QString &origem, const char *regra, const QString &motivo)> aoRecusar;

    qint64 outrosArquivos = 0; // neither .xml nor .zip

    explicit PercursoXml(const TLimitesXml &limites) : m_limites(limites) {}

    // Walks the folder in the order of the paths; why it could not, or empty.
    QString Percorre(const QString &pasta);

private:
    void LePasta(const QString &pasta, int nivel);
    void LeArquivoXml(const QString &caminho, const QString &origem);
    void LeZip(const QString &caminho, const QString &origem);
    void LeZipEmMemoria(QByteArray dados, const QString &origem, int nivel);
    // The members of an open archive (a zip_t).
    void LeMembros(void *zip, const QString &origem, int nivel);

    TLimitesXml m_limites;
    QDir m_raiz;
};

} // namespace ConferenciaXml
