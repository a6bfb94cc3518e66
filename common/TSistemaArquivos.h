#pragma once

#include <QString>

class QFileDevice;

// The file-system calls through which the run writes its files and puts
// SPED.TXT in place. Every call returns 0 or the operating system's error
// number (errno). The operating system's layer is used unless another one was
// installed (the tests install one that makes a chosen step fail).
class TSistemaArquivos
{
public:
    virtual ~TSistemaArquivos() = default;

    // Creates a file that must not exist yet, open for writing.
    virtual int Cria(const QString &caminho, int &descritor);
    // Writes the whole buffer (retrying short writes).
    virtual int Grava(int descritor, const char *dados, qint64 tamanho);
    // Forces the file's data to the device.
    virtual int Sincroniza(int descritor);
    virtual int Fecha(int descritor);
    // Forces the folder's entries (new and renamed names) to the device.
    virtual int SincronizaPasta(const QString &pasta);
    // Gives `de` the name `para`, replacing a file that has that name.
    virtual int Renomeia(const QString &de, const QString &para);
    // Gives `de` the name `para` only if no file has it (EEXIST otherwise):
    // the check and the rename are one step where the file system allows it.
    virtual int RenomeiaSemSubstituir(const QString &de, const QString &para);
    virtual int Remove(const QString &caminho);
    virtual bool Existe(const QString &caminho);

    // The layer in use.
    static TSistemaArquivos &Atual();
    // Installs a layer (nullptr: the operating system's again). Set it
    // between runs, never while one goes on.
    static void Define(TSistemaArquivos *camada);

    // Why a file operation failed, for the user: the common error numbers in
    // Portuguese ("arquivo ou pasta não encontrado", "permissão negada", "é uma
    // pasta", "disco cheio", "sistema de arquivos somente leitura"), the
    // operating system's text for the others.
    static QString Motivo(int erro);
    // The same for a QFile (or other file device) whose open, read or write failed.
    static QString Motivo(const QFileDevice &arquivo);

    // Whether a folder can receive the run's files: it is created (with its
    // parents) when missing and a scratch file is written in it and removed.
    // Empty when it can; otherwise the reason, in Portuguese. `criacao` tells
    // whether it was the folder's creation that failed.
    static QString MotivoPasta(const QString &pasta, bool *criacao = nullptr);

    // A name made of an alias that stays inside its folder: characters that
    // could leave the folder or that file systems refuse become "_", and it
    // never is empty, "." or "..", nor hidden.
    static QString NomeSeguro(const QString &alias);
};
