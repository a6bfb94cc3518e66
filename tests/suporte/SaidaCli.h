#pragma once

// The command line run in the test's own process, its standard output and
// error captured. For tests linked with the application (GUI in sped_test).
#include "app/Cli.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <iostream>
#include <sstream>

struct SaidaCli
{
    int codigo = -1;
    QString out;
    QString err;
};

// `gerador-sped args` as if run on `hoje`.
inline SaidaCli RodaCli(const QStringList &args, const QDate &hoje)
{
    std::ostringstream out;
    std::ostringstream err;
    auto *antesOut = std::cout.rdbuf(out.rdbuf());
    auto *antesErr = std::cerr.rdbuf(err.rdbuf());
    SaidaCli s;
    s.codigo = Cli::Executa(QStringList{"gerador-sped"} + args, hoje);
    std::cout.rdbuf(antesOut);
    std::cerr.rdbuf(antesErr);
    s.out = QString::fromLocal8Bit(out.str().c_str());
    s.err = QString::fromLocal8Bit(err.str().c_str());
    return s;
}
