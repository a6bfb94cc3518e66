#include "app/Tela.h"

#include <QStringList>

namespace {

// The platforms that talk to a display server.
bool PedeServidor(const QString &plataforma)
{
    return plataforma.isEmpty() || plataforma.startsWith(QStringLiteral("xcb"))
           || plataforma.startsWith(QStringLiteral("wayland"));
}

} // namespace

bool Tela::Disponivel(const QProcessEnvironment &ambiente)
{
    if (!ambiente.value(QStringLiteral("DISPLAY")).isEmpty()
        || !ambiente.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return true;
    // "offscreen", "vnc:size=800x600", "wayland;xcb": Qt tries each in turn.
    const QStringList plataformas = ambiente.value(QStringLiteral("QT_QPA_PLATFORM")).split(u';');
    for (const QString &p : plataformas)
        if (!PedeServidor(p.section(u':', 0, 0).trimmed().toLower()))
            return true;
    return false;
}

QString Tela::MensagemSemTela()
{
    return QStringLiteral("Sem tela para abrir a janela. Use gerador-sped --help para as opções da linha de comando.");
}
