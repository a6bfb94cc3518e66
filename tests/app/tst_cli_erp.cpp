#include "Arquivos.h"
#include "ErpTeste.h"
#include "MainTeste.h"
#include "OutroPrograma.h"
#include "ServidorTeste.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The real program on the ERP as an office runs it: from cron (any locale,
// or none) with accented folders, and stopped by a signal while another
// program holds a record the run writes.
class TstCliErp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void caminhoAcentuadoEmQualquerLocale_data();
    void caminhoAcentuadoEmQualquerLocale();
    void sinalDuranteEsperaPeloServidor();

private:
    struct Execucao
    {
        int codigo = -1;
        QString out;
        QString err;
    };
    // The program with the environment's locale variables replaced by `locale`.
    Execucao Roda(const QStringList &args, const QStringList &locale);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstCliErp::initTestCase()
{
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");
}

void TstCliErp::cleanup()
{
    m_dir.reset();
}

TstCliErp::Execucao TstCliErp::Roda(const QStringList &args, const QStringList &locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &v : env.keys())
        if (v == u"LANG" || v == u"LANGUAGE" || v.startsWith(u"LC_"))
            env.remove(v);
    for (const QString &v : locale)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath("config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SPED_PROGRAMA), args);
    Execucao e;
    if (!p.waitForFinished(120000))
        return e;
    e.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = QString::fromUtf8(p.readAllStandardOutput());
    e.err = QString::fromUtf8(p.readAllStandardError());
    return e;
}

void TstCliErp::caminhoAcentuadoEmQualquerLocale_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C"};
    QTest::newRow("LC_ALL=POSIX") << QStringList{"LC_ALL=POSIX"};
    QTest::newRow("LANG=C") << QStringList{"LANG=C"};
    QTest::newRow("nothing set (cron)") << QStringList{};
    QTest::newRow("LC_ALL=pt_BR.UTF-8") << QStringList{"LC_ALL=pt_BR.UTF-8"};
    QTest::newRow("LANG=pt_BR.ISO-8859-1, LC_CTYPE=C") << QStringList{"LANG=pt_BR.ISO-8859-1", "LC_CTYPE=C"};
}

// The demo company in accented folders (the configuration store's, the
// ERP's, the output's): under any locale the program reaches both databases
// and writes the same bytes as under C.UTF-8.
void TstCliErp::caminhoAcentuadoEmQualquerLocale()
{
    QFETCH(QStringList, locale);
    m_dir = std::make_unique<QTemporaryDir>();
    const QString base = m_dir->filePath(QString::fromUtf8("Escritório Contábil São João"));
    const QString dados = m_dir->filePath(QString::fromUtf8("Dados Ação"));
    QVERIFY(QDir().mkpath(base) && QDir().mkpath(dados));
    const QString banco = QDir(dados).filePath(QString::fromUtf8("ERP Ñandú.FDB"));
    {
        ErpTeste erp(banco, QStringLiteral("demo"), ErpTeste::DdlDemo());
        erp.Desconecta();
    }
    ErpTeste::CriaConfiguracao(base, {{"DEMO", QString::fromUtf8("Comércio Demonstração"), banco, ""}});
    const auto args = [&](const QString &saida) {
        return QStringList{"--empresa", "DEMO", "--inicio", "01/01/2026", "--fim", "31/01/2026", "--base", base,
                           "--saida", m_dir->filePath(saida)};
    };
    const Execucao referencia = Roda(args(QString::fromUtf8("Saída de referência")), {"LC_ALL=C.UTF-8"});
    QVERIFY2(referencia.codigo == 0 || referencia.codigo == 1, qPrintable(referencia.err));
    const QString arquivoReferencia = m_dir->filePath(QString::fromUtf8("Saída de referência/SPED.TXT"));

    const QString saida = QString::fromUtf8("Saída");
    const Execucao e = Roda(args(saida), locale);
    QVERIFY2(e.codigo == referencia.codigo, qPrintable(e.err));
    const QString arquivo = QDir(m_dir->filePath(saida)).filePath("SPED.TXT");
    QVERIFY2(e.out.contains(QStringLiteral("Arquivo gerado: ") + arquivo), qPrintable(e.out));
    QCOMPARE(LinhasArquivo(arquivo), LinhasArquivo(arquivoReferencia));
    QCOMPARE(BytesArquivo(arquivo), BytesArquivo(arquivoReferencia));
}

// SIGINT while the run waits for a record another program holds (a product
// without origin being edited, which the run fills): the run ends at once,
// cancelled (130), saying the record was locked; nothing is written.
void TstCliErp::sinalDuranteEsperaPeloServidor()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString base = m_dir->filePath("base");
    TParametrosConexao servidor;
    {
        ErpTeste erp(m_dir->filePath("ERP.FDB"), QStringLiteral("demo"), ErpTeste::DdlDemo());
        erp.Executa("UPDATE ACADPROD SET ORIGEM_MERCADORIA = NULL WHERE CODIGO = 1");
        erp.Desconecta();
        ErpTeste::CriaConfiguracao(base, {ServidorTeste::Empresa("DEMO", "Demo", erp.Arquivo())});
        servidor = erp.Parametros();
    }
    servidor.Servidor = ServidorTeste::Host();
    servidor.Porta = ServidorTeste::PortaTexto();
    OutroPrograma outro(servidor, "UPDATE ACADPROD SET NOME = 'EM EDICAO' WHERE CODIGO = 1");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath("config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SPED_PROGRAMA), {"--empresa", "DEMO", "--inicio", "01/01/2026", "--fim", "31/01/2026",
                                            "--base", base, "--saida", m_dir->filePath("saida")});
    QVERIFY(p.waitForStarted());
    const qint64 pid = p.processId();
    outro.AoEsperar("UPDATE ACADPROD", 1200, OutroPrograma::Depois::Mantem, [pid] { ::kill(pid_t(pid), SIGINT); });
    QVERIFY(p.waitForFinished(120000));
    QVERIFY(outro.Esperou());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == 130, qPrintable(err));
    QVERIFY2(err.contains(QString::fromUtf8("Geração cancelada pelo usuário enquanto esperava por outro programa: um "
                                            "registro da tabela ACADPROD do ERP estava bloqueado por ele.")),
             qPrintable(err));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
}

SPED_TEST_MAIN_APP(TstCliErp, QCoreApplication)
#include "tst_cli_erp.moc"
