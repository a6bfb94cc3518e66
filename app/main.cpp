#include "app/Cli.h"
#include "app/CliLivros.h"
#include "app/Interface.h"
#include "app/Sinais.h"
#include "erp/ClienteFirebird.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Before any thread exists: SIGINT and SIGTERM go to the run's cancel path.
    Sinais::Instala();
    // With arguments the program is the command line and needs no display.
    if (argc > 1 && Cli::PedeLivros(argc, argv)) {
        // The books are painted into PDFs: fonts need a QGuiApplication, and
        // the "offscreen" platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (a terminal, a scheduled job) there is no runtime
        // folder; a private one under /tmp keeps Qt from warning about it.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray pasta = QDir::temp().filePath(QStringLiteral("runtime-%1").arg(getuid())).toLocal8Bit();
            if (mkdir(pasta.constData(), 0700) == 0 || errno == EEXIST) {
                struct stat st;
                if (stat(pasta.constData(), &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0777) == 0700)
                    qputenv("XDG_RUNTIME_DIR", pasta);
            }
        }
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        Cli::InstalaTraducoes();
        return Cli::Executa(QCoreApplication::arguments());
    }
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        // The application object applied the environment's locale; paths reach
        // the Firebird client in UTF-8 whatever it is (cron runs under LANG=C).
        ClienteFirebird::UsaUtf8();
        QCoreApplication::setApplicationName(QStringLiteral("gerador-sped"));
        Cli::InstalaTraducoes(); // without them the command line translates its parser's errors itself
        return Cli::Executa(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    ClienteFirebird::UsaUtf8();
    Cli::InstalaTraducoes(); // Qt's own dialog texts in Portuguese
    return ExecutaInterface(app);
}
