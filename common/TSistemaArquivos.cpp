#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TSistemaArquivos *&Instalada()
{
    static TSistemaArquivos *camada = nullptr;
    return camada;
}

} // namespace

TSistemaArquivos &TSistemaArquivos::Atual()
{
    static TSistemaArquivos sistema;
    return Instalada() ? *Instalada() : sistema;
}

void TSistemaArquivos::Define(TSistemaArquivos *camada)
{
    Instalada() = camada;
}

namespace {

// The error numbers told in Portuguese, whatever the system's language.
const int kErrosConhecidos[] = {ENOENT, EACCES, EPERM, EISDIR, ENOSPC, EDQUOT, EROFS, ENOTDIR};

} // namespace

QString TSistemaArquivos::Motivo(int erro)
{
    switch (erro) {
    case ENOENT:
        return QStringLiteral("arquivo ou pasta não encontrado");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disco cheio");
    case EROFS:
        return QStringLiteral("sistema de arquivos somente leitura");
    case ENOTDIR:
        return QStringLiteral("parte do caminho não é uma pasta");
    default:
        return qt_error_string(erro);
    }
}

QString TSistemaArquivos::Motivo(const QFileDevice &arquivo)
{
    // Qt words a failed call with the system's text for errno; a folder opened
    // as a file gets its own text.
    const QString texto = arquivo.errorString();
    if (const auto *f = qobject_cast<const QFile *>(&arquivo); f && QFileInfo(f->fileName()).isDir())
        return Motivo(EISDIR);
    for (const int erro : kErrosConhecidos)
        if (texto == qt_error_string(erro))
            return Motivo(erro);
    return texto;
}

QString TSistemaArquivos::MotivoPasta(const QString &pasta, bool *criacao)
{
    if (criacao)
        *criacao = false;
    if (pasta.trimmed().isEmpty())
        return QStringLiteral("pasta não informada");
    const QFileInfo info(pasta);
    if (info.exists() && !info.isDir()) {
        if (criacao)
            *criacao = true;
        return QStringLiteral("já existe um arquivo com esse nome");
    }
    if (!info.exists()) {
        if (criacao)
            *criacao = true;
        // The nearest part of the path that exists says why it cannot grow.
        QFileInfo acima(info.absoluteFilePath());
        while (!acima.exists() && !acima.isRoot() && acima.absolutePath() != acima.absoluteFilePath())
            acima = QFileInfo(acima.absolutePath());
        if (acima.exists() && !acima.isDir())
            return Motivo(ENOTDIR);
        if (!QDir().mkpath(info.absoluteFilePath()))
            return acima.exists() && !acima.isWritable() ? Motivo(EACCES)
                                                         : QStringLiteral("não foi possível criar a pasta");
        if (criacao)
            *criacao = false;
    }
    QTemporaryFile teste(QDir(info.absoluteFilePath()).filePath(QStringLiteral(".teste-gravacao-XXXXXX")));
    if (!teste.open())
        return Motivo(teste);
    if (teste.write("0", 1) != 1 || !teste.flush())
        return Motivo(teste);
    return QString();
}

QString TSistemaArquivos::NomeSeguro(const QString &alias)
{
    QString r;
    for (const QChar c : alias.trimmed())
        r += c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u' ' ? c : QChar(u'_');
    r = r.trimmed();
    // Never the folder itself or its parent, never a hidden name.
    if (r.isEmpty() || r.startsWith(u'.'))
        r.prepend(u'_');
    return r;
}

int TSistemaArquivos::Cria(const QString &caminho, int &descritor)
{
    const QByteArray nome = QFile::encodeName(caminho);
    do {
        descritor = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (descritor < 0 && errno == EINTR);
    return descritor < 0 ? errno : 0;
}

int TSistemaArquivos::Grava(int descritor, const char *dados, qint64 tamanho)
{
    while (tamanho > 0) {
        const ssize_t n = ::write(descritor, dados, size_t(tamanho));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        dados += n;
        tamanho -= n;
    }
    return 0;
}

int TSistemaArquivos::Sincroniza(int descritor)
{
    return ::fsync(descritor) == 0 ? 0 : errno;
}

int TSistemaArquivos::Fecha(int descritor)
{
    // The descriptor is released even when close reports an error.
    return ::close(descritor) == 0 || errno == EINTR ? 0 : errno;
}

int TSistemaArquivos::SincronizaPasta(const QString &pasta)
{
    const int d = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return errno;
    int erro = ::fsync(d) == 0 ? 0 : errno;
    // Some file systems (network shares) cannot sync a folder at all.
    if (erro == EINVAL || erro == ENOTSUP || erro == EBADF)
        erro = 0;
    ::close(d);
    return erro;
}

int TSistemaArquivos::Renomeia(const QString &de, const QString &para)
{
    return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0 ? 0 : errno;
}

int TSistemaArquivos::RenomeiaSemSubstituir(const QString &de, const QString &para)
{
    const QByteArray origem = QFile::encodeName(de);
    const QByteArray destino = QFile::encodeName(para);
    if (::renameat2(AT_FDCWD, origem.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the flag: a hard link cannot replace a name either.
    if (::link(origem.constData(), destino.constData()) == 0) {
        if (::unlink(origem.constData()) == 0)
            return 0;
        const int erro = errno;
        ::unlink(destino.constData());
        return erro;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (network shares, FAT): checked, then renamed.
    struct stat st;
    if (::lstat(destino.constData(), &st) == 0)
        return EEXIST;
    return ::rename(origem.constData(), destino.constData()) == 0 ? 0 : errno;
}

int TSistemaArquivos::Remove(const QString &caminho)
{
    return ::unlink(QFile::encodeName(caminho).constData()) == 0 ? 0 : errno;
}

bool TSistemaArquivos::Existe(const QString &caminho)
{
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0;
}
