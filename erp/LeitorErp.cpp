#include "erp/LeitorErp.h"

#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cstring>

namespace {

// Firebird's RDB$FIELD_TYPE codes of the text types.
constexpr int kTipoChar = 14;
constexpr int kTipoVarchar = 37;
constexpr int kCharsetNone = 0;

} // namespace

// ---------------------------------------------------------------- cursor

TCursorErp::TCursorErp(QSqlQuery *q, bool *emUso, const std::atomic<bool> *cancelar, const TCadastroEmpresas *erp)
    : m_q(q), m_emUso(emUso), m_cancelar(cancelar), m_erp(erp)
{
}

TCursorErp::TCursorErp(TCursorErp &&outro) noexcept
    : m_q(outro.m_q), m_emUso(outro.m_emUso), m_cancelar(outro.m_cancelar), m_erp(outro.m_erp),
      m_lidos(std::move(outro.m_lidos)),
      m_qtdLidos(outro.m_qtdLidos), m_nomes(std::move(outro.m_nomes))
{
    outro.m_q = nullptr;
    outro.m_emUso = nullptr;
}

TCursorErp::~TCursorErp()
{
    Termina();
}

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
    const QString sql = m_q->lastQuery();
    Termina();
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    if (erro.isValid())
        throw ESpedErro(QStringLiteral("Erro ao ler o banco de dados da empresa: %1\n%2")
                            .arg(m_erp ? m_erp->Explica(erro) : TCadastroEmpresas::MensagemErro(erro), sql));
    return false;
}

int TCursorErp::Indice(const TNomeColuna &nome) const
{
    if (!m_lidos.empty()) {
        const size_t mascara = m_lidos.size() - 1;
        for (size_t i = nome.m_hash & mascara; m_lidos[i].indice >= 0; i = (i + 1) & mascara) {
            NomeLido &l = m_lidos[i];
            if (l.hash != nome.m_hash || size_t(l.grafia.size()) != nome.m_tamanho)
                continue;
            if (l.literal == nome.m_texto)
                return l.indice;
            if (std::memcmp(l.grafia.constData(), nome.m_texto, nome.m_tamanho) == 0) {
                if (nome.m_literal)
                    l.literal = nome.m_texto;
                return l.indice;
            }
        }
    }
    const int indice = Resolve(nome);
    Lembra(nome, indice);
    return indice;
}

void TCursorErp::Lembra(const TNomeColuna &nome, int indice) const
{
    if (2 * (m_qtdLidos + 1) > qsizetype(m_lidos.size())) {
        std::vector<NomeLido> anteriores(std::max<size_t>(64, 2 * m_lidos.size()));
        anteriores.swap(m_lidos);
        for (NomeLido &l : anteriores) {
            if (l.indice < 0)
                continue;
            const size_t mascara = m_lidos.size() - 1;
            size_t i = l.hash & mascara;
            while (m_lidos[i].indice >= 0)
                i = (i + 1) & mascara;
            m_lidos[i] = std::move(l);
        }
    }
    const size_t mascara = m_lidos.size() - 1;
    size_t i = nome.m_hash & mascara;
    while (m_lidos[i].indice >= 0)
        i = (i + 1) & mascara;
    m_lidos[i] = {nome.m_hash, indice, QByteArray(nome.m_texto, qsizetype(nome.m_tamanho)),
                  nome.m_literal ? nome.m_texto : nullptr};
    ++m_qtdLidos;
}

int TCursorErp::Resolve(const TNomeColuna &nome) const
{
    const QLatin1String procurado(nome.m_texto, qsizetype(nome.m_tamanho));
    if (procurado.isEmpty())
        throw ESpedErro(QStringLiteral("Coluna sem nome lida da consulta:\n") + m_q->lastQuery());
    if (m_nomes.isEmpty()) {
        const QSqlRecord campos = m_q->record();
        for (int i = 0; i < campos.count(); ++i)
            m_nomes.append(campos.fieldName(i));
    }
    int achada = -1;
    for (int i = 0; i < m_nomes.size(); ++i) {
        if (m_nomes.at(i).compare(procurado, Qt::CaseInsensitive) != 0)
            continue;
        if (achada >= 0)
            throw ESpedErro(QStringLiteral("A coluna %1 aparece mais de uma vez na consulta:\n%2")
                                .arg(procurado, m_q->lastQuery()));
        achada = i;
    }
    if (achada < 0)
        throw ESpedErro(QStringLiteral("A consulta não devolve a coluna %1:\n%2").arg(procurado, m_q->lastQuery()));
    return achada;
}

QVariant TCursorErp::Valor(TNomeColuna nome) const
{
    if (!m_q)
        throw ESpedErro(QStringLiteral("Coluna %1 lida depois do fim da consulta")
                            .arg(QLatin1String(nome.m_texto, qsizetype(nome.m_tamanho))));
    return m_q->value(Indice(nome));
}

QString TCursorErp::Texto(TNomeColuna nome) const
{
    const QVariant v = Valor(nome);
    return v.isNull() ? QString() : v.toString();
}

bool TCursorErp::Nulo(TNomeColuna nome) const
{
    return Valor(nome).isNull();
}

QVariant TCursorErp::Unica() const
{
    if (!m_q)
        return QVariant();
    if (m_q->record().count() != 1)
        throw ESpedErro(QStringLiteral("A consulta devia devolver uma coluna só:\n") + m_q->lastQuery());
    return m_q->value(0);
}

// ---------------------------------------------------------------- reader

TLeitorErp::TLeitorErp(TCadastroEmpresas &erp, const std::atomic<bool> *cancelar) : m_erp(erp), m_cancelar(cancelar)
{
}

void TLeitorErp::LeMetadados()
{
    m_metadadosLidos = true;
    QSqlQuery &q = m_erp.Consulta(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) AS TABELA,TRIM(RF.RDB$FIELD_NAME) AS COLUNA,F.RDB$FIELD_TYPE AS TIPO,\n"
        "COALESCE(F.RDB$CHARACTER_LENGTH,F.RDB$FIELD_LENGTH) AS COMPRIMENTO,F.RDB$CHARACTER_SET_ID AS CONJUNTO\n"
        "FROM RDB$RELATION_FIELDS RF\n"
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE\n"
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG,0)=0"));
    m_erp.Executa(q);
    ++m_execucoes;
    TCursorErp c(&q, nullptr, m_cancelar, &m_erp);
    while (c.Proximo()) {
        const QString tabela = c.Texto("TABELA").toUpper();
        const QString nome = tabela + u'.' + c.Texto("COLUNA").toUpper();
        m_tabelas.insert(tabela);
        m_todas.insert(nome);
        const int tipo = c.Valor("TIPO").toInt();
        if (tipo != kTipoChar && tipo != kTipoVarchar)
            continue;
        Coluna col;
        col.fixa = tipo == kTipoChar;
        col.comprimento = c.Valor("COMPRIMENTO").toInt();
        // A column without a character set of its own takes none.
        col.semCharset = c.Nulo("CONJUNTO") || c.Valor("CONJUNTO").toInt() == kCharsetNone;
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
            r.append(QStringLiteral("O ERP não tem a tabela %1").arg(tabela));
            continue;
        }
        for (const QString &coluna : colunas)
            if (!m_todas.contains(tabela + u'.' + coluna))
                r.append(QStringLiteral("A tabela %1 do ERP não tem a coluna %2").arg(tabela, coluna));
    }
    return r;
}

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
        if (c->semCharset)
            e = QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET WIN1252)").arg(e).arg(qMax(1, c->comprimento));
        r += e;
    }
    r += QStringView(sql).mid(pos);
    m_expandidas.insert(sql, r);
    return r;
}

void TLeitorErp::IniciaLeitura()
{
    if (m_erp.EmInstantaneo())
        return;
    for (const auto &[q, emUso] : m_emUso)
        if (emUso)
            throw ESpedErro(QStringLiteral("Consulta aberta antes do início da leitura:\n") + q->lastQuery());
    // The statements prepared so far (the schema's) are dropped with their transactions.
    m_emUso.clear();
    m_erp.IniciaInstantaneo();
}

QSqlQuery &TLeitorErp::Prepara(const QString &sql, const Parametros &parametros)
{
    QSqlQuery &q = m_erp.Consulta(Expande(sql));
    if (const auto it = m_emUso.find(&q); it != m_emUso.end() && it->second)
        throw ESpedErro(QStringLiteral("Consulta aberta duas vezes:\n") + sql);
    for (const auto &[nome, valor] : parametros)
        q.bindValue(nome, valor);
    return q;
}

TCursorErp TLeitorErp::Abre(const QString &sql, const Parametros &parametros)
{
    IniciaLeitura();
    QSqlQuery &q = Prepara(sql, parametros);
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    m_erp.Executa(q);
    ++m_execucoes;
    bool &emUso = m_emUso[&q];
    emUso = true;
    return TCursorErp(&q, &emUso, m_cancelar, &m_erp);
}

qint64 TLeitorErp::Conta(const QString &sql, const Parametros &parametros)
{
    TCursorErp c = Abre(sql, parametros);
    const qint64 n = c.Proximo() ? c.Unica().toLongLong() : 0;
    while (c.Proximo()) {
    }
    return n;
}

void TLeitorErp::Executa(const QString &sql, const Parametros &parametros)
{
    if (m_erp.EmInstantaneo())
        throw ESpedErro(QStringLiteral("Gravação no ERP depois do início da leitura, que não a veria:\n") + sql);
    if (m_cancelar && m_cancelar->load(std::memory_order_relaxed))
        throw ESpedCancelado();
    m_erp.Grava(Expande(sql), parametros, m_cancelar);
    ++m_execucoes;
}
