#include "ErpTeste.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <stdexcept>

#ifndef SPED_ERP_DDL_DIR
#error "SPED_ERP_DDL_DIR must name tests/erp"
#endif

namespace {

void Falha(const QString &m)
{
    throw std::runtime_error(m.toStdString());
}

QString Isql()
{
    for (const char *nome : {"isql-fb", "isql"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(nome));
        if (!p.isEmpty())
            return p;
    }
    Falha(QStringLiteral("isql-fb not found"));
    return QString();
}

QByteArray LeScript(const QString &script)
{
    const QString ddl = QStringLiteral(SPED_ERP_DDL_DIR "/") + script;
    QFile f(ddl);
    if (!f.open(QIODevice::ReadOnly))
        Falha(QStringLiteral("cannot read ") + ddl);
    return f.readAll();
}

// Templates live in the system temp folder, keyed by the script's contents,
// one folder per user (another user's templates cannot be read).
QString Modelo(const QString &script, const QByteArray &texto)
{
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(texto, QCryptographicHash::Sha1).toHex().left(12));
    const QString pasta = QDir::temp().filePath(QStringLiteral("gerador-sped-modelos-%1").arg(getuid()));
    QDir().mkpath(pasta);
    const QString modelo = QDir(pasta).filePath(script + QLatin1Char('-') + hash + QStringLiteral(".fdb"));

    QLockFile trava(modelo + QStringLiteral(".lock"));
    trava.setStaleLockTime(120000);
    trava.lock();
    if (QFileInfo::exists(modelo))
        return modelo;

    const QString temp = modelo + QStringLiteral(".novo");
    QFile::remove(temp);
    QTemporaryDir dir;
    const QString entrada = dir.filePath(QStringLiteral("cria.sql"));
    QFile e(entrada);
    e.open(QIODevice::WriteOnly);
    e.write("SET NAMES WIN1252;\n");
    e.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n").arg(temp).toUtf8());
    e.write(texto);
    e.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Isql(), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), entrada});
    p.waitForFinished(120000);
    if (p.exitCode() != 0 || !QFileInfo::exists(temp))
        Falha(QStringLiteral("isql failed: ") + QString::fromLocal8Bit(p.readAll()));
    QFile::rename(temp, modelo);
    return modelo;
}

void CopiaModelo(const QString &modelo, const QString &arquivo)
{
    QFile::remove(arquivo);
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    if (!QFile::copy(modelo, arquivo))
        Falha(QStringLiteral("cannot copy the template to ") + arquivo);
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                       | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

} // namespace

void ErpTeste::CriaBanco(const QString &arquivo, const QString &script)
{
    CopiaModelo(Modelo(script, LeScript(script)), arquivo);
}

QByteArray ErpTeste::DdlPadrao()
{
    return LeScript(QStringLiteral("erp.sql"));
}

// The demo script is UTF-8; the template is loaded as Windows-1252.
QByteArray ErpTeste::DdlDemo()
{
    QString demo = QString::fromUtf8(LeScript(QStringLiteral("demo.sql")));
    demo.remove(QStringLiteral("SET NAMES UTF8;"));
    return DdlPadrao() + "\n" + demo.toLatin1() + "\nCOMMIT;\n";
}

ErpTeste::ErpTeste(const QString &arquivo, const QString &nomeDdl, const QByteArray &ddl)
    : m_arquivo(QFileInfo(arquivo).absoluteFilePath())
{
    m_conexao = QStringLiteral("erp-teste-%1").arg(quintptr(this), 0, 16);
    CopiaModelo(Modelo(nomeDdl, ddl), m_arquivo);
}

void ErpTeste::ExecutaScriptWin1252(const QString &sql)
{
    Desconecta();
    QTemporaryDir dir;
    const QString entrada = dir.filePath(QStringLiteral("dados.sql"));
    QFile e(entrada);
    if (!e.open(QIODevice::WriteOnly))
        Falha(QStringLiteral("cannot write ") + entrada);
    e.write("SET NAMES WIN1252;\n");
    e.write(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\n").arg(m_arquivo, Usuario(), Senha()).toLatin1());
    e.write(sql.toLatin1());
    e.write("\nCOMMIT;\n");
    e.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Isql(), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), entrada});
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        Falha(QStringLiteral("isql failed: ") + QString::fromLocal8Bit(p.readAll()));
}

ErpTeste::ErpTeste(const QString &arquivo)
    : m_arquivo(QFileInfo(arquivo).absoluteFilePath())
{
    m_conexao = QStringLiteral("erp-teste-%1").arg(quintptr(this), 0, 16);
    CriaBanco(m_arquivo, QStringLiteral("erp.sql"));
}

ErpTeste::~ErpTeste()
{
    Desconecta();
}

TParametrosConexao ErpTeste::Parametros() const
{
    TParametrosConexao p;
    p.Banco = m_arquivo;
    p.Usuario = Usuario();
    p.Senha = Senha();
    return p;
}

QSqlDatabase ErpTeste::Banco()
{
    if (QSqlDatabase::contains(m_conexao)) {
        QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
        if (db.isOpen())
            return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_conexao);
    db.setDatabaseName(m_arquivo);
    db.setUserName(Usuario());
    db.setPassword(Senha());
    if (!db.open())
        Falha(QStringLiteral("cannot open test ERP: ") + db.lastError().text());
    return db;
}

void ErpTeste::Desconecta()
{
    if (!QSqlDatabase::contains(m_conexao))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexao);
}

void ErpTeste::Executa(const QString &sql)
{
    QSqlQuery q(Banco());
    if (!q.exec(sql))
        Falha(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
}

QVariant ErpTeste::Valor(const QString &sql)
{
    QSqlQuery q(Banco());
    if (!q.exec(sql))
        Falha(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
    return q.next() ? q.value(0) : QVariant();
}

void ErpTeste::Insere(const QString &tabela, const QVariantMap &linha)
{
    QStringList colunas;
    QStringList marcas;
    for (auto it = linha.cbegin(); it != linha.cend(); ++it) {
        colunas << it.key();
        marcas << QStringLiteral("?");
    }
    QSqlQuery q(Banco());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')));
    int i = 0;
    for (auto it = linha.cbegin(); it != linha.cend(); ++it)
        q.bindValue(i++, it.value());
    if (!q.exec())
        Falha(QStringLiteral("insert into %1: %2").arg(tabela, q.lastError().text()));
}

void ErpTeste::Insere(const QString &tabela, const QList<QVariantMap> &linhas)
{
    for (const QVariantMap &l : linhas)
        Insere(tabela, l);
}

QString ErpTeste::CriaConfiguracao(const QString &pasta, const QList<TEmpresa> &empresas)
{
    const QString arquivo = QDir(pasta).absoluteFilePath(QStringLiteral("LUMA.CFG"));
    CriaBanco(arquivo, QStringLiteral("conexao.sql"));
    const QString conexao = QStringLiteral("cfg-teste");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), conexao);
        db.setDatabaseName(arquivo);
        db.setUserName(Usuario());
        db.setPassword(Senha());
        if (!db.open())
            Falha(QStringLiteral("cannot open LUMA.CFG: ") + db.lastError().text());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO CONEXAO (ALIAS, NOME, CAMINHO, PORTA) VALUES (?, ?, ?, ?)"));
        for (const TEmpresa &e : empresas) {
            q.bindValue(0, e.Alias);
            q.bindValue(1, e.Nome);
            q.bindValue(2, e.Caminho);
            q.bindValue(3, e.Porta);
            if (!q.exec())
                Falha(q.lastError().text());
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
    return arquivo;
}
