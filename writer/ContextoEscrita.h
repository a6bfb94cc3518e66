#pragma once

#include <QChar>
#include <QString>

#include <functional>

// What the writer needs to know of the run that staged the rows: the choices
// that decide which registers are written, and where progress goes. The layout
// version comes from the staged 0000 row.
struct TContextoEscrita
{
    QChar Perfil = u'A';
    bool Cb1600 = true;
    // Called before each line with the register being written; it may raise
    // (a cancelled run) to stop the writing.
    std::function<void(const QString &reg)> Progresso;
};
