#include "staging/BancoTrabalho.h"

#include "common/ErroSped.h"
#include "common/TSistemaArquivos.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// Child tables the writer reads per parent: without an index on ID_PAI each
// parent would cost a full scan of its children's table.
const char *const kTabelasFilhas[] = {
    "REG_C101", "REG_C140", "REG_C141", "REG_C170", "REG_C173", "REG_C180", "REG_C185",
    "REG_C190", "REG_C405", "REG_C420", "REG_C425", "REG_C460", "REG_C470", "REG_C490",
    "REG_E110", "REG_E116", "REG_H010",
};

// The registries that the run looks up by code once per document or item.
const char *const kIndicesBusca[][2] = {
    {"REG_0150", "COD_PART"}, {"REG_0190", "DESCR"}, {"REG_0200", "COD_ITEM"},
    {"REG_1600", "COD_PART"}, {"REG_1601", "COD_PART_IP"},
};

const char *const kScripts[] = {"root", "CriaDB", "Alter2020", "Cria2020", "Alter2022"};

QString LeScript(const QString &nome)
{
    QFile f(QStringLiteral(":/staging/schema/%1.sql").arg(nome));
    if (!f.open(QIODevice::ReadOnly))
        throw ESpedErro(QStringLiteral("Script do banco de trabalho não encontrado: %1").arg(nome));
    return QString::fromUtf8(f.readAll());
}

// A script is a list of statements, each ending with ';' at the end of a line,
// or of "@Nome" lines that run another script.
struct Comando
{
    bool chamada = false;
    QString texto;
};

QList<Comando> Analisa(const QString &nome, const QString &texto)
{
    QList<Comando> r;
    QString atual;
    const QStringList linhas = texto.split(u'\n');
    for (QString linha : linhas) {
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QStringLiteral("--")))
            continue;
        if (linha.startsWith(u'@') && atual.isEmpty()) {
            r.append({true, linha.mid(1).trimmed()});
            continue;
        }
        atual += linha + u'\n';
        if (linha.endsWith(u';')) {
            atual.chop(2);
            r.append({false, atual});
            atual.clear();
        }
    }
    if (!atual.trimmed().isEmpty())
        throw ESpedErro(QStringLiteral("Script %1: comando sem ';' no fim").arg(nome));
    return r;
}

QVariant ValorParaBanco(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    }
    case QMetaType::QDateTime: {
        const QDate d = v.toDateTime().date();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    }
    case QMetaType::QString:
        // An empty text is stored as such, not as a missing value.
        return v.toString().isNull() ? QVariant(QStringLiteral("")) : v;
    default:
        return v;
    }
}

} // namespace

TBancoTrabalho::TBancoTrabalho(QString pastaBase, QString alias)
    : m_pastaBase(std::move(pastaBase)), m_alias(std::move(alias))
{
    m_conexao = QStringLiteral("SPED-%1").arg(quintptr(this), 0, 16);
}

TBancoTrabalho::~TBancoTrabalho()
{
    try {
        Fechar();
    } catch (...) {
    }
}

QString TBancoTrabalho::PastaBanco() const
{
    return QDir(m_pastaBase).filePath(QStringLiteral("DBSPED"));
}

bool TBancoTrabalho::Conectado() const
{
    return m_aberto;
}

QSqlDatabase TBancoTrabalho::banco() const
{
    return QSqlDatabase::database(m_conexao, false);
}

QString TBancoTrabalho::NovoNomeArquivo() const
{
    const QDir pasta(PastaBanco());
    QString carimbo = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!m_alias.trimmed().isEmpty())
        carimbo.prepend(TSistemaArquivos::NomeSeguro(m_alias) + u'-');
    // Two runs within the same second must not share a file (nor its log).
    QString raiz = pasta.filePath(carimbo);
    for (int n = 2; QFileInfo::exists(raiz + QStringLiteral(".sped")) || QFileInfo::exists(raiz + QStringLiteral(".log"));
         ++n)
        raiz = pasta.filePath(QStringLiteral("%1-%2").arg(carimbo).arg(n));
    return raiz + QStringLiteral(".sped");
}

void TBancoTrabalho::Conectar()
{
    if (m_aberto)
        return;
    if (!QDir().mkpath(PastaBanco())) {
        const int erro = errno;
        throw ESpedErro(QStringLiteral("Não foi possível criar a pasta %1: %2")
                            .arg(QDir::toNativeSeparators(PastaBanco()), TSistemaArquivos::Motivo(erro)));
    }
    m_arquivo = NovoNomeArquivo();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexao);
        db.setDatabaseName(m_arquivo);
        if (!db.open()) {
            const QString erro = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_conexao);
            throw ESpedErro(QStringLiteral("Não foi possível criar o banco %1: %2").arg(QDir::toNativeSeparators(m_arquivo), erro));
        }
    }
    m_aberto = true;
    QSqlQuery q(banco());
    q.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    // One big transaction per run: keep its pages in memory instead of spilling them.
    q.exec(QStringLiteral("PRAGMA cache_size = -16384"));
    q.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    if (!banco().transaction())
        throw ESpedErro(QStringLiteral("Banco de trabalho %1: %2")
                            .arg(QDir::toNativeSeparators(m_arquivo), banco().lastError().text()));
    m_emTransacao = true;
    CriaSchema();
}

void TBancoTrabalho::CriaSchema()
{
    // Every script is read and checked before anything runs.
    QHash<QString, QList<Comando>> scripts;
    for (const char *nome : kScripts)
        scripts.insert(QString::fromLatin1(nome), Analisa(QString::fromLatin1(nome), LeScript(QString::fromLatin1(nome))));
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it)
        for (const Comando &c : it.value())
            if (c.chamada && (!scripts.contains(c.texto) || c.texto == it.key()))
                throw ESpedErro(QStringLiteral("Script %1 chama %2, que não existe").arg(it.key(), c.texto));

    QSqlQuery q(banco());
    std::function<void(const QString &)> roda = [&](const QString &nome) {
        for (const Comando &c : scripts.value(nome)) {
            if (c.chamada) {
                roda(c.texto);
            } else if (!q.exec(c.texto)) {
                throw ESpedErro(QStringLiteral("Script %1: %2\n%3").arg(nome, q.lastError().text(), c.texto));
            }
        }
    };
    roda(QStringLiteral("root"));
    for (const char *tabela : kTabelasFilhas) {
        const QString t = QString::fromLatin1(tabela);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_ID_PAI ON %1 (ID_PAI)").arg(t)))
            throw ESpedErro(q.lastError().text());
    }
    for (const auto &indice : kIndicesBusca) {
        const QString t = QString::fromLatin1(indice[0]);
        const QString c = QString::fromLatin1(indice[1]);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_%2 ON %1 (%2)").arg(t, c)))
            throw ESpedErro(q.lastError().text());
    }
}

QStringList TBancoTrabalho::RemoveAntigos(const QString &pasta, const QString &alias, int guardados)
{
    QStringList falhas;
    if (alias.trimmed().isEmpty() || guardados < 1)
        return falhas;
    // <alias>-<yyyyMMdd>-<hhmmss>[-<n>].sped: the stamp and the number of a
    // second's later runs give the order.
    const QRegularExpression nome(QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?\\.sped$")
                                      .arg(QRegularExpression::escape(TSistemaArquivos::NomeSeguro(alias))));
    struct Arquivo
    {
        QString carimbo;
        int numero;
        QString caminho;
    };
    QList<Arquivo> arquivos;
    const QDir dir(pasta);
    for (const QString &f : dir.entryList({QStringLiteral("*.sped")}, QDir::Files)) {
        const QRegularExpressionMatch m = nome.match(f);
        if (m.hasMatch())
            arquivos.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), dir.filePath(f)});
    }
    std::sort(arquivos.begin(), arquivos.end(), [](const Arquivo &a, const Arquivo &b) {
        return a.carimbo != b.carimbo ? a.carimbo > b.carimbo : a.numero > b.numero;
    });
    for (qsizetype i = guardados; i < arquivos.size(); ++i) {
        QString log = arquivos.at(i).caminho;
        log.chop(5);
        log += QStringLiteral(".log");
        for (const QString &c : {arquivos.at(i).caminho, log})
            if (QFileInfo::exists(c) && !QFile::remove(c))
                falhas.append(c);
    }
    return falhas;
}

QString TBancoTrabalho::ArquivoLog() const
{
    if (m_arquivo.isEmpty())
        return QString();
    QString log = m_arquivo;
    if (log.endsWith(QStringLiteral(".sped")))
        log.chop(5);
    return log + QStringLiteral(".log");
}

void TBancoTrabalho::Confirma()
{
    if (!m_aberto || !m_emTransacao)
        return;
    for (QSqlQuery *q : std::as_const(m_preparadas))
        q->finish();
    QSqlDatabase db = banco();
    m_emTransacao = false;
    if (!db.commit()) {
        const QString erro = db.lastError().text();
        db.rollback();
        throw ESpedErro(QStringLiteral("Não foi possível gravar o banco de trabalho %1: %2")
                            .arg(QDir::toNativeSeparators(m_arquivo), erro));
    }
}

void TBancoTrabalho::Fechar()
{
    if (!m_aberto)
        return;
    QString erro;
    {
        QSqlDatabase db = banco();
        m_insercoes.clear();
        for (QSqlQuery *q : std::as_const(m_preparadas))
            delete q;
        m_preparadas.clear();
        if (m_emTransacao && !db.commit()) {
            erro = db.lastError().text();
            db.rollback();
        }
        m_emTransacao = false;
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexao);
    m_aberto = false;
    if (!erro.isEmpty())
        throw ESpedErro(QStringLiteral("Não foi possível gravar o banco de trabalho %1: %2")
                            .arg(QDir::toNativeSeparators(m_arquivo), erro));
}

QSqlQuery &TBancoTrabalho::Prepara(const QString &sql)
{
    Conectar();
    auto it = m_preparadas.constFind(sql);
    if (it != m_preparadas.constEnd())
        return **it;
    auto *q = new QSqlQuery(banco());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        const QString erro = q->lastError().text();
        delete q;
        throw ESpedErro(QStringLiteral("%1\n%2").arg(erro, sql));
    }
    m_preparadas.insert(sql, q);
    return *q;
}

void TBancoTrabalho::Executa(QSqlQuery &q)
{
    if (!q.exec())
        throw ESpedErro(QStringLiteral("Banco de trabalho %1: %2\n%3")
                            .arg(QDir::toNativeSeparators(m_arquivo), q.lastError().text(), q.lastQuery()));
}

QSqlQuery &TBancoTrabalho::AbreQry(const QString &aNOMETABELA, qint64 aIDPAI)
{
    QString sql = QStringLiteral("SELECT * FROM ") + aNOMETABELA.toUpper();
    if (aIDPAI > 0)
        sql += QStringLiteral("\nWHERE ID_PAI=:ID_PA");
    QSqlQuery &q = Prepara(sql);
    q.finish();
    if (aIDPAI > 0)
        q.bindValue(QStringLiteral(":ID_PA"), aIDPAI);
    Executa(q);
    return q;
}

bool TBancoTrabalho::Proximo(QSqlQuery &q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw ESpedErro(QStringLiteral("Erro ao ler o banco de trabalho: %1\n%2").arg(q.lastError().text(), q.lastQuery()));
    return false;
}

qint64 TBancoTrabalho::ProximoID(const QString &tabela)
{
    QSqlQuery &q = Prepara(QStringLiteral("SELECT COALESCE(MAX(ID),0) FROM ") + tabela);
    Executa(q);
    const qint64 r = Proximo(q) ? q.value(0).toLongLong() : 0;
    q.finish();
    return r + 1;
}

qint64 TBancoTrabalho::ContaLinhas(const QString &sql)
{
    QSqlQuery &q = Prepara(sql);
    Executa(q);
    const qint64 r = Proximo(q) ? q.value(0).toLongLong() : 0;
    q.finish();
    return r;
}

void TBancoTrabalho::Insere(const QString &tabela, std::initializer_list<Campo> campos)
{
    Insere(tabela, QList<Campo>(campos));
}

void TBancoTrabalho::Insere(const QString &tabela, const QList<Campo> &campos)
{
    // The statement of a table and column list is built and prepared once;
    // later rows only look it up.
    QString chave;
    chave.reserve(tabela.size() + campos.size() * 12);
    chave += tabela;
    for (const Campo &c : campos) {
        chave += u',';
        chave += c.first;
    }
    auto it = m_insercoes.find(chave);
    if (it == m_insercoes.end()) {
        Insercao nova;
        QString colunas;
        QString parametros;
        for (const Campo &c : campos) {
            if (!colunas.isEmpty()) {
                colunas += u',';
                parametros += u',';
            }
            colunas += c.first;
            QString p = u':' + c.first.chopped(1);
            if (p.size() < 2 || nova.parametros.contains(p))
                p = u':' + c.first;
            nova.parametros << p;
            parametros += p;
        }
        nova.q = &Prepara(QStringLiteral("INSERT INTO %1\n(%2)\nVALUES\n(%3)").arg(tabela, colunas, parametros));
        it = m_insercoes.insert(chave, nova);
    }
    // Bound by name: binding by position makes Qt format a name per value.
    QSqlQuery *q = it->q;
    int i = 0;
    for (const Campo &c : campos)
        q->bindValue(it->parametros.at(i++), ValorParaBanco(c.second));
    Executa(*q);
}
