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

#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// <prefix><yyyyMMdd-hhmmss>[-<n>]: the second a run began and its number
// among the runs of that second (1 without the suffix).
struct NomeTrabalho
{
    QString raiz; // the name without its extension
    QString carimbo;
    int numero = 1;
};

QString PrefixoNome(const QString &alias)
{
    return alias.trimmed().isEmpty() ? QString() : TSistemaArquivos::NomeSeguro(alias) + u'-';
}

// The files of one run: its staging file, the file's journal and its log.
QRegularExpression PadraoNome(const QString &prefixo)
{
    return QRegularExpression(QStringLiteral("^(%1(\\d{8}-\\d{6})(?:-(\\d+))?)\\.(?:sped|sped-journal|log)$")
                                  .arg(QRegularExpression::escape(prefixo)));
}

// The stamp and number of a run's file name; an empty stamp when the name is
// not one of the prefix's.
NomeTrabalho LeNome(const QRegularExpression &padrao, const QString &nome)
{
    const QRegularExpressionMatch m = padrao.match(nome);
    if (!m.hasMatch())
        return {};
    bool ok = true;
    const int numero = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt(&ok);
    return ok ? NomeTrabalho{m.captured(1), m.captured(2), numero} : NomeTrabalho{};
}

bool Anterior(const NomeTrabalho &a, const NomeTrabalho &b)
{
    return a.carimbo != b.carimbo ? a.carimbo < b.carimbo : a.numero < b.numero;
}

// The staging files this process has open. Their locks are never probed
// from here: opening and closing another descriptor of a file SQLite holds
// would release SQLite's own locks on it.
class EmUsoNoProcesso
{
public:
    void Inclui(const QString &f)
    {
        QMutexLocker trava(&m_mutex);
        m_arquivos.insert(QFileInfo(f).absoluteFilePath());
    }
    void Exclui(const QString &f)
    {
        QMutexLocker trava(&m_mutex);
        m_arquivos.remove(QFileInfo(f).absoluteFilePath());
    }
    bool Contem(const QString &f) const
    {
        QMutexLocker trava(&m_mutex);
        return m_arquivos.contains(QFileInfo(f).absoluteFilePath());
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_arquivos;
};

EmUsoNoProcesso &ArquivosEmUso()
{
    static EmUsoNoProcesso arquivos;
    return arquivos;
}

// Whether a run holds the file: this process's own, or another process's
// (its lock taken when the file was created).
bool EmUso(const QString &arquivo)
{
    if (ArquivosEmUso().Contem(arquivo))
        return true;
    const QByteArray nome = QFile::encodeName(arquivo);
    int descritor = -1;
    do {
        descritor = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    } while (descritor < 0 && errno == EINTR);
    if (descritor < 0)
        return false;
    int r = 0;
    do {
        r = ::flock(descritor, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    const bool ocupado = r != 0 && errno == EWOULDBLOCK;
    ::close(descritor);
    return ocupado;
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
    return PastaDe(m_pastaBase);
}

QString TBancoTrabalho::PastaDe(const QString &pastaBase)
{
    return QDir(pastaBase).filePath(QStringLiteral("DBSPED"));
}

bool TBancoTrabalho::Conectado() const
{
    return m_aberto;
}

QSqlDatabase TBancoTrabalho::banco() const
{
    return QSqlDatabase::database(m_conexao, false);
}

void TBancoTrabalho::CriaArquivo()
{
    // A name later than every one of the company's in the folder: the files
    // sort in the order their runs began, and a name that retention freed is
    // never taken again (the newest file is always kept).
    const QDir pasta(PastaBanco());
    const QString prefixo = PrefixoNome(m_alias);
    const QRegularExpression padrao = PadraoNome(prefixo);
    NomeTrabalho novo{QString(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")), 1};
    for (const QString &f : pasta.entryList({QStringLiteral("*.sped"), QStringLiteral("*.log")}, QDir::Files)) {
        const NomeTrabalho existente = LeNome(padrao, f);
        if (!existente.carimbo.isEmpty() && !Anterior(existente, novo))
            novo = {QString(), existente.carimbo, existente.numero + 1};
    }
    // The file is created here, exclusively: another run that picked the same
    // name at the same moment takes the next number.
    for (;; ++novo.numero) {
        const QString raiz = pasta.filePath(prefixo + novo.carimbo
                                            + (novo.numero > 1 ? QStringLiteral("-%1").arg(novo.numero) : QString()));
        if (QFileInfo::exists(raiz + QStringLiteral(".log")))
            continue;
        const QString arquivo = raiz + QStringLiteral(".sped");
        const QByteArray nome = QFile::encodeName(arquivo);
        int descritor = -1;
        do {
            descritor = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        } while (descritor < 0 && errno == EINTR);
        if (descritor < 0) {
            const int erro = errno;
            if (erro == EEXIST)
                continue;
            throw ESpedErro(QStringLiteral("Não foi possível criar o banco %1: %2")
                                .arg(QDir::toNativeSeparators(arquivo), TSistemaArquivos::Motivo(erro)));
        }
        // Held until the file is released, so that retention of another run
        // leaves it alone.
        while (::flock(descritor, LOCK_EX) != 0 && errno == EINTR) {
        }
        m_trava = descritor;
        m_arquivo = arquivo;
        ArquivosEmUso().Inclui(arquivo);
        return;
    }
}

void TBancoTrabalho::LiberaArquivo()
{
    if (m_trava < 0)
        return;
    ArquivosEmUso().Exclui(m_arquivo);
    ::close(m_trava);
    m_trava = -1;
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
    CriaArquivo();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexao);
        db.setDatabaseName(m_arquivo);
        if (!db.open()) {
            const QString erro = Falha(db.lastError(), QStringLiteral("Não foi possível criar o banco %1: %2")
                                                           .arg(QDir::toNativeSeparators(m_arquivo), db.lastError().text()));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_conexao);
            LiberaArquivo();
            throw ESpedErro(erro);
        }
    }
    m_aberto = true;
    QSqlQuery q(banco());
    q.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    // One big transaction per run: keep its pages in memory instead of spilling them.
    q.exec(QStringLiteral("PRAGMA cache_size = -16384"));
    q.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    if (!banco().transaction())
        throw ESpedErro(Falha(banco().lastError(), QStringLiteral("Banco de trabalho %1: %2")
                                                       .arg(QDir::toNativeSeparators(m_arquivo), banco().lastError().text())));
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
                throw ESpedErro(Falha(q.lastError(), QStringLiteral("Script %1: %2\n%3").arg(nome, q.lastError().text(), c.texto)));
            }
        }
    };
    roda(QStringLiteral("root"));
    for (const char *tabela : kTabelasFilhas) {
        const QString t = QString::fromLatin1(tabela);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_ID_PAI ON %1 (ID_PAI)").arg(t)))
            throw ESpedErro(Falha(q.lastError(), q.lastError().text()));
    }
    for (const auto &indice : kIndicesBusca) {
        const QString t = QString::fromLatin1(indice[0]);
        const QString c = QString::fromLatin1(indice[1]);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_%2 ON %1 (%2)").arg(t, c)))
            throw ESpedErro(Falha(q.lastError(), q.lastError().text()));
    }
}

QStringList TBancoTrabalho::RemoveAntigos(const QString &pasta, const QString &alias, int guardados,
                                          const QString &emUso, qint64 maximoBytes)
{
    QStringList falhas;
    if (alias.trimmed().isEmpty() || guardados < 1)
        return falhas;
    // A run that wrote nothing keeps its log alone.
    const QRegularExpression padrao = PadraoNome(PrefixoNome(alias));
    struct Execucao
    {
        NomeTrabalho nome;
        QString sped;
        QStringList arquivos;
        qint64 tamanho = 0;
    };
    QHash<QString, Execucao> porRaiz;
    const QDir dir(pasta);
    for (const QString &f : dir.entryList(QDir::Files)) {
        const NomeTrabalho nome = LeNome(padrao, f);
        if (nome.carimbo.isEmpty())
            continue;
        Execucao &e = porRaiz[nome.raiz];
        e.nome = nome;
        e.sped = dir.filePath(nome.raiz + QStringLiteral(".sped"));
        e.arquivos.append(dir.filePath(f));
        e.tamanho += QFileInfo(dir.filePath(f)).size();
    }
    QList<Execucao> execucoes = porRaiz.values();
    std::sort(execucoes.begin(), execucoes.end(),
              [](const Execucao &a, const Execucao &b) { return Anterior(b.nome, a.nome); });
    qint64 total = 0;
    for (const Execucao &e : std::as_const(execucoes))
        total += e.tamanho;
    const QString proprio = emUso.isEmpty() ? QString() : QFileInfo(emUso).absoluteFilePath();
    // From the oldest to the second newest: the newest always stays.
    for (qsizetype i = execucoes.size() - 1; i >= 1; --i) {
        const Execucao &e = execucoes.at(i);
        if (i < guardados && (maximoBytes < 0 || total <= maximoBytes))
            continue;
        // A run under way, here or in another process, keeps its files.
        if (QFileInfo(e.sped).absoluteFilePath() == proprio || (QFileInfo::exists(e.sped) && EmUso(e.sped)))
            continue;
        bool removidos = true;
        for (const QString &c : e.arquivos)
            if (!QFile::remove(c) && QFileInfo::exists(c)) {
                falhas.append(c);
                removidos = false;
            }
        if (removidos)
            total -= e.tamanho;
    }
    return falhas;
}

QStringList TBancoTrabalho::Descarta(const QString &arquivo)
{
    if (arquivo.isEmpty())
        return {};
    // Never a file a run of this process still holds.
    if (ArquivosEmUso().Contem(arquivo))
        return {arquivo};
    QStringList falhas;
    for (const QString &c : {arquivo, ArquivoJournal(arquivo)})
        if (QFileInfo::exists(c) && !QFile::remove(c))
            falhas.append(c);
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
        const QString erro = Falha(db.lastError(), QStringLiteral("Não foi possível gravar o banco de trabalho %1: %2")
                                                       .arg(QDir::toNativeSeparators(m_arquivo), db.lastError().text()));
        db.rollback();
        throw ESpedErro(erro);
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
            erro = Falha(db.lastError(), QStringLiteral("Não foi possível gravar o banco de trabalho %1: %2")
                                             .arg(QDir::toNativeSeparators(m_arquivo), db.lastError().text()));
            db.rollback();
        }
        m_emTransacao = false;
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexao);
    m_aberto = false;
    // Only once SQLite has let go of the file: closing another descriptor
    // of a file SQLite holds would drop its locks.
    LiberaArquivo();
    if (!erro.isEmpty())
        throw ESpedErro(erro);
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
        const QString erro = Falha(q->lastError(), QStringLiteral("%1\n%2").arg(q->lastError().text(), sql));
        delete q;
        throw ESpedErro(erro);
    }
    m_preparadas.insert(sql, q);
    return *q;
}

void TBancoTrabalho::Executa(QSqlQuery &q)
{
    if (!q.exec())
        throw ESpedErro(Falha(q.lastError(), QStringLiteral("Banco de trabalho %1: %2\n%3")
                                                 .arg(QDir::toNativeSeparators(m_arquivo), q.lastError().text(),
                                                      q.lastQuery())));
}

QString TBancoTrabalho::MotivoGravacao(const QString &arquivo, const QSqlError &erro)
{
    // SQLite's primary result codes, which Qt gives as the native code.
    const QString codigo = erro.nativeErrorCode();
    const QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    QString motivo;
    if (codigo == u"13" || texto.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive))
        motivo = TSistemaArquivos::Motivo(ENOSPC);
    else if (codigo == u"8" || texto.contains(QLatin1String("readonly database"), Qt::CaseInsensitive))
        motivo = QStringLiteral("arquivo ou pasta somente leitura");
    else
        return QString();
    return QStringLiteral("Erro ao gravar %1: %2\n%3").arg(QDir::toNativeSeparators(arquivo), motivo, texto);
}

QString TBancoTrabalho::Falha(const QSqlError &erro, const QString &outra) const
{
    const QString motivo = MotivoGravacao(m_arquivo, erro);
    return motivo.isEmpty() ? outra : motivo;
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
