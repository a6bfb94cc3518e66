#pragma once

#include <QString>

// Where the company's ERP database is and how to reach it.
struct TParametrosConexao
{
    QString Servidor; // empty: local access (embedded engine or local protocol)
    QString Banco;    // path of the database file (on the server when Servidor is set)
    QString Porta;    // TCP port as text; empty for the server's default
    QString Usuario;
    QString Senha;
    QString Alias; // the company's alias in LUMA.CFG; names the run's staging file
    // How long a write waits for a record another program holds before it
    // gives up ("lock timeout"), in milliseconds.
    int EsperaBloqueioMs = 30000;
};
