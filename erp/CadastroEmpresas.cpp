#include "erp/CadastroEmpresas.h"

#include "common/ErroSped.h"
#include "erp/ClienteFirebird.h"
#include "erp/GravacaoErp.h"
#include "erp/MotivoFalhaErp.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <clocale>

namespace {

const QString kDriverFirebird = QStringLiteral("QIBASE");

void RemoveConexao(const QString &nome)
{
    if (QSqlDatabase::contains(nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
}

} // namespace

QString TCadastroEmpresas::MensagemErro(const QSqlError &e)
{
    QString r = e.databaseText().trimmed();
    if (r.isEmpty())
        r = e.text().trimmed();
    return r;
}

QString TCadastroEmpresas::MotivoFalhaConexao(const QString &textoMotor, const QString &servidor, const QString &banco,
                                              const QString &porta, const QString &usuario)
{
    if (const QString frase = MotivoFalhaErp::Frase(textoMotor, banco, usuario); !frase.isEmpty())
        return frase + u'\n' + textoMotor;
    const auto tem = [&textoMotor](const char *trecho) {
        return textoMotor.contains(QLatin1String(trecho), Qt::CaseInsensitive);
    };
    // The path converted from UTF-8 to the character set of a locale that
    // has no accents: the program's own (it makes it UTF-8 at start-up,
    // unless the system has no UTF-8 locale at all) or the server's.
    if (tem("Invalid connection string") && tem("Cannot transliterate character"))
        return (servidor.isEmpty()
                    ? QStringLiteral("O caminho %1 tem caracteres que o cliente do Firebird não consegue converter com "
                                     "o idioma do sistema (LC_CTYPE %2).")
                          .arg(QDir::toNativeSeparators(banco), QString::fromLocal8Bit(std::setlocale(LC_CTYPE, nullptr)))
                    : QStringLiteral("O servidor %1 não consegue abrir o caminho %2: o Firebird dele roda com um idioma "
                                     "sem acentos (configure-o com um idioma UTF-8, como C.UTF-8).")
                          .arg(servidor, QDir::toNativeSeparators(banco)))
               + u'\n' + textoMotor;
    if (tem("Unable to complete network request") || tem("Failed to establish a connection")
        || tem("Connection refused") || tem("connection shutdown"))
        return QStringLiteral("O servidor %1 não responde na porta %2.")
            .arg(servidor.isEmpty() ? QStringLiteral("local") : servidor,
                 porta.trimmed().isEmpty() ? QStringLiteral("3050") : porta.trimmed());
    if (tem("user name and password") || tem("login"))
        return QStringLiteral("O Firebird recusou o usuário ou a senha configurados.");
    if (tem("No such file or directory") || tem("not found"))
        return QStringLiteral("O banco de dados não foi encontrado: %1").arg(QDir::toNativeSeparators(banco));
    if (tem("in use") || tem("lock") || tem("busy") || tem("Resource temporarily unavailable")
        || tem("Permission denied"))
        return QStringLiteral("O banco de dados %1 está em uso por outro programa ou não pode ser aberto por este usuário.")
            .arg(QDir::toNativeSeparators(banco));
    return QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(QDir::toNativeSeparators(banco), textoMotor);
}

QString TCadastroEmpresas::Explica(const QSqlError &e) const
{
    return MotivoFalhaErp::Explica(MensagemErro(e), m_parametros.Banco, m_parametros.Usuario);
}

TCadastroEmpresas::TCadastroEmpresas()
{
    const QString id = QString::number(quintptr(this), 16);
    m_conexaoLuma = QStringLiteral("LUMA-") + id;
    m_conexaoGrava = QStringLiteral("LUMAGRAVA-") + id;
    m_conexaoCfg = QStringLiteral("LUMACFG-") + id;
}

TCadastroEmpresas::~TCadastroEmpresas()
{
    FechaEmpresa();
    RemoveConexao(m_conexaoCfg);
}

QString TCadastroEmpresas::ArquivoConfiguracao(const QString &pastaBase)
{
    return QDir(pastaBase).absoluteFilePath(QStringLiteral("LUMA.CFG"));
}

void TCadastroEmpresas::AbreBanco(const QString &conexao, const QString &servidor, const QString &banco,
                         const QString &porta, const QString &usuario, const QString &senha)
{
    // Before the client library's first use: it reads the locale's character set then.
    ClienteFirebird::UsaUtf8();
    RemoveConexao(conexao);
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, conexao);
    if (!servidor.isEmpty())
        db.setHostName(servidor);
    bool ok = false;
    const int p = porta.trimmed().toInt(&ok);
    if (ok && !servidor.isEmpty())
        db.setPort(p);
    db.setDatabaseName(banco);
    db.setUserName(usuario);
    db.setPassword(senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
    if (!db.open()) {
        const QString erro = MotivoFalhaConexao(MensagemErro(db.lastError()), servidor, banco, porta, usuario);
        db = QSqlDatabase();
        RemoveConexao(conexao);
        throw ESpedErro(erro);
    }
}

QList<TEmpresa> TCadastroEmpresas::LeEmpresas(const QString &pastaBase, const QString &usuario, const QString &senha)
{
    const QString arquivo = ArquivoConfiguracao(pastaBase);
    const QFileInfo info(arquivo);
    if (!info.exists() || info.isDir())
        throw ESpedErro(QStringLiteral("001-Não Foi Possivel Localizar O Arquivo de Configuração") + QStringLiteral("\r\n")
                        + QDir::toNativeSeparators(arquivo)
                        + (info.isDir() ? QStringLiteral(" (é uma pasta, não um arquivo)") : QString()));

    const QString porta = QString::number(kPortaConfiguracao);
    auto le = [&](const QString &servidor) {
        AbreBanco(m_conexaoCfg, servidor, arquivo, porta, usuario, senha);
        QSqlQuery q(QSqlDatabase::database(m_conexaoCfg, false));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM CONEXAO")))
            throw ESpedErro(MotivoFalhaErp::Explica(MensagemErro(q.lastError()), arquivo, usuario));
        QList<TEmpresa> r;
        const QSqlRecord rec = q.record();
        const int iAlias = rec.indexOf(QStringLiteral("ALIAS"));
        const int iNome = rec.indexOf(QStringLiteral("NOME"));
        const int iCaminho = rec.indexOf(QStringLiteral("CAMINHO"));
        const int iPorta = rec.indexOf(QStringLiteral("PORTA"));
        auto texto = [&q](int i) { return i < 0 ? QString() : q.value(i).toString(); };
        while (q.next())
            r.append({texto(iAlias), texto(iNome), texto(iCaminho), texto(iPorta).trimmed()});
        // A read cut short must not pass for a shorter list.
        if (q.lastError().isValid())
            throw ESpedErro(MotivoFalhaErp::Explica(MensagemErro(q.lastError()), arquivo, usuario));
        return r;
    };

    QList<TEmpresa> empresas;
    try {
        empresas = le(QString());
    } catch (const ESpedErro &primeiro) {
        // Another process (the ERP's server) may hold the file: reach it
        // through the local Firebird server instead. When that fails too, the
        // first reason is the one that tells what is wrong with the file.
        try {
            empresas = le(QStringLiteral("127.0.0.1"));
        } catch (const ESpedErro &segundo) {
            RemoveConexao(m_conexaoCfg);
            QString mensagem = QStringLiteral("Não foi possível ler o arquivo de configuração %1:")
                                   .arg(QDir::toNativeSeparators(arquivo))
                               + QStringLiteral("\r\n") + primeiro.mensagem();
            if (segundo.mensagem() != primeiro.mensagem())
                mensagem += QStringLiteral("\r\n") + QStringLiteral("Pelo servidor 127.0.0.1: ") + segundo.mensagem();
            throw ESpedErro(mensagem);
        }
    }
    RemoveConexao(m_conexaoCfg);
    return empresas;
}

TParametrosConexao TCadastroEmpresas::ParametrosEmpresa(const TEmpresa &empresa, const QString &usuario,
                                               const QString &senha)
{
    TParametrosConexao p;
    const QString &caminho = empresa.Caminho;
    const qsizetype dois = caminho.indexOf(u':');
    const QString host = dois > 0 ? caminho.left(dois) : QString();
    if (host.trimmed().size() < 3) {
        p.Banco = caminho;
    } else {
        p.Servidor = host;
        p.Banco = caminho.mid(dois + 1);
    }
    p.Porta = empresa.Porta;
    p.Usuario = usuario;
    p.Senha = senha;
    p.Alias = empresa.Alias.trimmed();
    return p;
}

void TCadastroEmpresas::ConectaEmpresa(const TParametrosConexao &parametros)
{
    FechaEmpresa();
    AbreBanco(m_conexaoLuma, parametros.Servidor, parametros.Banco, parametros.Porta, parametros.Usuario,
              parametros.Senha);
    m_parametros = parametros;
}

bool TCadastroEmpresas::EmpresaConectada() const
{
    return QSqlDatabase::contains(m_conexaoLuma) && QSqlDatabase::database(m_conexaoLuma, false).isOpen();
}

QSqlDatabase TCadastroEmpresas::ConnLUMA() const
{
    return QSqlDatabase::database(m_conexaoLuma, false);
}

void TCadastroEmpresas::LiberaConsultas()
{
    for (QSqlQuery *q : std::as_const(m_consultas))
        delete q;
    m_consultas.clear();
}

void TCadastroEmpresas::FechaEmpresa()
{
    LiberaConsultas();
    if (m_instantaneo) {
        // Firebird keeps an attachment with an open transaction.
        m_instantaneo = false;
        ConnLUMA().rollback();
    }
    RemoveConexao(m_conexaoLuma);
    RemoveConexao(m_conexaoGrava);
}

void TCadastroEmpresas::IniciaInstantaneo()
{
    if (m_instantaneo)
        return;
    if (!EmpresaConectada())
        throw ESpedErro(QStringLiteral("Banco de dados da empresa não conectado"));
    // A statement prepared outside the transaction would keep reading in a
    // transaction of its own.
    LiberaConsultas();
    // The driver's transaction is Firebird's default: SNAPSHOT (concurrency), WAIT.
    QSqlDatabase db = ConnLUMA();
    if (!db.transaction())
        throw ESpedErro(QStringLiteral("Não foi possível iniciar a leitura do banco de dados da empresa: ")
                        + Explica(db.lastError()));
    m_instantaneo = true;
}

void TCadastroEmpresas::Grava(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar)
{
    if (!EmpresaConectada())
        throw ESpedErro(QStringLiteral("Banco de dados da empresa não conectado"));
    if (!QSqlDatabase::contains(m_conexaoGrava) || !QSqlDatabase::database(m_conexaoGrava, false).isOpen())
        AbreBanco(m_conexaoGrava, m_parametros.Servidor, m_parametros.Banco, m_parametros.Porta, m_parametros.Usuario,
                  m_parametros.Senha);
    TGravacaoErp(QSqlDatabase::database(m_conexaoGrava, false), m_parametros).Executa(sql, parametros, cancelar);
}

QSqlQuery &TCadastroEmpresas::Consulta(const QString &sql)
{
    auto it = m_consultas.constFind(sql);
    if (it != m_consultas.constEnd())
        return **it;
    if (!EmpresaConectada())
        throw ESpedErro(QStringLiteral("Banco de dados da empresa não conectado"));
    auto *q = new QSqlQuery(ConnLUMA());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        const QString erro = Explica(q->lastError());
        delete q;
        throw ESpedErro(QStringLiteral("%1\n%2").arg(erro, sql));
    }
    m_consultas.insert(sql, q);
    return *q;
}

void TCadastroEmpresas::Executa(QSqlQuery &q)
{
    if (!q.exec())
        throw ESpedErro(QStringLiteral("%1\n%2").arg(Explica(q.lastError()), q.lastQuery()));
}
