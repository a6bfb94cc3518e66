#pragma once

#include "generation/IRetornoGeracao.h"
#include "generation/TTrabalhoGeracao.h"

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

// A whole run as the window and the command line start it: the run's job
// (without its validation, which the benchmarks time apart), its reports
// handed to `retorno` from the job's thread.
inline TResultadoGeracao ExecutaComoTrabalho(const TOpcoesGeracao &op, IRetornoGeracao &retorno)
{
    TTrabalhoGeracao::Pedido pedido;
    pedido.opcoes = op;
    pedido.validar = false;
    pedido.mensagemFinal = true;
    TTrabalhoGeracao t(pedido);
    t.Repassa(retorno);
    t.Inicia();
    t.Espera();
    return t.Resultado();
}
