/*
 * Runs statements on the ERP connection and hands their rows out through a cursor that turns
 * failed reads and cancellation into exceptions. Abre expands the text placeholders, binds the
 * values, executes and marks the statement as in use; the cursor clears that mark when it reaches
 * the end or is destroyed. Expansion depends on column metadata, loaded on first need. The cursor
 * points into the reader's in-use map, so it must not outlive the reader.
 */
#include "LeitorErp.h"

#include "ErroSped.h"
#include "TdtmLUMA.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// Firebird's RDB$FIELD_TYPE codes of the text types.
constexpr int kTipoChar = 14;
constexpr int kTipoVarchar = 37;
constexpr int kCharsetNone = 0;

} // namespace

// ---------------------------------------------------------------- cursor

TCursorErp::TCursorErp(QSqlQuery *q, bool *emUso, const std::atomic<bool> *cancelar)
    : m_q(q), m_emUso(emUso), m_cancelar(cancelar), m_colunas(q ? q->record().count() : 0)
{
}

// The source gives up both pointers, so its destructor neither closes the query nor releases the
// statement while the new cursor is reading.
TCursorErp::TCursorErp(TCursorErp &&outro) noexcept
    : m_q(outro.m_q), m_emUso(outro.m_emUso), m_cancelar(outro.m_cancelar), m_colunas(outro.m_colunas)
{
    outro.m_q = nullptr;
    outro.m_emUso = nullptr;
}

TCursorErp::~TCursorErp()
{
    Termina();
}

// Clearing the pointers makes a second call harmless: Proximo ends the cursor at the last row and
// the destructor calls this again.
void TCursorErp::Termina()
{
    if (m_q)
        m_q->finish();
    if (m_emUso)
        *m_emUso = false;
    m_q = nullptr;
    m_emUso = nullptr;
}

bool TCursorErp::Proximo()
{
    if (!m_q)
        return false;
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    if (m_q->next())
        return true;
    // The end of the data sets no error; a failed fetch (a dropped
    // attachment, a text the connection cannot carry) does.
    const QSqlError erro = m_q->lastError();
    // Error and statement text are copied before Termina, because finish() resets the query's last
    // error.
    const QString sql = m_q->lastQuery();
    Termina();
    // A stop request that arrived during the fetch wins over the fetch error, so the run ends as
    // cancelled and not as a failed read.
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    if (erro.isValid())
        throw ESpedErro(QStringLiteral("Erro ao ler o banco de dados da empresa: %1\n%2").arg(TdtmLUMA::MensagemErro(erro), sql));
    return false;
}

QVariant TCursorErp::Valor(int coluna) const
{
    // After the last row m_q is null, so every column then reads as null instead of touching a
    // closed query.
    return m_q && coluna < m_colunas ? m_q->value(coluna) : QVariant();
}

QString TCursorErp::Texto(int coluna) const
{
    const QVariant v = Valor(coluna);
    return v.isNull() ? QString() : v.toString();
}

bool TCursorErp::Nulo(int coluna) const
{
    return Valor(coluna).isNull();
}

// ---------------------------------------------------------------- reader

TLeitorErp::TLeitorErp(TdtmLUMA &erp, const std::atomic<bool> *cancelar) : m_erp(erp), m_cancelar(cancelar)
{
}

// Records every non-system table and column for Faltantes, but only CHAR and VARCHAR columns in
// m_colunas. Names are stored in upper case, so lookups must use upper case too.
void TLeitorErp::LeMetadados()
{
    m_metadadosLidos = true;
    QSqlQuery &q = m_erp.Consulta(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME),TRIM(RF.RDB$FIELD_NAME),F.RDB$FIELD_TYPE,\n"
        "COALESCE(F.RDB$CHARACTER_LENGTH,F.RDB$FIELD_LENGTH),F.RDB$CHARACTER_SET_ID\n"
        "FROM RDB$RELATION_FIELDS RF\n"
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE\n"
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG,0)=0"));
    m_erp.Executa(q);
    ++m_execucoes;
    TCursorErp c(&q, nullptr, m_cancelar);
    while (c.Proximo()) {
        const QString tabela = c.Texto(0).toUpper();
        const QString nome = tabela + u'.' + c.Texto(1).toUpper();
        m_tabelas.insert(tabela);
        m_todas.insert(nome);
        const int tipo = c.Valor(2).toInt();
        if (tipo != kTipoChar && tipo != kTipoVarchar)
            continue;
        Coluna col;
        col.fixa = tipo == kTipoChar;
        col.comprimento = c.Valor(3).toInt();
        // A column without a character set of its own takes none.
        col.semCharset = c.Nulo(4) || c.Valor(4).toInt() == kCharsetNone;
        m_colunas.insert(nome, col);
    }
}

QStringList TLeitorErp::Faltantes(const QList<TColunasErp::Tabela> &lidas)
{
    if (!m_metadadosLidos)
        LeMetadados();
    QStringList r;
    for (const auto &[tabela, colunas] : lidas) {
        if (!m_tabelas.contains(tabela)) {
            // A missing table yields one sentence and its columns are not reported one by one.
            r.append(QStringLiteral("O ERP não tem a tabela %1").arg(tabela));
            continue;
        }
        for (const QString &coluna : colunas)
            if (!m_todas.contains(tabela + u'.' + coluna))
                r.append(QStringLiteral("A tabela %1 do ERP não tem a coluna %2").arg(tabela, coluna));
    }
    return r;
}

// For a CHAR(20) column without a character set, {C=CUPOM.X} becomes CAST(TRIM(TRAILING FROM C.X)
// AS VARCHAR(20) CHARACTER SET WIN1252). A column that is not in the text metadata is written
// plainly as C.X. Results are cached under the original statement.
QString TLeitorErp::Expande(const QString &sql)
{
    auto it = m_expandidas.constFind(sql);
    if (it != m_expandidas.constEnd())
        return *it;
    if (!m_metadadosLidos && sql.contains(u'{'))
        LeMetadados();
    static const QRegularExpression marca(QStringLiteral("\\{(?:(\\w+)=)?(\\w+)\\.(\\w+)\\}"));
    QString r;
    qsizetype pos = 0;
    auto m = marca.globalMatch(sql);
    while (m.hasNext()) {
        const QRegularExpressionMatch x = m.next();
        r += QStringView(sql).mid(pos, x.capturedStart() - pos);
        pos = x.capturedEnd();
        const QString tabela = x.captured(2).toUpper();
        const QString nome = x.captured(3).toUpper();
        const QString coluna = (x.captured(1).isEmpty() ? tabela : x.captured(1)) + u'.' + nome;
        const auto c = m_colunas.constFind(tabela + u'.' + nome);
        if (c == m_colunas.constEnd()) {
            r += coluna;
            continue;
        }
        QString e = c->fixa ? QStringLiteral("TRIM(TRAILING FROM %1)").arg(coluna) : coluna;
        // The length is at least 1 because VARCHAR(0) is not valid SQL.
        if (c->semCharset)
            e = QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET WIN1252)").arg(e).arg(qMax(1, c->comprimento));
        r += e;
    }
    r += QStringView(sql).mid(pos);
    m_expandidas.insert(sql, r);
    return r;
}

QSqlQuery &TLeitorErp::Prepara(const QString &sql, const Parametros &parametros)
{
    QSqlQuery &q = m_erp.Consulta(Expande(sql));
    // Two cursors on one QSqlQuery would share a single position, so an open statement is refused
    // before its values are rebound.
    if (const auto it = m_emUso.find(&q); it != m_emUso.end() && it->second)
        throw ESpedErro(QStringLiteral("Consulta aberta duas vezes:\n") + sql);
    for (const auto &[nome, valor] : parametros)
        q.bindValue(nome, valor);
    return q;
}

TCursorErp TLeitorErp::Abre(const QString &sql, const Parametros &parametros)
{
    QSqlQuery &q = Prepara(sql, parametros);
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    m_erp.Executa(q);
    ++m_execucoes;
    // The mark is set only after execution succeeded; a failed statement has no cursor to release
    // it.
    bool &emUso = m_emUso[&q];
    emUso = true;
    return TCursorErp(&q, &emUso, m_cancelar);
}

// The statement is closed at once, so no cursor exists and no in-use mark is needed.
void TLeitorErp::Executa(const QString &sql, const Parametros &parametros)
{
    QSqlQuery &q = Prepara(sql, parametros);
    m_erp.Executa(q);
    ++m_execucoes;
    q.finish();
}
