#include "TArquivoSped.h"

#include "ErroSped.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

constexpr qsizetype kTamanhoBuffer = 1 << 16;

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
const char16_t kCp1252Alto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ByteWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252Alto[i] == c && c != 0)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray TArquivoSped::ParaWindows1252(const QString &texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
            ++i; // one character outside the code page
            r.append('?');
            continue;
        }
        r.append(ByteWindows1252(c));
    }
    return r;
}

TArquivoSped::TArquivoSped(QString pastaSaida)
    : m_pasta(std::move(pastaSaida))
{
}

TArquivoSped::~TArquivoSped() = default;

QString TArquivoSped::Arquivo() const
{
    return QDir(m_pasta).absoluteFilePath(QStringLiteral("SPED.TXT"));
}

QString TArquivoSped::ArquivoAnterior() const
{
    return QDir(m_pasta).absoluteFilePath(QStringLiteral("SPED_.TXT"));
}

void TArquivoSped::Abre()
{
    m_temp = std::make_unique<QTemporaryFile>(QDir(m_pasta).absoluteFilePath(QStringLiteral("SPED.TXT.XXXXXX")));
    m_temp->setAutoRemove(true);
    if (!m_temp->open())
        throw ESpedErro(QStringLiteral("Não foi possível criar o arquivo em %1: %2")
                            .arg(QDir::toNativeSeparators(m_pasta), m_temp->errorString()));
    m_buffer.reserve(kTamanhoBuffer + 4096);
    m_linhas = 0;
}

void TArquivoSped::Descarrega()
{
    if (m_buffer.isEmpty())
        return;
    if (m_temp->write(m_buffer) != m_buffer.size())
        throw ESpedErro(QStringLiteral("Erro ao gravar %1: %2").arg(QDir::toNativeSeparators(Arquivo()), m_temp->errorString()));
    m_buffer.clear();
}

void TArquivoSped::GravaLinha(const QString &linha)
{
    m_buffer += ParaWindows1252(linha);
    m_buffer += "\r\n";
    ++m_linhas;
    if (m_buffer.size() >= kTamanhoBuffer)
        Descarrega();
}

void TArquivoSped::Conclui()
{
    Descarrega();
    if (!m_temp->flush())
        throw ESpedErro(QStringLiteral("Erro ao gravar %1: %2").arg(QDir::toNativeSeparators(Arquivo()), m_temp->errorString()));
    m_temp->close();
    m_temp->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);

    const QString atual = Arquivo();
    const QString anterior = ArquivoAnterior();
    if (QFile::exists(anterior) && !QFile::remove(anterior))
        throw ESpedErro(QStringLiteral("Não foi possível apagar %1").arg(QDir::toNativeSeparators(anterior)));
    if (QFile::exists(atual) && !QFile::rename(atual, anterior))
        throw ESpedErro(QStringLiteral("Não foi possível renomear %1").arg(QDir::toNativeSeparators(atual)));
    if (!m_temp->rename(atual)) {
        const QString erro = m_temp->errorString();
        QFile::rename(anterior, atual); // put the previous file back
        throw ESpedErro(QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(atual), erro));
    }
    m_temp->setAutoRemove(false);
    m_temp.reset();
}
