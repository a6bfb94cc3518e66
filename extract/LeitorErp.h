#pragma once

#include "ColunasErp.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <unordered_map>

class TdtmLUMA;
class TLeitorErp;

// One result being read. Proximo() is the only way forward and it cannot be
// mistaken: true with a row, false at the end of the data, and an exception
// (ESpedErro with the driver's message, ESpedCancelado when the run was asked
// to stop) for anything else. A read cut short by a dropped attachment or a
// signal therefore never looks like a shorter result.
class TCursorErp
{
public:
    TCursorErp(TCursorErp &&outro) noexcept;
    TCursorErp &operator=(TCursorErp &&) = delete;
    TCursorErp(const TCursorErp &) = delete;
    ~TCursorErp();

    bool Proximo();

    QVariant Valor(int coluna) const;
    // Text of a column, "" for null.
    QString Texto(int coluna) const;
    bool Nulo(int coluna) const;
    int Colunas() const { return m_colunas; }

private:
    friend class TLeitorErp;
    TCursorErp(QSqlQuery *q, bool *emUso, const std::atomic<bool> *cancelar);
    void Termina();

    QSqlQuery *m_q;
    bool *m_emUso;
    const std::atomic<bool> *m_cancelar;
    int m_colunas = 0;
};

// The company's ERP as the register families read it: statements prepared
// once per connection, counted, and their text columns read exactly.
//
// Text columns are written in the statements as {TABLE.COLUMN}, or
// {ALIAS=TABLE.COLUMN} when the table has an alias. The reader expands them
// from the database's own column metadata (read once per connection):
//  - CHAR columns lose their blank padding (TRIM(TRAILING ...)): the driver
//    would otherwise return them padded to four times their length;
//  - columns declared CHARACTER SET NONE are read as WIN1252 (CAST ... AS
//    VARCHAR(n) CHARACTER SET WIN1252): the driver's UTF-8 attachment would
//    turn their Windows-1252 bytes into U+FFFD;
//  - any other text column (VARCHAR in WIN1252, ISO8859_1, UTF8...) is read
//    as it is, the server converting it.
class TLeitorErp
{
public:
    using Parametros = QList<QPair<QString, QVariant>>;

    TLeitorErp(TdtmLUMA &erp, const std::atomic<bool> *cancelar = nullptr);

    TCursorErp Abre(const QString &sql, const Parametros &parametros = {});
    // A statement without result (UPDATE); raises on failure.
    void Executa(const QString &sql, const Parametros &parametros = {});

    // The statement as it is sent, placeholders expanded.
    QString Expande(const QString &sql);

    // Statement executions since the reader was created.
    qint64 Execucoes() const { return m_execucoes; }

    // The tables and columns of `lidas` ("TABLE" -> columns) the database does
    // not have, one sentence each ("A tabela CUPOM do ERP não tem a coluna
    // NUMCOO_ECF"); empty when it has them all.
    QStringList Faltantes(const QList<TColunasErp::Tabela> &lidas);

private:
    struct Coluna
    {
        bool fixa = false;  // CHAR
        bool semCharset = false; // CHARACTER SET NONE
        int comprimento = 0; // characters
    };
    void LeMetadados();
    QSqlQuery &Prepara(const QString &sql, const Parametros &parametros);

    TdtmLUMA &m_erp;
    const std::atomic<bool> *m_cancelar;
    bool m_metadadosLidos = false;
    QHash<QString, Coluna> m_colunas; // text columns, "TABLE.COLUMN"
    QSet<QString> m_todas;            // every column, "TABLE.COLUMN"
    QSet<QString> m_tabelas;
    QHash<QString, QString> m_expandidas;
    std::unordered_map<const QSqlQuery *, bool> m_emUso; // node-based: the cursors point into it
    qint64 m_execucoes = 0;
};
