#pragma once

#include <functional>

// SIGINT and SIGTERM end a run through its cancel path, whatever the Firebird
// client library does with signals: Instala blocks both in the calling thread
// before any other thread exists (so every thread, the client library's
// included, inherits the mask and no handler ever runs) and starts one thread
// that waits for them with sigwait. A second signal ends the process at once.
namespace Sinais {

void Instala();

// The first signal received, 0 while none.
int Recebido();

// What the first signal does (called on the waiting thread, under a lock that
// DefineAcao also takes, so the action never outlives what it refers to).
// An empty function removes it.
void DefineAcao(std::function<void(int)> acao);

} // namespace Sinais
