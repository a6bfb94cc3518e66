// The main window's memory over a big month: the window is opened on a
// synthetic ERP, runs one generation and reports the process's resident
// memory before the run, its peak and after the run, with the lines the
// window's log kept and the size of the whole log saved beside the staging
// file. Runs on the offscreen platform.
//   bench_janela [--nfe N] [--nfce N] [--erp FILE]
#include "ErpTeste.h"
#include "GeradorErp.h"
#include "app/Interface.h"
#include "app/TT_Data.h"
#include "app/TT_Principal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A field of /proc/self/status in MiB (VmRSS, VmHWM).
double MemoriaMiB(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(int(qstrlen(campo)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption nfe("nfe", "NF-e", "N", "40000");
    const QCommandLineOption nfce("nfce", "NFC-e", "N", "60000");
    const QCommandLineOption erp("erp", "ERP file to reuse", "FILE");
    p.addOptions({nfe, nfce, erp});
    p.addHelpOption();
    p.process(app);

    TEscalaErp escala;
    escala.nfe = p.value(nfe).toInt();
    escala.nfce = p.value(nfce).toInt();

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString arquivo = p.isSet(erp) ? QFileInfo(p.value(erp)).absoluteFilePath() : dir.filePath("ERP.FDB");
    if (!QFileInfo::exists(arquivo)) {
        QElapsedTimer t;
        t.start();
        const qint64 linhas = GeraErpSintetico(arquivo, escala);
        std::printf("synthetic ERP: %lld rows in %.1f s (%s)\n", static_cast<long long>(linhas), t.elapsed() / 1000.0,
                    qPrintable(arquivo));
    }
    ErpTeste::CriaConfiguracao(dir.path(), {{"LOJA", "Loja", arquivo, ""}});

    // Every box answers by itself; the company dialog is entered at once.
    int erros = 0;
    DefineCaixaMensagem([&erros](QWidget *, QMessageBox::Icon i, const QString &texto, QMessageBox::StandardButtons) {
        if (i == QMessageBox::Critical && !texto.startsWith(QStringLiteral("Arquivo gerado")))
            std::fprintf(stderr, "box: %s\n", qPrintable(texto));
        erros += i == QMessageBox::Critical;
        return QMessageBox::Ok;
    });
    TT_Principal janela;
    janela.setPastaBase(dir.path());
    janela.setPastaSaida(dir.filePath("saida"));
    janela.setCredenciais(QStringLiteral("SYSDBA"), qEnvironmentVariable("ISC_PASSWORD", "masterkey"));
    QTimer entra;
    QObject::connect(&entra, &QTimer::timeout, [&entra] {
        if (auto *dlg = qobject_cast<TT_Data *>(QApplication::activeModalWidget()); dlg && dlg->bAcessoOk) {
            entra.stop();
            dlg->findChild<QPushButton *>(QStringLiteral("btnEntrar"))->click();
        }
    });
    entra.start(10);
    QEventLoop laco;
    QObject::connect(&janela, &TT_Principal::iniciada, &laco, &QEventLoop::quit);
    janela.show();
    laco.exec();

    const double antes = MemoriaMiB("VmRSS:");
    janela.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"))->setText(QDate(escala.ano, 1, 1).toString("dd/MM/yyyy"));
    janela.findChild<QLineEdit *>(QStringLiteral("MaskEdit2"))->setText(QDate(escala.ano, 1, 31).toString("dd/MM/yyyy"));
    QObject::connect(&janela, &TT_Principal::execucaoTerminada, &laco, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    janela.findChild<QPushButton *>(QStringLiteral("btnGerarSped"))->click();
    laco.exec();
    const qint64 ms = t.elapsed();

    const TResultadoGeracao &r = janela.UltimoResultado();
    if (!r.gerado()) {
        std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
        return 1;
    }
    std::printf("documents: %d, run: %lld ms, error-list entries: %d\n", escala.nfe + escala.nfce,
                static_cast<long long>(ms), r.qtdErros);
    std::printf("window log: %d lines kept; whole log: %.1f MiB (%s)\n",
                janela.findChild<QPlainTextEdit *>(QStringLiteral("mLog"))->blockCount(),
                QFileInfo(r.arquivoLog).size() / 1048576.0, qPrintable(QFileInfo(r.arquivoLog).fileName()));
    std::printf("resident memory: %.0f MiB before the run, %.0f MiB peak, %.0f MiB after the run\n", antes,
                MemoriaMiB("VmHWM:"), MemoriaMiB("VmRSS:"));
    return 0;
}
