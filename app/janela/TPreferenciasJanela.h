#pragma once

#include <QByteArray>
#include <QString>

// What the main window remembers for the user between sessions, in the
// program's settings file (section [janela]): its geometry and state, the
// positions of its dividers and the company last entered.
namespace TPreferenciasJanela {

QByteArray Geometria();
void setGeometria(const QByteArray &geometria);

// A divider (QSplitter::saveState) by its name.
QByteArray Divisor(const QString &nome);
void setDivisor(const QString &nome, const QByteArray &estado);

// The alias of the company last entered through the company dialog.
QString UltimaEmpresa();
void setUltimaEmpresa(const QString &alias);

// Forgets all of the above (the window opens as the first time).
void Esquece();

} // namespace TPreferenciasJanela
