#include "generation/TLogGeracao.h"

#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QFile>

namespace {

constexpr qsizetype kTamanhoBuffer = 1 << 15;

} // namespace

TLogGeracao::TLogGeracao(TSistemaArquivos *sistema)
    : m_sistema(sistema ? *sistema : TSistemaArquivos::Atual())
{
}

TLogGeracao::~TLogGeracao()
{
    Fecha();
}

void TLogGeracao::Anota(const QString &operacao, int erro)
{
    if (m_erro.isEmpty())
        m_erro = QStringLiteral("%1 %2: %3")
                     .arg(operacao, QDir::toNativeSeparators(m_arquivo), TSistemaArquivos::Motivo(erro));
}

void TLogGeracao::Abre(const QString &caminho)
{
    if (!m_arquivo.isEmpty() || m_fechado || caminho.isEmpty())
        return;
    m_arquivo = caminho;
    if (const int erro = m_sistema.Cria(caminho, m_descritor)) {
        m_descritor = -1;
        Anota(QStringLiteral("Não foi possível criar o log"), erro);
    }
    for (const QString &linha : std::as_const(m_pendentes)) {
        m_buffer += linha.toUtf8();
        m_buffer += '\n';
    }
    m_pendentes.clear();
    Descarrega();
}

void TLogGeracao::Adiciona(const QString &linha)
{
    if (m_fechado)
        return;
    if (!Aberto()) {
        m_pendentes.append(linha);
        return;
    }
    m_buffer += linha.toUtf8();
    m_buffer += '\n';
    if (m_buffer.size() >= kTamanhoBuffer)
        Descarrega();
}

void TLogGeracao::Descarrega()
{
    if (m_descritor < 0) {
        m_buffer.clear(); // nowhere to go; the error was noted
        return;
    }
    if (m_buffer.isEmpty())
        return;
    if (const int erro = m_sistema.Grava(m_descritor, m_buffer.constData(), m_buffer.size()))
        Anota(QStringLiteral("Erro ao gravar o log"), erro);
    m_buffer.clear();
}

QString TLogGeracao::Fecha()
{
    if (!Aberto()) {
        m_fechado = true;
        m_pendentes.clear();
        return QString();
    }
    Descarrega();
    if (m_descritor >= 0) {
        if (const int erro = m_sistema.Sincroniza(m_descritor))
            Anota(QStringLiteral("Erro ao gravar o log"), erro);
        if (const int erro = m_sistema.Fecha(m_descritor))
            Anota(QStringLiteral("Erro ao gravar o log"), erro);
        m_descritor = -1;
    }
    m_fechado = true;
    return m_erro;
}

QString TLogGeracao::Acrescenta(const QString &linha)
{
    if (!m_fechado || m_arquivo.isEmpty())
        return QString();
    QFile f(m_arquivo);
    // Only a log that was created: never a new file under its name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return QStringLiteral("Erro ao gravar o log %1: %2")
            .arg(QDir::toNativeSeparators(m_arquivo), TSistemaArquivos::Motivo(f));
    const QByteArray bytes = linha.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size() || !f.flush())
        return QStringLiteral("Erro ao gravar o log %1: %2")
            .arg(QDir::toNativeSeparators(m_arquivo), TSistemaArquivos::Motivo(f));
    return QString();
}
