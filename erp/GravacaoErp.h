#pragma once

#include "erp/ParametrosConexao.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <atomic>

// The run's writes to the company's database (UPDATE), each in a transaction
// of its own on a connection that reads nothing, committed at once, so that
// it holds no record for longer than the statement and the run's snapshot
// never sees an uncommitted write of its own.
//
// A record another program holds is waited for at most EsperaBloqueioMs of
// the connection ("Um registro da tabela ... está bloqueado por outro
// programa há ..."); when that program commits first, the write runs again
// on what it left. While it waits the write gives way to the run's cancel
// flag within a fraction of a second: ESpedCancelado, naming the table whose
// record it waited for once it has waited a second (a write of the run takes
// milliseconds otherwise), the plain cancellation before that.
class TGravacaoErp
{
public:
    using Parametros = QList<QPair<QString, QVariant>>;

    // `db` is open; `p` names the database and the user for the messages.
    TGravacaoErp(QSqlDatabase db, const TParametrosConexao &p) : m_db(std::move(db)), m_p(p) {}

    void Executa(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar);

private:
    // One try: true when committed, false when a concurrent update committed
    // first and the write may run again.
    bool Tenta(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar, qint64 restanteMs);
    QString Explica(const QSqlError &e) const;

    QSqlDatabase m_db;
    TParametrosConexao m_p;
};
