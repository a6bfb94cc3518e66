#include "Cli.h"
#include "Interface.h"
#include "Sinais.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    // Before any thread exists: SIGINT and SIGTERM go to the run's cancel path.
    Sinais::Instala();
    // With arguments the program is the command line and needs no display.
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        return Cli::Executa(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    return ExecutaInterface(app);
}
