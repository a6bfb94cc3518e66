#include "Arquivos.h"
#include "ErpTeste.h"
#include "RetornoTeste.h"
#include "SistemaComFalha.h"
#include "common/ErroSped.h"
#include "generation/TGeracaoSped.h"
#include "generation/TTravaGeracao.h"

#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>

// One run per output folder and per company: the locks, what a run refused
// leaves (nothing), the wait for another run, and what a run cleans up once
// it holds its folders (killed runs' temporaries, its own staging file when
// it wrote nothing).
class TstTrava : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recusaComOutraExecucao_data();
    void recusaComOutraExecucao();
    void esperaAteAOutraTerminar();
    void esperaEsgotada();
    void cancelamentoDuranteEspera();
    void travaAbandonadaAssumida_data();
    void travaAbandonadaAssumida();
    void travasLiberadasAoFim_data();
    void travasLiberadasAoFim();
    void pastasCriadasSaoDesfeitas();
    void recusadaNaoSeguraNenhuma();
    void temporariosDeExecucaoInterrompida();
    void semArquivoDescartaStaging_data();
    void semArquivoDescartaStaging();

private:
    TOpcoesGeracao Opcoes() const;
    void DadosEmpresa();
    // SPED.TXT, SPED_.TXT and (when asked) a killed run's temporary in the output folder.
    void ArquivosAnteriores(bool temporario = false);
    void ConfereAnteriores(bool temporario = false);
    QString TravaPasta() const { return m_dir->filePath("saida/gerador-sped.lock"); }
    QString TravaEmpresa() const { return m_dir->filePath("base/DBSPED/LOJA.lock"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

namespace {

// A lock file as a run of another process of this computer leaves it: its
// process id and program name, and the machine and boot ids QLockFile writes
// (taken from a lock of this process).
void TravaDeOutroProcesso(const QString &arquivo, qint64 pid, const QByteArray &programa)
{
    QTemporaryDir dir;
    QByteArray modelo;
    {
        QLockFile trava(dir.filePath("modelo.lock"));
        QVERIFY(trava.tryLock());
        modelo = BytesArquivo(dir.filePath("modelo.lock"));
    }
    QList<QByteArray> linhas = modelo.split('\n');
    QVERIFY(linhas.size() >= 3);
    linhas[0] = QByteArray::number(pid);
    linhas[1] = programa;
    QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(linhas.join('\n'));
}

// "programa no computador X, processo N, desde DD/MM/AAAA HH:MM:SS".
QString Ocupante(const QString &programa, qint64 pid, const QString &arquivo)
{
    return QStringLiteral("%1 no computador %2, processo %3, desde %4")
        .arg(programa, QSysInfo::machineHostName())
        .arg(pid)
        .arg(QFileInfo(arquivo).lastModified().toString("dd/MM/yyyy HH:mm:ss"));
}

// Records the run's log from its thread and tells when it waits.
struct RetornoDaEspera : RetornoTeste
{
    std::atomic<bool> aguardando{false};
    QMutex mutex;
    void AdicionarLinhaLog(const QString &linha) override
    {
        QMutexLocker trava(&mutex);
        RetornoTeste::AdicionarLinhaLog(linha);
        if (linha.startsWith(QString::fromUtf8("- Aguardando até ")))
            aguardando = true;
    }
};

} // namespace

void TstTrava::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
}

void TstTrava::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TOpcoesGeracao TstTrava::Opcoes() const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.Erp = m_erp->Parametros();
    op.Erp.Alias = "LOJA";
    return op;
}

void TstTrava::DadosEmpresa()
{
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA TESTE"}, {"CGC", "12345678000190"},
                                          {"UF", "MT"}, {"FONE", "6533214567"}, {"E_MAIL", "a@b.com.br"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"},
                                            {"FONE_CONTADOR", "6533334444"}, {"EMAIL_CONTADOR", "c@d.com.br"},
                                            {"COD_MUNICIPIO", 5103403}});
}

void TstTrava::ArquivosAnteriores(bool temporario)
{
    QVERIFY(QDir().mkpath(m_dir->filePath("saida")));
    for (const char *nome : {"SPED.TXT", "SPED_.TXT", "SPED.TXT.aB3xY9"}) {
        if (!temporario && QByteArray(nome) == "SPED.TXT.aB3xY9")
            continue;
        QFile f(m_dir->filePath("saida/") + nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(nome) + "\r\n");
    }
}

void TstTrava::ConfereAnteriores(bool temporario)
{
    for (const char *nome : {"SPED.TXT", "SPED_.TXT", "SPED.TXT.aB3xY9"})
        if (temporario || QByteArray(nome) != "SPED.TXT.aB3xY9")
            QCOMPARE(BytesArquivo(m_dir->filePath("saida/") + nome), QByteArray(nome) + "\r\n");
}

void TstTrava::recusaComOutraExecucao_data()
{
    QTest::addColumn<bool>("daEmpresa");      // the company's lock, or the output folder's
    QTest::addColumn<bool>("outroProcesso"); // held by another process, or by this one
    QTest::newRow("output folder, this process") << false << false;
    QTest::newRow("output folder, another process") << false << true;
    QTest::newRow("company, this process") << true << false;
    QTest::newRow("company, another process") << true << true;
}

// Another run holds the output folder or the company: the run is refused at
// once, naming it, and touches nothing (no file moved or removed, no staging
// file, no ERP statement, the other run's lock as it was).
void TstTrava::recusaComOutraExecucao()
{
    QFETCH(bool, daEmpresa);
    QFETCH(bool, outroProcesso);
    DadosEmpresa();
    ArquivosAnteriores(true);
    const QString arquivo = daEmpresa ? TravaEmpresa() : TravaPasta();
    QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
    QLockFile nossa(arquivo);
    QProcess outro;
    QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    qint64 pid = QCoreApplication::applicationPid();
    if (outroProcesso) {
        outro.start("sleep", {"60"});
        QVERIFY(outro.waitForStarted());
        programa = "sleep";
        pid = outro.processId();
        TravaDeOutroProcesso(arquivo, pid, programa.toUtf8());
    } else {
        QVERIFY(nossa.tryLock());
    }
    // However old: a run may take hours, and only the holder's end makes a lock stale.
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    const QByteArray travaAntes = BytesArquivo(arquivo);

    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    const TResultadoGeracao r = run.Executa();
    const QString esperado =
        (daEmpresa ? QStringLiteral("Outra geração da empresa LOJA está em andamento (%1)")
                   : QStringLiteral("Outra geração está em andamento na pasta de saída \"%2/\" (%1)")
                         .arg(QStringLiteral("%1"), QDir(m_dir->filePath("saida")).absolutePath()))
            .arg(Ocupante(programa, pid, arquivo))
        + QStringLiteral("; tente de novo quando ela terminar");
    outro.kill();
    outro.waitForFinished();

    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY(r.ocupado);
    QCOMPARE(r.mensagem, esperado);
    QCOMPARE(retorno.textosMensagens(), QStringList{esperado});
    QCOMPARE(r.execucoesErp, 0);
    QVERIFY(r.bancoTrabalho.isEmpty());
    QCOMPARE(retorno.iniciada, 0);
    ConfereAnteriores(true); // the killed run's temporary too: the folder is not this run's
    QCOMPARE(QDir(m_dir->filePath("saida")).entryList(QDir::Files | QDir::Hidden).size(), daEmpresa ? 3 : 4);
    const QStringList dbsped = QDir(m_dir->filePath("base/DBSPED")).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(dbsped, daEmpresa ? QStringList{"LOJA.lock"} : QStringList());
    QCOMPARE(BytesArquivo(arquivo), travaAntes);
}

// With a wait, the run goes on as soon as the other run releases its lock.
void TstTrava::esperaAteAOutraTerminar()
{
    DadosEmpresa();
    ArquivosAnteriores();
    QLockFile outra(TravaPasta());
    QVERIFY(outra.tryLock());
    TOpcoesGeracao op = Opcoes();
    op.EsperaSegundos = 120;
    RetornoDaEspera retorno;
    TResultadoGeracao r;
    QThread *trabalho = QThread::create([&] {
        TGeracaoSped run(op, retorno);
        r = run.Executa();
    });
    trabalho->start();
    QTRY_VERIFY_WITH_TIMEOUT(retorno.aguardando || trabalho->isFinished(), 60000);
    QVERIFY(retorno.aguardando);
    QVERIFY(!trabalho->isFinished()); // waiting, not refused
    const QString esperado =
        QString::fromUtf8("- Aguardando até 120 s: outra geração está em andamento na pasta de saída \"%1/\" (%2)")
            .arg(QDir(m_dir->filePath("saida")).absolutePath(),
                 Ocupante(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                          QCoreApplication::applicationPid(), TravaPasta()));
    bool liberada = false;
    QTimer::singleShot(0, [&] {
        liberada = trabalho->isRunning();
        outra.unlock();
    });
    QTRY_VERIFY_WITH_TIMEOUT(trabalho->isFinished(), 120000);
    trabalho->wait();
    delete trabalho;
    QVERIFY(liberada);
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED_.TXT")), QByteArray("SPED.TXT\r\n"));
    QCOMPARE(retorno.log.filter("Aguardando"), QStringList{esperado});
}

// A wait that ends before the other run: refused as without one, saying so.
void TstTrava::esperaEsgotada()
{
    DadosEmpresa();
    ArquivosAnteriores();
    QVERIFY(QDir().mkpath(m_dir->filePath("base/DBSPED")));
    QLockFile outra(TravaEmpresa());
    QVERIFY(outra.tryLock());
    TOpcoesGeracao op = Opcoes();
    op.EsperaSegundos = 1;
    RetornoTeste retorno;
    const TResultadoGeracao r = TGeracaoSped(op, retorno).Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY(r.ocupado);
    QVERIFY2(r.mensagem.startsWith("Outra geração da empresa LOJA está em andamento ("), qPrintable(r.mensagem));
    QVERIFY2(r.mensagem.endsWith("); ela não terminou em 1 s de espera"), qPrintable(r.mensagem));
    ConfereAnteriores();
    QVERIFY(r.bancoTrabalho.isEmpty());
    // The output folder's lock, taken first, was given back.
    QVERIFY(!QFileInfo::exists(TravaPasta()));
}

// Cancelling a run that waits ends it as cancelled, nothing touched.
void TstTrava::cancelamentoDuranteEspera()
{
    DadosEmpresa();
    ArquivosAnteriores();
    QLockFile outra(TravaPasta());
    QVERIFY(outra.tryLock());
    TOpcoesGeracao op = Opcoes();
    op.EsperaSegundos = 600;
    RetornoDaEspera retorno;
    TGeracaoSped run(op, retorno);
    TResultadoGeracao r;
    QThread *trabalho = QThread::create([&] { r = run.Executa(); });
    trabalho->start();
    QTRY_VERIFY_WITH_TIMEOUT(retorno.aguardando || trabalho->isFinished(), 60000);
    QVERIFY(retorno.aguardando);
    run.Cancelar();
    QTRY_VERIFY_WITH_TIMEOUT(trabalho->isFinished(), 60000);
    trabalho->wait();
    delete trabalho;
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QVERIFY(!r.ocupado);
    QCOMPARE(r.mensagem, QString::fromUtf8("Geração cancelada pelo usuário"));
    QVERIFY(outra.isLocked());
    ConfereAnteriores();
    QVERIFY(!QFileInfo::exists(m_dir->filePath("base/DBSPED")));
}

void TstTrava::travaAbandonadaAssumida_data()
{
    QTest::addColumn<bool>("daEmpresa");
    QTest::addColumn<QString>("trava");     // "morto": its process ended; "ilegivel": no lines QLockFile reads
    QTest::addColumn<int>("idadeSegundos"); // how long ago the lock file was written
    QTest::addColumn<bool>("assumida");
    QTest::newRow("output folder, process ended") << false << "morto" << 0 << true;
    QTest::newRow("company, process ended") << true << "morto" << 0 << true;
    QTest::newRow("output folder, left half written") << false << "ilegivel" << 3600 << true;
    QTest::newRow("company, left half written") << true << "ilegivel" << 3600 << true;
    // Maybe being written right now.
    QTest::newRow("unreadable but recent") << false << "ilegivel" << 0 << false;
}

// A lock left by a process that no longer exists (a killed run), or one left
// half written, is taken over; the run goes on.
void TstTrava::travaAbandonadaAssumida()
{
    QFETCH(bool, daEmpresa);
    QFETCH(QString, trava);
    QFETCH(int, idadeSegundos);
    QFETCH(bool, assumida);
    DadosEmpresa();
    const QString arquivo = daEmpresa ? TravaEmpresa() : TravaPasta();
    if (trava == "morto") {
        QProcess morto;
        morto.start("sh", {"-c", "read linha"});
        QVERIFY(morto.waitForStarted());
        const qint64 pid = morto.processId();
        morto.closeWriteChannel();
        QVERIFY(morto.waitForFinished());
        TravaDeOutroProcesso(arquivo, pid, "gerador-sped");
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-idadeSegundos), QFileDevice::FileModificationTime));
    }
    RetornoTeste retorno;
    const TResultadoGeracao r = TGeracaoSped(Opcoes(), retorno).Executa();
    QCOMPARE(r.gerado(), assumida);
    QCOMPARE(QFileInfo::exists(arquivo), !assumida);
    if (!assumida)
        QCOMPARE(r.mensagem, QString::fromUtf8("Outra geração está em andamento na pasta de saída \"%1/\" (outro "
                                               "programa); tente de novo quando ela terminar")
                                 .arg(QDir(m_dir->filePath("saida")).absolutePath()));
}

void TstTrava::travasLiberadasAoFim_data()
{
    QTest::addColumn<QString>("desfecho");
    QTest::newRow("file written") << "gerado";
    QTest::newRow("failed run") << "falha";
    QTest::newRow("cancelled run") << "cancelado";
    QTest::newRow("refused period") << "periodo";
}

// Whatever the outcome, both locks are given back: another run takes them at once.
void TstTrava::travasLiberadasAoFim()
{
    QFETCH(QString, desfecho);
    DadosEmpresa();
    if (desfecho == "falha")
        m_erp->Executa("DROP TABLE PARAMETRO2");
    TOpcoesGeracao op = Opcoes();
    if (desfecho == "periodo")
        op.DataFinal = "15/02/2024";
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    if (desfecho == "cancelado")
        run.Cancelar();
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(r.gerado(), desfecho == "gerado");
    QCOMPARE(int(r.situacao) == int(TResultadoGeracao::Situacao::Cancelado), desfecho == "cancelado");
    QVERIFY(!QFileInfo::exists(TravaPasta()));
    QVERIFY(!QFileInfo::exists(TravaEmpresa()));
    QLockFile pasta(TravaPasta());
    QLockFile empresa(TravaEmpresa());
    QVERIFY(!QDir(m_dir->filePath("saida")).exists() || pasta.tryLock());
    QVERIFY(!QDir(m_dir->filePath("base/DBSPED")).exists() || empresa.tryLock());
}

// The folders a lock needed are created, and removed again when the run left
// nothing in them.
void TstTrava::pastasCriadasSaoDesfeitas()
{
    TOpcoesGeracao op = Opcoes();
    op.PastaSaida = m_dir->filePath("nova/saida");
    op.PastaBase = m_dir->filePath("nova/base");
    {
        TTravaGeracao trava(op);
        QCOMPARE(int(trava.Trava(0)), int(TTravaGeracao::Resultado::Travada));
        QVERIFY(trava.Travada());
        QVERIFY(QFileInfo::exists(m_dir->filePath("nova/saida/gerador-sped.lock")));
        QVERIFY(QFileInfo::exists(m_dir->filePath("nova/base/DBSPED/LOJA.lock")));
    }
    QVERIFY(!QFileInfo::exists(m_dir->filePath("nova")));
    {
        TTravaGeracao trava(op);
        QCOMPARE(int(trava.Trava(0)), int(TTravaGeracao::Resultado::Travada));
        QFile f(m_dir->filePath("nova/saida/SPED.TXT"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFileInfo::exists(m_dir->filePath("nova/saida/SPED.TXT")));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("nova/saida/gerador-sped.lock")));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("nova/base")));
}

// Refused for the company, the lock of the output folder taken first is
// given back at once, not when the object goes.
void TstTrava::recusadaNaoSeguraNenhuma()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("saida")));
    QVERIFY(QDir().mkpath(m_dir->filePath("base/DBSPED")));
    QLockFile outra(TravaEmpresa());
    QVERIFY(outra.tryLock());
    TTravaGeracao trava(Opcoes());
    QCOMPARE(int(trava.Trava(0)), int(TTravaGeracao::Resultado::Ocupada));
    QVERIFY(!trava.Travada());
    QVERIFY(!QFileInfo::exists(TravaPasta()));
    QLockFile pasta(TravaPasta());
    QVERIFY(pasta.tryLock());
    QVERIFY(trava.Motivo().startsWith(QString::fromUtf8("Outra geração da empresa LOJA está em andamento (")));
}

// Once the run holds the folder, a killed run's temporary goes (and is
// logged); the other files stay.
void TstTrava::temporariosDeExecucaoInterrompida()
{
    DadosEmpresa();
    ArquivosAnteriores(true);
    for (const char *nome : {"SPED_.TXT.aB3xY9", "SPED.TXT.copia", "notas.txt"}) {
        QFile f(m_dir->filePath("saida/") + nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    RetornoTeste retorno;
    const TResultadoGeracao r = TGeracaoSped(Opcoes(), retorno).Executa();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QCOMPARE(QDir(m_dir->filePath("saida")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"SPED.TXT", "SPED.TXT.copia", "SPED_.TXT", "SPED_.TXT.aB3xY9", "notas.txt"}));
    const QString linha = QString::fromUtf8("- temporário de uma geração interrompida removido: ")
                          + QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT.aB3xY9");
    QVERIFY2(retorno.log.contains(linha), qPrintable(retorno.log.join('\n')));
    QVERIFY(TextoArquivo(r.arquivoLog).contains(linha + '\n'));
}

void TstTrava::semArquivoDescartaStaging_data()
{
    QTest::addColumn<QString>("desfecho");
    QTest::addColumn<QString>("linha"); // the log's last line, %1 the run's message
    QTest::newRow("cancelled while reading")
        << "cancelado" << QString::fromUtf8("- fim: geração cancelada (%1); nenhum arquivo gerado; arquivo de trabalho removido");
    QTest::newRow("failed while reading")
        << "falha" << QString::fromUtf8("- fim: a geração falhou: %1; nenhum arquivo gerado; arquivo de trabalho removido");
    QTest::newRow("failed once the log was closed")
        << "renomeia" << QString::fromUtf8("- fim: a geração falhou: %1; nenhum arquivo gerado; arquivo de trabalho removido");
}

// A run that wrote no file removes its staging file and journal; its log
// stays and its last line says how the run ended (the window and the
// terminal get that line too).
void TstTrava::semArquivoDescartaStaging()
{
    QFETCH(QString, desfecho);
    QFETCH(QString, linha);
    DadosEmpresa();
    ArquivosAnteriores();
    struct Retorno : RetornoTeste
    {
        TGeracaoSped *run = nullptr;
        QString desfecho;
        void AdicionarLinhaLog(const QString &l) override
        {
            RetornoTeste::AdicionarLinhaLog(l);
            if (l != "- entrou GravaREG_C100_SAIDAS")
                return;
            if (desfecho == "cancelado")
                run->Cancelar();
            else if (desfecho == "falha")
                throw ESpedErro("Falha de leitura do teste");
        }
    } retorno;
    std::unique_ptr<SistemaComFalha> sistema;
    if (desfecho == "renomeia")
        sistema = std::make_unique<SistemaComFalha>("Renomeia", "SPED\\.TXT\\.\\w+ > .*/SPED\\.TXT$", 1, EACCES);
    TGeracaoSped run(Opcoes(), retorno);
    retorno.run = &run;
    retorno.desfecho = desfecho;
    const TResultadoGeracao r = run.Executa();
    sistema.reset();
    QVERIFY(!r.gerado());
    QVERIFY(!r.mensagem.isEmpty());
    QVERIFY(!r.bancoTrabalho.isEmpty());
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho));
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho + "-journal"));
    QVERIFY(!AbertoNoProcesso(r.bancoTrabalho));
    QCOMPARE(QDir(m_dir->filePath("base/DBSPED")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(r.arquivoLog).fileName()});
    const QString fim = linha.arg(r.mensagem);
    QCOMPARE(retorno.log.last(), fim);
    const QString log = TextoArquivo(r.arquivoLog);
    QVERIFY2(log.startsWith("- Inicio LOG_sped.txt\n"), qPrintable(log.left(200)));
    QVERIFY2(log.endsWith('\n' + fim + '\n'), qPrintable(log.right(300)));
    QCOMPARE(log.count(fim), 1);
    ConfereAnteriores();
}

QTEST_GUILESS_MAIN(TstTrava)
#include "tst_trava.moc"
