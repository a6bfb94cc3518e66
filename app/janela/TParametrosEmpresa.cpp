#include "app/janela/TParametrosEmpresa.h"

#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"
#include "erp/ParametrosErp.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TParametrosEmpresa::TParametrosEmpresa(TCadastroEmpresas &erp, const TParametrosConexao &conexao)
    : m_erp(erp), m_conexao(conexao)
{
}

bool TParametrosEmpresa::GaranteConexao(QString *erro)
{
    if (m_erp.EmpresaConectada()) {
        QSqlQuery q(m_erp.ConnLUMA());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next())
            return true;
        // The connection died (server restarted, network dropped): open a new one.
    }
    m_tamanhosLidos = false;
    try {
        m_erp.ConectaEmpresa(m_conexao);
    } catch (const ESpedErro &e) {
        if (erro)
            *erro = e.mensagem();
        return false;
    }
    return true;
}

namespace {

// One row, every column by name; false when the statement or its fetch failed.
bool LeLinha(const QSqlDatabase &db, const QString &sql, const QStringList &colunas, QHash<QString, QVariant> &linha,
             bool &achou, QString *erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    linha.clear();
    achou = q.next();
    // No row, or a fetch that failed: only the first is an answer.
    if (!achou && q.lastError().isValid()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    if (achou) {
        const QSqlRecord rec = q.record();
        for (const QString &coluna : colunas) {
            const int i = rec.indexOf(coluna);
            linha.insert(coluna, i < 0 ? QVariant() : q.value(i));
        }
    }
    return true;
}

} // namespace

bool TParametrosEmpresa::Le(QString *erro)
{
    QHash<QString, QVariant> empresa;
    QHash<QString, QVariant> contador;
    bool achouEmpresa = false;
    bool achouContador = false;
    const QSqlDatabase db = m_erp.ConnLUMA();
    if (!LeLinha(db, ParametrosErp::SqlParam1(), ParametrosErp::ColunasParam1(), empresa, achouEmpresa, erro)
        || !LeLinha(db, ParametrosErp::SqlParam2(), ParametrosErp::ColunasParam2(), contador, achouContador, erro))
        return false;
    m_empresa = empresa;
    m_contador = contador;
    m_temContador = achouContador;
    return true;
}

QString TParametrosEmpresa::RazaoSocial() const
{
    return m_empresa.value(QStringLiteral("RAZAO_SOCIAL")).toString().trimmed();
}

QString TParametrosEmpresa::Cnpj() const
{
    return m_empresa.value(QStringLiteral("CGC")).toString();
}

QString TParametrosEmpresa::LinhaEmpresa() const
{
    return QStringLiteral(" ") + RazaoSocial() + QStringLiteral(" - ") + Cnpj();
}

QHash<QString, int> TParametrosEmpresa::TamanhosContador()
{
    QHash<QString, int> tamanhos;
    QSqlQuery q(m_erp.ConnLUMA());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH\n"
                               "FROM RDB$RELATION_FIELDS RF\n"
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                               "WHERE RF.RDB$RELATION_NAME = 'PARAMETRO2'")))
        return {};
    while (q.next())
        if (!q.value(1).isNull() && q.value(1).toInt() > 0)
            tamanhos.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toInt());
    if (q.lastError().isValid())
        return {}; // a read cut short
    m_tamanhosLidos = true;
    return tamanhos;
}

bool TParametrosEmpresa::GravaMunicipio(int codigo, QVariant *gravado, QString *erro)
{
    if (!GaranteConexao(erro))
        return false;
    {
        QSqlQuery q(m_erp.ConnLUMA());
        q.prepare(QStringLiteral("UPDATE PARAMETRO2 SET COD_MUNICIPIO = :COD_MUNICIPIO WHERE CODIGO = 1"));
        q.bindValue(QStringLiteral(":COD_MUNICIPIO"), codigo);
        if (!q.exec()) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    QSqlQuery l(m_erp.ConnLUMA());
    l.setForwardOnly(true);
    if (l.exec(QStringLiteral("SELECT COD_MUNICIPIO FROM PARAMETRO2 WHERE CODIGO = 1")) && l.next()) {
        *gravado = l.value(0);
        m_contador.insert(QStringLiteral("COD_MUNICIPIO"), *gravado);
    }
    return true;
}
