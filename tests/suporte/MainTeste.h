#pragma once

#include "ServidorTeste.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QtTest>

#include <clocale>
#include <cstdio>

// Test functions whose name ends with "PeloServidor" need the private Firebird
// server that scripts/test starts (SPED_TESTE_SERVIDOR=127.0.0.1:port, read
// through ServidorTeste). The program runs either the other functions
// (SPED_TESTE_GRUPO unset or "local") or only those (SPED_TESTE_GRUPO=servidor).
// Without a server the second form exits with kSemServidor, which ctest
// reports as skipped, never as passed.
namespace MainTeste {

constexpr int kSemServidor = 77;

inline bool DoServidor(const QByteArray &nome)
{
    return nome.endsWith("PeloServidor");
}

// Under SPED_TESTE_LOCALE the program must really run in that locale (the
// application object has already applied the environment's): a machine
// without it fails instead of passing under the C locale.
inline bool LocaleAtivo()
{
    const QByteArray pedido = qgetenv("SPED_TESTE_LOCALE");
    if (pedido.isEmpty())
        return true;
    const char *atual = std::setlocale(LC_NUMERIC, nullptr);
    if (!atual || QByteArray(atual) != pedido || QLocale::system().decimalPoint() != QLatin1String(",")) {
        std::fprintf(stderr, "locale %s is not available (scripts/setup generates it)\n", pedido.constData());
        return false;
    }
    return true;
}

inline int Executa(QObject &teste, int argc, char **argv)
{
    if (!LocaleAtivo())
        return 1;
    const bool servidor = qEnvironmentVariable("SPED_TESTE_GRUPO") == QLatin1String("servidor");
    // Explicit function names on the command line are run as given.
    static const QList<QByteArray> comValor{"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay",
                                            "-platform", "-seed"};
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && !comValor.contains(QByteArray(argv[i - 1])))
            return QTest::qExec(&teste, argc, argv);

    QList<QByteArray> funcoes;
    const QMetaObject *mo = teste.metaObject();
    bool temServidor = false;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private)
            continue;
        const QByteArray nome = m.name();
        if (nome.endsWith("_data") || nome == "init" || nome == "cleanup" || nome == "initTestCase"
            || nome == "cleanupTestCase")
            continue;
        temServidor = temServidor || DoServidor(nome);
        if (DoServidor(nome) == servidor)
            funcoes << nome;
    }
    if (servidor && !qEnvironmentVariableIsSet("SPED_TESTE_SERVIDOR")) {
        std::fprintf(stderr, "SPED_TESTE_SERVIDOR is not set: the server tests did not run\n");
        return kSemServidor;
    }
    if (servidor)
        ServidorTeste::Atual(); // a malformed address ends the program here
    if (!temServidor && !servidor)
        return QTest::qExec(&teste, argc, argv);
    if (funcoes.isEmpty()) {
        std::fprintf(stderr, "no test function for this part\n");
        return 1;
    }
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args << argv[i];
    args << funcoes;
    QList<char *> ptrs;
    for (QByteArray &a : args)
        ptrs << a.data();
    return QTest::qExec(&teste, int(ptrs.size()), ptrs.data());
}

} // namespace MainTeste

#define SPED_TEST_MAIN_APP(Classe, App)                                                                              \
    int main(int argc, char **argv)                                                                                  \
    {                                                                                                                \
        App app(argc, argv);                                                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                     \
        Classe teste;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return MainTeste::Executa(teste, argc, argv);                                                                \
    }
