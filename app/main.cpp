#include "Cli.h"
#include "Interface.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    // With arguments the program is the command line and needs no display.
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        return Cli::Executa(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    return ExecutaInterface(app);
}
