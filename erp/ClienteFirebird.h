#pragma once

#include <QSqlDatabase>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the program needs of the Firebird client library beneath Qt's QIBASE
// driver, besides what the driver does.
namespace ClienteFirebird {

// Qt 6 hands the client file names in UTF-8 whatever the locale says, and the
// client converts them from the character set of LC_CTYPE, which it reads
// once, at its first use: under LANG=C (cron) an accented path failed with
// "Cannot transliterate character between character sets". Makes LC_CTYPE a
// UTF-8 one (the same language, or C.UTF-8) when the environment's is not;
// the other categories stay as they are. Called once the application object
// has applied the environment's locale and before the first connection (the
// first connection calls it too); later calls do nothing.
void UsaUtf8();

} // namespace ClienteFirebird

// Watches one statement while it executes on a connection and interrupts it
// (fb_cancel_operation, from a thread of its own) when *cancelar becomes true
// or when it has run for `limite`. A lock wait ends that way within a fraction
// of a second; the statement then fails with "operation was cancelled".
class TVigiaComando
{
public:
    enum class Motivo { Nenhum, Cancelado, Limite };

    TVigiaComando(const QSqlDatabase &db, const std::atomic<bool> *cancelar, std::chrono::milliseconds limite);
    ~TVigiaComando();

    TVigiaComando(const TVigiaComando &) = delete;
    TVigiaComando &operator=(const TVigiaComando &) = delete;

    // Stops watching (the statement returned); why it was interrupted, if it was.
    Motivo Encerra();
    // How long the statement ran until Encerra.
    std::chrono::milliseconds Duracao() const { return m_duracao; }

private:
    void Vigia();

    unsigned int m_handle = 0; // the attachment (isc_db_handle)
    const std::atomic<bool> *m_cancelar;
    std::chrono::steady_clock::time_point m_inicio;
    std::chrono::milliseconds m_limite;
    std::chrono::milliseconds m_duracao{0};
    std::mutex m_trava;
    std::condition_variable m_sinal;
    bool m_encerrado = false;
    Motivo m_motivo = Motivo::Nenhum;
    std::thread m_thread;
};
