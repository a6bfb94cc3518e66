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
    // E116 rows are written under their E110 only when the ICMS was assessed
    // from the documents; otherwise the one staged with nothing due stays out.
    bool ComE116 = false;
    // Called before each line with the register being written; it may raise
    // (a cancelled run) to stop the writing.
    std::function<void(const QString &reg)> Progresso;
};
