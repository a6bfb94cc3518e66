#include "erp/ClienteFirebird.h"

#include <QByteArray>
#include <QList>
#include <QSqlDriver>
#include <QVariant>

#include <clocale>
#include <langinfo.h>

#include <ibase.h>

namespace {

bool CodificacaoUtf8()
{
    const char *codificacao = nl_langinfo(CODESET);
    return codificacao && (qstricmp(codificacao, "UTF-8") == 0 || qstricmp(codificacao, "utf8") == 0);
}

// How often a watched statement looks at the cancel flag and its time.
constexpr std::chrono::milliseconds kIntervaloVigia{50};

} // namespace

void ClienteFirebird::UsaUtf8()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        if (CodificacaoUtf8())
            return;
        // The language of LC_CTYPE without its encoding or variant
        // ("pt_BR.ISO-8859-1", "de_DE@euro"); C and POSIX have none.
        QByteArray idioma = std::setlocale(LC_CTYPE, nullptr);
        if (const qsizetype ponto = idioma.indexOf('.'); ponto >= 0)
            idioma.truncate(ponto);
        if (const qsizetype arroba = idioma.indexOf('@'); arroba >= 0)
            idioma.truncate(arroba);
        QList<QByteArray> candidatos;
        if (!idioma.isEmpty() && idioma != "C" && idioma != "POSIX")
            candidatos << idioma + ".UTF-8";
        candidatos << "C.UTF-8" << "C.utf8";
        for (const QByteArray &c : std::as_const(candidatos))
            if (std::setlocale(LC_CTYPE, c.constData()) && CodificacaoUtf8())
                return;
    });
}

TVigiaComando::TVigiaComando(const QSqlDatabase &db, const std::atomic<bool> *cancelar,
                             std::chrono::milliseconds limite)
    : m_cancelar(cancelar), m_inicio(std::chrono::steady_clock::now()), m_limite(limite)
{
    if (db.driver())
        m_handle = db.driver()->handle().value<isc_db_handle>();
    m_thread = std::thread([this] { Vigia(); });
}

TVigiaComando::~TVigiaComando()
{
    Encerra();
}

TVigiaComando::Motivo TVigiaComando::Encerra()
{
    {
        std::lock_guard<std::mutex> l(m_trava);
        if (!m_encerrado) {
            m_encerrado = true;
            m_duracao = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_inicio);
        }
    }
    m_sinal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_motivo;
}

void TVigiaComando::Vigia()
{
    std::unique_lock<std::mutex> l(m_trava);
    while (!m_encerrado) {
        m_sinal.wait_for(l, kIntervaloVigia);
        if (m_encerrado)
            break;
        if (m_motivo == Motivo::Nenhum) {
            if (m_cancelar && m_cancelar->load())
                m_motivo = Motivo::Cancelado;
            else if (std::chrono::steady_clock::now() - m_inicio >= m_limite)
                m_motivo = Motivo::Limite;
        }
        // Asked again at every turn: a request that reaches the engine before
        // the statement does is ignored.
        if (m_motivo != Motivo::Nenhum && m_handle) {
            ISC_STATUS_ARRAY status;
            isc_db_handle handle = m_handle;
            fb_cancel_operation(status, &handle, fb_cancel_raise);
        }
    }
}
