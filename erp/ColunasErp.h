#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The ERP's tables and columns this program reads or writes, in upper case.
namespace TColunasErp {

struct Tabela
{
    QString nome;
    QStringList colunas;
};

const QList<Tabela> &Lidas();

} // namespace TColunasErp
