#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <optional>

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

// Whose file it is and of which period, as its 0000 line says.
struct Identificacao
{
    QByteArray cnpj; // letters in upper case
    QByteArray cpf;
    QString nome;
    QDate inicio, fim;

    // The CNPJ, or the CPF of a file that has none.
    QByteArray Documento() const { return cnpj.isEmpty() ? cpf : cnpj; }
    // The same taxpayer and the same period.
    bool MesmaEscrituracao(const Identificacao &outra) const
    {
        return Documento() == outra.Documento() && inicio == outra.inicio && fim == outra.fim;
    }
};

// The taxpayer and period of a first line (fields by the layout of its
// COD_VER); nullopt when the line does not start an EFD ICMS/IPI file.
std::optional<Identificacao> Identifica(QByteArrayView primeiraLinha);
// The same for a file on disk, by its first line; nullopt also when it
// cannot be read.
std::optional<Identificacao> IdentificaArquivo(const QString &caminho);

} // namespace AberturaEfd
