#pragma once

#include "erp/ParametrosConexao.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

// One company of the configuration store (table CONEXAO of LUMA.CFG).
struct TEmpresa
{
    QString Alias;
    QString Nome;
    QString Caminho; // CAMINHO
    QString Porta;   // PORTA
};

// The ERP side: the configuration store that lists the companies and the
// connection to the chosen company's Firebird database. Each thread that reads
// the ERP has its own instance (its connections are opened and removed there).
class TCadastroEmpresas
{
public:
    TCadastroEmpresas();

    // The engine's own words for a failure, or Qt's when it gave none.
    static QString MensagemErro(const QSqlError &e);
    // Why a database could not be opened, in the user's words: not found,
    // server not answering, login refused, in use by another program, and
    // the common failures of MotivoFalhaErp (their engine's text on a second
    // line); the engine's own text only for anything else.
    static QString MotivoFalhaConexao(const QString &textoMotor, const QString &servidor, const QString &banco,
                                      const QString &porta, const QString &usuario = QString());
    // A failure on the company's database for the user: MotivoFalhaErp::Explica
    // with the database and user connected.
    QString Explica(const QSqlError &e) const;
    ~TCadastroEmpresas();

    TCadastroEmpresas(const TCadastroEmpresas &) = delete;
    TCadastroEmpresas &operator=(const TCadastroEmpresas &) = delete;

    // Port of the local Firebird server the store falls back to.
    static constexpr int kPortaConfiguracao = 3099;

    static QString ArquivoConfiguracao(const QString &pastaBase);

    // Reads CONEXAO. Raises ESpedErro with "001-..." and the path when LUMA.CFG
    // is missing (or is a folder); when the list cannot be read directly it
    // retries, silently, through the server at 127.0.0.1, and when that fails
    // too the message gives the path, the first reason and the second one if
    // it differs.
    QList<TEmpresa> LeEmpresas(const QString &pastaBase, const QString &usuario, const QString &senha);

    // Splits CAMINHO: host before the first colon, unless that host has fewer
    // than three characters (a drive letter), in which case the whole text is
    // a local path.
    static TParametrosConexao ParametrosEmpresa(const TEmpresa &empresa, const QString &usuario,
                                                const QString &senha);

    // Opens the company's database; raises ESpedErro with the driver's message.
    void ConectaEmpresa(const TParametrosConexao &parametros);
    bool EmpresaConectada() const;
    // Closes the company's connections (the snapshot is rolled back: it wrote nothing).
    void FechaEmpresa();

    // From here on every statement of the company's connection runs in one
    // snapshot transaction (Firebird's SNAPSHOT isolation): the reads see the
    // database as it was at this instant, whatever other programs commit in
    // the meantime. The statements prepared before are dropped. It lasts
    // until the connection closes; nothing is written through it.
    void IniciaInstantaneo();
    bool EmInstantaneo() const { return m_instantaneo; }

    using Parametros = QList<QPair<QString, QVariant>>;
    // A write (UPDATE) through TGravacaoErp on a connection of its own,
    // opened at the first one: committed at once, a held record waited for a
    // limited time, the wait given up when *cancelar becomes true.
    void Grava(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar);

    QSqlDatabase ConnLUMA() const;

    // A prepared statement on the company's database, prepared once and reused.
    QSqlQuery &Consulta(const QString &sql);
    void Executa(QSqlQuery &q);

private:
    void AbreBanco(const QString &conexao, const QString &servidor, const QString &banco,
                   const QString &porta, const QString &usuario, const QString &senha);
    void LiberaConsultas();

    QString m_conexaoLuma;
    QString m_conexaoGrava; // the writes' connection, opened at the first one
    QString m_conexaoCfg;
    TParametrosConexao m_parametros; // of the company connected
    bool m_instantaneo = false;
    QHash<QString, QSqlQuery *> m_consultas;
};
