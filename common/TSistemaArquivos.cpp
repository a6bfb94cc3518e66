#include "TSistemaArquivos.h"

#include <QFile>

#include <cerrno>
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

QString TSistemaArquivos::Motivo(int erro)
{
    return qt_error_string(erro);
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

int TSistemaArquivos::Remove(const QString &caminho)
{
    return ::unlink(QFile::encodeName(caminho).constData()) == 0 ? 0 : errno;
}

bool TSistemaArquivos::Existe(const QString &caminho)
{
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0;
}
