// The main window's memory over a big month: the window is opened on a
// synthetic ERP, runs one generation and reports the process's resident
// memory before the run, its peak and after the run, with the lines the
// window's log kept and the size of the whole log saved beside the staging
// file. Runs on the offscreen platform.
//   bench_janela [--nfe N] [--nfce N] [--erp FILE]
//
// With --achados N it measures instead the findings list: a file with N
// findings is written, then validated and shown by the window's list in one
// child process and by `gerador-sped --validar` in another; both peaks (read
// with wait4) and their ratio are printed.
//   bench_janela --achados N
#include "ArquivoSped.h"
#include "ErpTeste.h"
#include "GeradorErp.h"
#include "app/Interface.h"
#include "app/DialogoEmpresa.h"
#include "app/TListaValidacao.h"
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
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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

// A month whose items all carry a bar code with a wrong check digit: one
// finding per item line.
void GravaArquivoComAchados(const QString &caminho, int achados)
{
    QStringList corpo = CorpoSpedValido();
    const qsizetype pos = corpo.indexOf(corpo.filter(QStringLiteral("|0200|")).value(0));
    QStringList itens;
    itens.reserve(achados);
    for (int i = 0; i < achados; ++i)
        itens << QStringLiteral("|0200|X%1|PRODUTO %1|7891234567894||UN|00|12345678||||18,00||").arg(i);
    for (qsizetype i = itens.size() - 1; i >= 0; --i)
        corpo.insert(pos + 1, itens.at(i));
    itens.clear();
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(MontaArquivoSped(corpo)) < 0)
        qFatal("cannot write %s", qPrintable(caminho));
}

// Runs a program and returns its peak resident memory in KiB (-1 on failure);
// its standard output goes to /dev/null unless `saida` is set.
long PicoFilhoKb(const QStringList &argumentos, bool saida)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : argumentos)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    if (!saida)
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0)
        return -1;
    int estado = 0;
    rusage uso{};
    if (wait4(pid, &estado, 0, &uso) != pid || !WIFEXITED(estado))
        return -1;
    return uso.ru_maxrss;
}

// The child of --achados: the window's findings list, as large as the window
// gives it on a 1366x768 screen, shows the file validated on a worker thread
// as the window does, is scrolled to its end and painted.
int MostraLista(QApplication &app, const QString &arquivo)
{
    QWidget tela;
    tela.resize(1366, 768);
    auto *l = new QVBoxLayout(&tela);
    auto *lista = new TListaValidacao(&tela);
    l->addWidget(lista);
    tela.show();
    app.processEvents();
    TResultadoValidacao validacao;
    QThread *t = QThread::create([&] { validacao = TValidadorSped::ValidaArquivo(arquivo); });
    t->start();
    t->wait();
    delete t;
    const qsizetype achados = validacao.ocorrencias.size();
    lista->Mostra(std::move(validacao), arquivo);
    app.processEvents();
    lista->Lista()->verticalScrollBar()->setValue(lista->Lista()->verticalScrollBar()->maximum());
    tela.grab();
    app.processEvents();
    std::printf("findings shown by the window's list: %lld\n", static_cast<long long>(achados));
    std::fflush(stdout);
    return 0;
}

int MedeAchados(int achados)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("SPED.TXT");
    GravaArquivoComAchados(arquivo, achados);
    std::printf("file with %d item lines with a finding: %.1f MiB\n", achados, QFileInfo(arquivo).size() / 1048576.0);
    std::fflush(stdout);
    const long janela =
        PicoFilhoKb({QCoreApplication::applicationFilePath(), QStringLiteral("--lista"), arquivo}, true);
    const long cli = PicoFilhoKb({QStringLiteral(SPED_PROGRAMA), QStringLiteral("--validar"), arquivo}, false);
    if (janela <= 0 || cli <= 0) {
        std::fprintf(stderr, "a child failed (window %ld KiB, command line %ld KiB)\n", janela, cli);
        return 1;
    }
    std::printf("peak resident memory: window's list %.0f MiB, gerador-sped --validar %.0f MiB, ratio %.2f "
                "(target: at most 1.50)\n",
                janela / 1024.0, cli / 1024.0, double(janela) / double(cli));
    return 0;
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
    const QCommandLineOption achados("achados", "findings list: a file with N findings", "N");
    const QCommandLineOption lista("lista", "(child of --achados) the list on FILE", "FILE");
    p.addOptions({nfe, nfce, erp, achados, lista});
    p.addHelpOption();
    p.process(app);
    if (p.isSet(lista))
        return MostraLista(app, p.value(lista));
    if (p.isSet(achados))
        return MedeAchados(p.value(achados).toInt());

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
        if (auto *dlg = qobject_cast<TDialogoEmpresa *>(QApplication::activeModalWidget()); dlg && dlg->bAcessoOk) {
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
