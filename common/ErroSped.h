#pragma once

#include <QString>

#include <stdexcept>

// A failure that ends a generation run: a database statement that failed, the
// output file that cannot be written, an invalid layout version.
class ESpedErro : public std::runtime_error
{
public:
    explicit ESpedErro(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
    {
    }
    QString mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The run was cancelled by the user; it stops at its next progress step.
class ESpedCancelado : public ESpedErro
{
public:
    ESpedCancelado() : ESpedErro(QStringLiteral("Geração cancelada pelo usuário")) {}
    // A cancellation that says what the run was waiting for.
    explicit ESpedCancelado(const QString &mensagem) : ESpedErro(mensagem) {}
};
