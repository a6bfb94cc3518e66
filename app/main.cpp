#include "app/Cli.h"
#include "app/CliLivros.h"
#include "app/Interface.h"
#include "app/Sinais.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Before any thread exists: SIGINT and SIGTERM go to the run's cancel path.
    Sinais::Instala();
    // With arguments the program is the command line and needs no display.
    if (argc > 1 && Cli::PedeLivros(argc, argv)) {
        // The books are painted into PDFs: fonts need a QGuiApplication, and
        // the "offscreen" platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        Cli::InstalaTraducoes();
        return Cli::Executa(QCoreApplication::arguments());
    }
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        Cli::InstalaTraducoes(); // without them the command line translates its parser's errors itself
        return Cli::Executa(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    Cli::InstalaTraducoes(); // Qt's own dialog texts in Portuguese
    return ExecutaInterface(app);
}
