#pragma once

#include "validation/TValidadorSped.h"

#include <QStringList>

// A validation's findings, one per line, for a test's failure message.
inline QString Lista(const QList<TOcorrencia> &ocorrencias)
{
    QStringList t;
    for (const TOcorrencia &o : ocorrencias)
        t << o.Texto();
    return t.join(u'\n');
}

inline QString Lista(const TResultadoValidacao &r)
{
    return Lista(r.ocorrencias);
}
