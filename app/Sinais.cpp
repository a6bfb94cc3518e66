#include "app/Sinais.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<int> g_recebido{0};
std::mutex g_trava;
std::function<void(int)> g_acao;

sigset_t Conjunto()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}

} // namespace

namespace Sinais {

void Instala()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        const sigset_t s = Conjunto();
        pthread_sigmask(SIG_BLOCK, &s, nullptr);
        std::thread([] {
            const sigset_t espera = Conjunto();
            for (;;) {
                int sinal = 0;
                if (sigwait(&espera, &sinal) != 0)
                    continue;
                int esperado = 0;
                if (!g_recebido.compare_exchange_strong(esperado, sinal))
                    _exit(128 + g_recebido.load()); // asked twice: stop now
                std::lock_guard<std::mutex> l(g_trava);
                if (g_acao)
                    g_acao(sinal);
                else
                    _exit(128 + sinal); // nothing under way to stop cleanly
            }
        }).detach();
    });
}

int Recebido()
{
    return g_recebido.load();
}

void DefineAcao(std::function<void(int)> acao)
{
    std::lock_guard<std::mutex> l(g_trava);
    g_acao = std::move(acao);
}

} // namespace Sinais
