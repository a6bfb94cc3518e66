#pragma once

#include "erp/ParametrosConexao.h"

#include <QHash>
#include <QString>
#include <QVariant>

class TCadastroEmpresas;

// The connected company's parameter rows, as the main window shows them:
// the company (PARAMETR) and the accountant (PARAMETRO2), read through the
// window's ERP connection, which is opened again when it died.
class TParametrosEmpresa
{
public:
    TParametrosEmpresa(TCadastroEmpresas &erp, const TParametrosConexao &conexao);

    // How the company was reached: the runs connect the same way.
    const TParametrosConexao &Conexao() const { return m_conexao; }

    // The connection answers, or was opened again; otherwise the reason.
    bool GaranteConexao(QString *erro);

    // Reads both rows; false with the reason when a statement failed (what
    // was read before stays). A missing row reads as empty.
    bool Le(QString *erro);
    const QHash<QString, QVariant> &Empresa() const { return m_empresa; }
    const QHash<QString, QVariant> &Contador() const { return m_contador; }
    bool TemContador() const { return m_temContador; }
    // " Razão Social - CGC", as the window's company line shows it.
    QString LinhaEmpresa() const;
    QString Cnpj() const;
    QString RazaoSocial() const;

    // The lengths of PARAMETRO2's text columns by name; empty when they
    // could not be read. Read once per connection: TamanhosLidos() says
    // whether the connection's lengths are known.
    QHash<QString, int> TamanhosContador();
    bool TamanhosLidos() const { return m_tamanhosLidos; }

    // Saves the municipality code at once; the code as stored, or the reason.
    bool GravaMunicipio(int codigo, QVariant *gravado, QString *erro);

private:
    TCadastroEmpresas &m_erp;
    TParametrosConexao m_conexao;
    QHash<QString, QVariant> m_empresa;
    QHash<QString, QVariant> m_contador;
    bool m_temContador = false;
    bool m_tamanhosLidos = false; // once per connection
};
