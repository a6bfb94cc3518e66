#pragma once

#include "erp/CadastroEmpresas.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// A fresh ERP database for one test, on the embedded Firebird engine. Tables
// come from tests/erp/erp.sql; the test loads the rows it needs.
class ErpTeste
{
public:
    // Creates <arquivo> (copied from a template built once per build tree).
    explicit ErpTeste(const QString &arquivo);
    // The same from another DDL text (a variant of erp.sql: other column types).
    ErpTeste(const QString &arquivo, const QString &nomeDdl, const QByteArray &ddl);
    ~ErpTeste();

    ErpTeste(const ErpTeste &) = delete;
    ErpTeste &operator=(const ErpTeste &) = delete;

    QString Arquivo() const { return m_arquivo; }
    TParametrosConexao Parametros() const;

    // Runs one statement (committed at once).
    void Executa(const QString &sql);
    // INSERT INTO tabela (columns) VALUES (...), one row per map.
    void Insere(const QString &tabela, const QVariantMap &linha);
    void Insere(const QString &tabela, const QList<QVariantMap> &linhas);
    // First column of the first row.
    QVariant Valor(const QString &sql);

    // Releases the test's own connection (so that a server may open the file).
    void Desconecta();

    // Runs statements through isql-fb with SET NAMES WIN1252: texts reach
    // CHARACTER SET NONE columns as Windows-1252 bytes, as an old ERP's
    // clients left them. `sql` must hold Latin-1 characters only.
    void ExecutaScriptWin1252(const QString &sql);

    // The text of tests/erp/erp.sql.
    static QByteArray DdlPadrao();
    // erp.sql and the demo company's rows (tests/erp/demo.sql) in one script.
    static QByteArray DdlDemo();

    // Creates LUMA.CFG in <pasta> listing these companies.
    static QString CriaConfiguracao(const QString &pasta, const QList<TEmpresa> &empresas);

    // A database file created from one of the DDL scripts (erp.sql, conexao.sql).
    static void CriaBanco(const QString &arquivo, const QString &script);

    static QString Usuario() { return QStringLiteral("SYSDBA"); }
    static QString Senha() { return QStringLiteral("masterkey"); }

private:
    QSqlDatabase Banco();

    QString m_arquivo;
    QString m_conexao;
};
