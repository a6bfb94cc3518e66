#pragma once

#include "erp/ParametrosConexao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

// Another program on the ERP (a cashier editing a record): on a thread of its
// own, one connection holds an uncommitted UPDATE of a record, so that a run
// writing that record waits for it; a second connection of the same thread
// watches the engine (MON$STATEMENTS) for the run's statement waiting, and
// then lets the record go as the test says, or does something else.
class OutroPrograma
{
public:
    enum class Depois { Mantem, Confirma, Desfaz };

    // Returns once the record is held; raises when the UPDATE failed.
    OutroPrograma(const TParametrosConexao &p, const QString &bloqueio) : m_p(p), m_bloqueio(bloqueio)
    {
        m_thread = std::thread([this] { Executa(); });
        std::unique_lock<std::mutex> l(m_trava);
        m_sinal.wait(l, [this] { return m_pronto; });
        if (!m_falha.isEmpty()) {
            l.unlock();
            m_thread.join();
            throw std::runtime_error(m_falha.toStdString());
        }
    }

    // Rolls the record back (unless it was already let go) and disconnects.
    ~OutroPrograma()
    {
        {
            std::lock_guard<std::mutex> l(m_trava);
            m_fim = true;
        }
        m_sinal.notify_all();
        m_thread.join();
    }

    OutroPrograma(const OutroPrograma &) = delete;
    OutroPrograma &operator=(const OutroPrograma &) = delete;

    // Once a statement whose text starts with `inicio` is executing on the
    // engine (it waits for the record), and `folgaMs` later: commit or roll
    // back the record (or keep it), then call `acao` on this thread.
    void AoEsperar(const QString &inicio, int folgaMs, Depois depois, std::function<void()> acao = {})
    {
        {
            std::lock_guard<std::mutex> l(m_trava);
            m_inicio = inicio;
            m_folgaMs = folgaMs;
            m_depois = depois;
            m_acao = std::move(acao);
        }
        m_sinal.notify_all();
    }

    // Whether the statement was seen waiting.
    bool Esperou()
    {
        std::lock_guard<std::mutex> l(m_trava);
        return m_esperou;
    }

private:
    QSqlDatabase Conecta(const QString &nome)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
        if (!m_p.Servidor.isEmpty()) {
            db.setHostName(m_p.Servidor);
            db.setPort(m_p.Porta.toInt());
        }
        db.setDatabaseName(m_p.Banco);
        db.setUserName(m_p.Usuario);
        db.setPassword(m_p.Senha);
        db.open();
        return db;
    }

    // True when a statement starting with m_inicio is executing.
    bool Executando(QSqlDatabase &monitor, const QString &inicio)
    {
        QSqlQuery q(monitor);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                 "AND MON$SQL_TEXT STARTING WITH :INICIO"));
        q.bindValue(QStringLiteral(":INICIO"), inicio);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    void Executa()
    {
        const QString id = QString::number(quintptr(this), 16);
        const QString nomeBloqueio = QStringLiteral("outro-bloqueio-") + id;
        const QString nomeMonitor = QStringLiteral("outro-monitor-") + id;
        {
            QSqlDatabase bloqueio = Conecta(nomeBloqueio);
            QSqlDatabase monitor = Conecta(nomeMonitor);
            bool emTransacao = false;
            {
                std::lock_guard<std::mutex> l(m_trava);
                if (!bloqueio.isOpen() || !monitor.isOpen()) {
                    m_falha = bloqueio.lastError().text() + monitor.lastError().text();
                } else if (!bloqueio.transaction()) {
                    m_falha = bloqueio.lastError().text();
                } else {
                    emTransacao = true;
                    QSqlQuery q(bloqueio);
                    if (!q.exec(m_bloqueio))
                        m_falha = q.lastError().text();
                }
                m_pronto = true;
            }
            m_sinal.notify_all();
            if (m_falha.isEmpty())
                Acompanha(bloqueio, monitor, emTransacao);
            else if (emTransacao)
                bloqueio.rollback();
            bloqueio.close();
            monitor.close();
        }
        QSqlDatabase::removeDatabase(nomeBloqueio);
        QSqlDatabase::removeDatabase(nomeMonitor);
    }

    void Acompanha(QSqlDatabase &bloqueio, QSqlDatabase &monitor, bool emTransacao)
    {
        // A run that never gives up must not hang the test: the record is let
        // go after a minute, and the test then fails on what the run did.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::unique_lock<std::mutex> l(m_trava);
        for (;;) {
            m_sinal.wait_for(l, std::chrono::milliseconds(20));
            if (m_fim)
                break;
            if (emTransacao && std::chrono::steady_clock::now() > limite)
                emTransacao = !bloqueio.rollback();
            if (m_inicio.isEmpty() || m_esperou)
                continue;
            const QString inicio = m_inicio;
            l.unlock();
            const bool executando = Executando(monitor, inicio);
            l.lock();
            if (!executando)
                continue;
            m_esperou = true;
            const int folga = m_folgaMs;
            const Depois depois = m_depois;
            const std::function<void()> acao = m_acao;
            l.unlock();
            QThread::msleep(folga);
            if (depois == Depois::Confirma && emTransacao)
                emTransacao = !bloqueio.commit();
            else if (depois == Depois::Desfaz && emTransacao)
                emTransacao = !bloqueio.rollback();
            if (acao)
                acao();
            l.lock();
        }
        l.unlock();
        if (emTransacao)
            bloqueio.rollback();
    }

    TParametrosConexao m_p;
    QString m_bloqueio;
    std::thread m_thread;
    std::mutex m_trava;
    std::condition_variable m_sinal;
    bool m_pronto = false;
    bool m_fim = false;
    bool m_esperou = false;
    QString m_falha;
    QString m_inicio;
    int m_folgaMs = 0;
    Depois m_depois = Depois::Mantem;
    std::function<void()> m_acao;
};
