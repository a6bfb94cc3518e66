#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

// SPED.TXT being written. The lines go to a temporary file in the output
// folder; only Conclui puts it in place (the previous SPED.TXT becomes
// SPED_.TXT). A run that fails before that leaves both files as they were.
class TArquivoSped
{
public:
    explicit TArquivoSped(QString pastaSaida);
    ~TArquivoSped(); // discards the temporary file unless Conclui ran

    // Creates the folder if needed and opens the temporary file.
    void Abre();
    // One line: Windows-1252 bytes, CR LF.
    void GravaLinha(const QString &linha);
    // Flushes, then SPED_.TXT is deleted, SPED.TXT becomes SPED_.TXT and the
    // new file becomes SPED.TXT.
    void Conclui();

    QString Arquivo() const;
    QString ArquivoAnterior() const;
    qint64 QtdLinhas() const { return m_linhas; }

    // Windows-1252 encoding; characters it lacks become '?'.
    static QByteArray ParaWindows1252(const QString &texto);

private:
    void Descarrega();

    QString m_pasta;
    std::unique_ptr<QTemporaryFile> m_temp;
    QByteArray m_buffer;
    qint64 m_linhas = 0;
};
