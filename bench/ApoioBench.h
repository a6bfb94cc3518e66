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
    const auto liga = [&t](auto sinal, auto faz) { QObject::connect(&t, sinal, &t, faz, Qt::DirectConnection); };
    liga(&TTrabalhoGeracao::LinhaLog, [&retorno](const QString &l) { retorno.AdicionarLinhaLog(l); });
    liga(&TTrabalhoGeracao::Erro, [&retorno](const QString &m, const QString &d) { retorno.AdicionarErro(m, d); });
    liga(&TTrabalhoGeracao::Progresso, [&retorno](const QString &x, const QString &r) { retorno.MostraProgresso(x, r); });
    liga(&TTrabalhoGeracao::Andamento, [&retorno](const TAndamento &a) { retorno.MostraAndamento(a); });
    liga(&TTrabalhoGeracao::Mensagem,
         [&retorno](IRetornoGeracao::Gravidade g, const QString &x) { retorno.MostraMensagem(g, x); });
    liga(&TTrabalhoGeracao::Iniciada, [&retorno] { retorno.ExecucaoIniciada(); });
    t.Inicia();
    t.Espera();
    return t.Resultado();
}
