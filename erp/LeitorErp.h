#pragma once

#include "erp/ColunasErp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class TCadastroEmpresas;
class TLeitorErp;

// The name of a result column as the reading code writes it. A literal is
// measured and hashed when the program is compiled, and its address stands
// for its text, so that reading a value by name costs a table probe and no
// string work; a name known only at run time is built explicitly from a
// pointer (a char array that is not a constant does not convert).
class TNomeColuna
{
public:
    // A literal converts implicitly: c.Valor("CODIGO").
    template<std::size_t N>
    consteval TNomeColuna(const char (&nome)[N])
        : m_texto(nome), m_tamanho(N - 1), m_hash(Hash(nome, N - 1)), m_literal(true)
    {
    }
    explicit TNomeColuna(const char *nome)
        : m_texto(nome ? nome : ""), m_tamanho(std::char_traits<char>::length(m_texto)),
          m_hash(Hash(m_texto, m_tamanho)), m_literal(false)
    {
    }

private:
    friend class TCursorErp;
    static constexpr quint32 Hash(const char *texto, std::size_t n)
    {
        quint32 h = 2166136261u; // FNV-1a
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ quint32(uchar(texto[i]))) * 16777619u;
        return h;
    }

    const char *m_texto;
    std::size_t m_tamanho;
    quint32 m_hash;
    bool m_literal; // m_texto is a literal: its address never holds another text
};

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

    // The current row's columns by the name the statement gives them: the
    // column's own name, or its alias (an expression, or a {TABLE.COLUMN}
    // marker, reads by the AS NAME the statement gives it). Names compare
    // without regard to case. A name the statement does not return, or
    // returns twice, raises ESpedErro with the statement's text: a misspelt
    // name never reads as null. Each name is looked up in the result once per
    // cursor; later reads find its position in a table of the names asked.
    QVariant Valor(TNomeColuna nome) const;
    // Text of a column, "" for null.
    QString Texto(TNomeColuna nome) const;
    bool Nulo(TNomeColuna nome) const;

    // Columns are read by name only.
    QVariant Valor(int) const = delete;
    QString Texto(int) const = delete;
    bool Nulo(int) const = delete;

private:
    friend class TLeitorErp;
    TCursorErp(QSqlQuery *q, bool *emUso, const std::atomic<bool> *cancelar, const TCadastroEmpresas *erp);
    void Termina();
    int Indice(const TNomeColuna &nome) const;
    int Resolve(const TNomeColuna &nome) const;
    void Lembra(const TNomeColuna &nome, int indice) const;
    // The only column of a one-column result (a count).
    QVariant Unica() const;

    // A name asked, as spelt, and its position, in an open-addressing table
    // under the name's hash: the rows of a period read some million values.
    struct NomeLido
    {
        quint32 hash = 0;
        int indice = -1; // -1: a free slot
        QByteArray grafia;
        const char *literal = nullptr; // a literal of this text, when one asked for it
    };

    QSqlQuery *m_q;
    bool *m_emUso;
    const std::atomic<bool> *m_cancelar;
    const TCadastroEmpresas *m_erp; // words a failed fetch
    mutable std::vector<NomeLido> m_lidos; // size a power of two, at most half full
    mutable qsizetype m_qtdLidos = 0;
    mutable QStringList m_nomes; // the result's names, once needed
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
//
// Every read of one reader sees the ERP at one instant: the first statement
// opened (Abre, Conta) begins one snapshot transaction that lasts as long as
// the connection, so a document another program commits during a run is
// wholly in the file or wholly out of it. Writes (Executa) go through a
// connection and a transaction of their own and come before the first read,
// which then sees them.
class TLeitorErp
{
public:
    using Parametros = QList<QPair<QString, QVariant>>;

    TLeitorErp(TCadastroEmpresas &erp, const std::atomic<bool> *cancelar = nullptr);

    TCursorErp Abre(const QString &sql, const Parametros &parametros = {});
    // The value of a statement that returns one column (a COUNT); 0 when it
    // returns no row.
    qint64 Conta(const QString &sql, const Parametros &parametros = {});
    // A statement without result (UPDATE), committed at once, on the write
    // connection (TCadastroEmpresas::Grava: a record another program holds is
    // waited for a limited time, and the wait gives way to cancellation);
    // raises on failure. Refused once the reads began, which would not see it.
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
    void IniciaLeitura();
    QSqlQuery &Prepara(const QString &sql, const Parametros &parametros);

    TCadastroEmpresas &m_erp;
    const std::atomic<bool> *m_cancelar;
    bool m_metadadosLidos = false;
    QHash<QString, Coluna> m_colunas; // text columns, "TABLE.COLUMN"
    QSet<QString> m_todas;            // every column, "TABLE.COLUMN"
    QSet<QString> m_tabelas;
    QHash<QString, QString> m_expandidas;
    std::unordered_map<const QSqlQuery *, bool> m_emUso; // node-based: the cursors point into it
    qint64 m_execucoes = 0;
};
