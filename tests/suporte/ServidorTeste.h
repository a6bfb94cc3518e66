#pragma once

#include "erp/CadastroEmpresas.h"

#include <QString>
#include <QtGlobal>

// The private Firebird server that scripts/test starts for the functions
// ending in PeloServidor. scripts/test passes its address as
// SPED_TESTE_SERVIDOR=127.0.0.1:<port> (the port is FB_TESTE_PORTA, 3099
// unless set); every test that goes over TCP takes the address from here, so
// that it reaches that server and no other one.
namespace ServidorTeste {

struct Endereco
{
    QString host;
    int porta = 0;
};

// The server's address; ends the program when SPED_TESTE_SERVIDOR is not a
// port on 127.0.0.1 (the tests never go anywhere else).
inline Endereco Atual()
{
    const QString valor = qEnvironmentVariable("SPED_TESTE_SERVIDOR");
    const qsizetype dois = valor.lastIndexOf(u':');
    bool ok = false;
    const int porta = dois > 0 ? valor.mid(dois + 1).toInt(&ok) : 0;
    if (!ok || porta <= 0 || porta > 65535 || valor.left(dois) != QLatin1String("127.0.0.1"))
        qFatal("SPED_TESTE_SERVIDOR must be 127.0.0.1:<port>, not \"%s\"", qPrintable(valor));
    return {valor.left(dois), porta};
}

inline QString Host()
{
    return Atual().host;
}

inline int Porta()
{
    return Atual().porta;
}

// The PORTA of a LUMA.CFG entry that goes to the server.
inline QString PortaTexto()
{
    return QString::number(Porta());
}

// The CAMINHO of a LUMA.CFG entry for a database file opened by the server.
inline QString Caminho(const QString &arquivo)
{
    return Host() + u':' + arquivo;
}

// A LUMA.CFG entry for a database file opened by the server.
inline TEmpresa Empresa(const QString &alias, const QString &nome, const QString &arquivo)
{
    return {alias, nome, Caminho(arquivo), PortaTexto()};
}

} // namespace ServidorTeste
