#pragma once

#include "generation/IRetornoGeracao.h"

#include <cstdio>
#include <sys/resource.h>

// A run's feedback for the benchmarks: nothing shown but the run's messages
// other than its final outcome (a failure must not go unnoticed); the error
// list only counted.
class RetornoMudo : public IRetornoGeracao
{
public:
    int erros = 0;
    void AdicionarLinhaLog(const QString &) override {}
    void AdicionarErro(const QString &, const QString &) override { ++erros; }
    void MostraProgresso(const QString &, const QString &) override {}
    void MostraMensagem(Gravidade, const QString &texto) override
    {
        if (!texto.startsWith(QStringLiteral("Arquivo gerado")))
            std::fprintf(stderr, "%s\n", qPrintable(texto));
    }
    void ExecucaoIniciada() override {}
};

// The process's peak resident memory so far, in KiB.
inline long PicoMemoriaKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}
