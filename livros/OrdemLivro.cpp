#include "livros/OrdemLivro.h"

#include <QDataStream>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <atomic>

namespace {

QDataStream &operator<<(QDataStream &s, const ValoresLivro &v)
{
    return s << v.contabil << v.base << v.icms << v.isentas << v.outras << v.baseIpi << v.ipi << v.isentasIpi
             << v.outrasIpi << v.st;
}

QDataStream &operator>>(QDataStream &s, ValoresLivro &v)
{
    return s >> v.contabil >> v.base >> v.icms >> v.isentas >> v.outras >> v.baseIpi >> v.ipi >> v.isentasIpi
           >> v.outrasIpi >> v.st;
}

QByteArray Serializa(const LinhaLivro &l)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << l.saida << l.data << l.dataDocumento << l.modelo << l.serie << l.numero << l.numeroFinal << l.nome << l.ie
      << l.documento << l.uf << l.cfop << qint32(l.aliquota) << l.valores << l.observacao << l.comValores << l.ordem;
    return b;
}

LinhaLivro Desserializa(const QByteArray &b)
{
    LinhaLivro l;
    QDataStream s(b);
    qint32 aliquota = 0;
    s >> l.saida >> l.data >> l.dataDocumento >> l.modelo >> l.serie >> l.numero >> l.numeroFinal >> l.nome >> l.ie
        >> l.documento >> l.uf >> l.cfop >> aliquota >> l.valores >> l.observacao >> l.comValores >> l.ordem;
    l.aliquota = aliquota;
    return l;
}

// The leading digits of a document number, for a numeric order ("9" before "10").
qint64 Numero(const QString &n)
{
    qint64 v = 0;
    for (QChar c : n) {
        if (!c.isDigit() || v > 99999999999999LL)
            break;
        v = v * 10 + c.digitValue();
    }
    return v;
}

} // namespace

OrdemLivro::OrdemLivro()
{
    static std::atomic<int> contador{0};
    m_conexao = QStringLiteral("livros-ordem-%1").arg(++contador);
}

OrdemLivro::~OrdemLivro()
{
    m_documento.reset();
    m_produto.reset();
    m_inventario.reset();
    if (QSqlDatabase::contains(m_conexao)) {
        QSqlDatabase::database(m_conexao, false).close();
        QSqlDatabase::removeDatabase(m_conexao);
    }
}

QString OrdemLivro::Falha(const QSqlError &e)
{
    return QStringLiteral("Falha no arquivo temporário dos livros: %1").arg(e.text());
}

QString OrdemLivro::Abre()
{
    if (!m_dir.isValid())
        return QStringLiteral("Não foi possível criar a pasta temporária dos livros: %1").arg(m_dir.errorString());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexao);
    db.setDatabaseName(m_dir.filePath(QStringLiteral("ordem.db")));
    if (!db.open())
        return QStringLiteral("Não foi possível abrir o arquivo temporário dos livros: %1").arg(db.lastError().text());
    QSqlQuery q(db);
    // A scratch file: no journal, no sync; the cache (and the sorter with it)
    // kept small, the rest on disk.
    for (const char *sql : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "PRAGMA cache_size = -4096",
                            "PRAGMA temp_store = FILE", "PRAGMA locking_mode = EXCLUSIVE",
                            "CREATE TABLE documento (saida INTEGER, dia INTEGER, modelo TEXT, serie TEXT, numero INTEGER, "
                            "ordem INTEGER, linha BLOB)",
                            "CREATE TABLE produto (codigo BLOB PRIMARY KEY, descricao TEXT, ncm TEXT)",
                            "CREATE TABLE inventario (h005 INTEGER, prop INTEGER, codigo BLOB, ordem INTEGER, unidade TEXT, "
                            "participante TEXT, observacao TEXT, quantidade INTEGER, unitario BLOB, valor INTEGER)"})
        if (!q.exec(QString::fromLatin1(sql)))
            return Falha(q.lastError());
    if (!db.transaction())
        return Falha(db.lastError());
    m_documento = std::make_unique<QSqlQuery>(db);
    m_produto = std::make_unique<QSqlQuery>(db);
    m_inventario = std::make_unique<QSqlQuery>(db);
    if (!m_documento->prepare(QStringLiteral("INSERT INTO documento VALUES (?, ?, ?, ?, ?, ?, ?)")))
        return Falha(m_documento->lastError());
    if (!m_produto->prepare(QStringLiteral("INSERT OR REPLACE INTO produto VALUES (?, ?, ?)")))
        return Falha(m_produto->lastError());
    if (!m_inventario->prepare(QStringLiteral("INSERT INTO inventario VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return Falha(m_inventario->lastError());
    return {};
}

void OrdemLivro::Documento(const LinhaLivro &l)
{
    if (!m_documento || !m_erro.isEmpty())
        return;
    QSqlQuery &q = *m_documento;
    q.bindValue(0, l.saida ? 1 : 0);
    q.bindValue(1, l.data.isValid() ? l.data.toJulianDay() : 0);
    q.bindValue(2, l.modelo);
    q.bindValue(3, l.serie);
    q.bindValue(4, Numero(l.numero));
    q.bindValue(5, l.ordem);
    q.bindValue(6, Serializa(l));
    if (!q.exec())
        m_erro = Falha(q.lastError());
}

void OrdemLivro::Produto(QByteArrayView codigo, const QString &descricao, const QString &ncm)
{
    if (!m_produto || !m_erro.isEmpty())
        return;
    QSqlQuery &q = *m_produto;
    q.bindValue(0, codigo.toByteArray());
    q.bindValue(1, descricao);
    q.bindValue(2, ncm);
    if (!q.exec())
        m_erro = Falha(q.lastError());
}

void OrdemLivro::Inventario(int inventario, const ItemInventario &item, const QByteArray &codigoItem)
{
    if (!m_inventario || !m_erro.isEmpty())
        return;
    QSqlQuery &q = *m_inventario;
    q.bindValue(0, inventario);
    q.bindValue(1, item.propriedade);
    q.bindValue(2, codigoItem);
    q.bindValue(3, ++m_itens);
    q.bindValue(4, item.unidade);
    q.bindValue(5, item.participante);
    q.bindValue(6, item.observacao);
    q.bindValue(7, item.quantidade);
    q.bindValue(8, item.valorUnitario);
    q.bindValue(9, item.valor);
    if (!q.exec())
        m_erro = Falha(q.lastError());
}

QString OrdemLivro::Conclui()
{
    m_documento.reset();
    m_produto.reset();
    m_inventario.reset();
    QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    if (m_erro.isEmpty() && db.isOpen() && !db.commit())
        m_erro = Falha(db.lastError());
    return m_erro;
}

QString OrdemLivro::Documentos(bool saida, const std::function<void(const LinhaLivro &)> &linha) const
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT linha FROM documento WHERE saida = ? ORDER BY dia, modelo, serie, numero, ordem")))
        return Falha(q.lastError());
    q.bindValue(0, saida ? 1 : 0);
    if (!q.exec())
        return Falha(q.lastError());
    while (q.next())
        linha(Desserializa(q.value(0).toByteArray()));
    if (q.lastError().isValid())
        return Falha(q.lastError());
    return {};
}

QString OrdemLivro::Itens(int inventario, const std::function<void(const ItemInventario &)> &item) const
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT i.prop, COALESCE(p.ncm, ''), i.codigo, COALESCE(p.descricao, ''), i.unidade, i.participante, "
            "i.observacao, i.quantidade, i.unitario, i.valor FROM inventario i LEFT JOIN produto p ON p.codigo = i.codigo "
            "WHERE i.h005 = ? ORDER BY i.prop, 2, i.codigo, i.ordem")))
        return Falha(q.lastError());
    q.bindValue(0, inventario);
    if (!q.exec())
        return Falha(q.lastError());
    while (q.next()) {
        ItemInventario it;
        it.propriedade = q.value(0).toInt();
        it.ncm = q.value(1).toString();
        it.codigo = LeituraEfd::Texto(q.value(2).toByteArray());
        it.descricao = q.value(3).toString();
        it.unidade = q.value(4).toString();
        it.participante = q.value(5).toString();
        it.observacao = q.value(6).toString();
        it.quantidade = q.value(7).toLongLong();
        it.valorUnitario = q.value(8).toByteArray();
        it.valor = q.value(9).toLongLong();
        item(it);
    }
    if (q.lastError().isValid())
        return Falha(q.lastError());
    return {};
}
