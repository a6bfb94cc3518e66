#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the window can open where the program was started: Qt's usual
// platforms (xcb, wayland) need a display server, and without one Qt aborts
// the program instead of returning.
namespace Tela {

// A display (DISPLAY or WAYLAND_DISPLAY set), or QT_QPA_PLATFORM naming a
// platform that needs none (offscreen, minimal, vnc, linuxfb, eglfs ...).
bool Disponivel(const QProcessEnvironment &ambiente);

// What the program says, started without arguments, where no window can open.
QString MensagemSemTela();

} // namespace Tela
