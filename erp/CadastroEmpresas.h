#pragma once

#include "erp/ParametrosConexao.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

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
    // server not answering, login refused, in use by another program; the
    // engine's own text only for anything else.
    static QString MotivoFalhaConexao(const QString &textoMotor, const QString &servidor, const QString &banco,
                                      const QString &porta);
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
    void FechaEmpresa();

    QSqlDatabase ConnLUMA() const;

    // A prepared statement on the company's database, prepared once and reused.
    QSqlQuery &Consulta(const QString &sql);
    void Executa(QSqlQuery &q);

private:
    void AbreBanco(const QString &conexao, const QString &servidor, const QString &banco,
                   const QString &porta, const QString &usuario, const QString &senha);
    void LiberaConsultas();

    QString m_conexaoLuma;
    QString m_conexaoCfg;
    QHash<QString, QSqlQuery *> m_consultas;
};
