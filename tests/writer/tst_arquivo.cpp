#include "MainTeste.h"
#include "Arquivos.h"
#include "Bloco9.h"
#include "common/ErroSped.h"
#include "layout/Leiaute.h"
#include "SistemaComFalha.h"
#include "writer/TArquivoSped.h"
#include "writer/TEscritorSped.h"
#include "staging/BancoTrabalho.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class TstArquivo : public QObject
{
    Q_OBJECT

private slots:
    void blocosVaziosEnquadrados();
    void bloco9ContaCadaLinha();
    void registros9900PorCodigo();
    void codificacaoEFimDeLinha();
    void campoComBarraOuQuebra();
    void anteriorViraSpedUnderscore();
    void falhaNaGravacaoPreservaAnteriores();
    void falhaEmCadaPassoPreservaAnteriores_data();
    void falhaEmCadaPassoPreservaAnteriores();
    void restauracaoQueFalhaNaoSobrescreve();
    void sincronizaAntesDeSubstituir();
    void sincronizacaoRecusadaPeloSistema();
    void contadores();
    void registrosDoEscritorNoCatalogo();
    void temporariosDeExecucoesInterrompidas_data();
    void temporariosDeExecucoesInterrompidas();
    void nomeTemporarioDoEscritor();

private:
    // Writes the staging of dtm with layout version `versao` into `pasta`.
    static void Grava(TBancoTrabalho &dtm, const QString &pasta, const QString &versao,
                      TSistemaArquivos *sistema = nullptr);
};

void TstArquivo::Grava(TBancoTrabalho &dtm, const QString &pasta, const QString &versao, TSistemaArquivos *sistema)
{
    Q_UNUSED(versao); // the writer reads it from the staged 0000 row
    TArquivoSped arquivo(pasta, sistema);
    arquivo.Abre();
    TEscritorSped escritor(TContextoEscrita{}, dtm, arquivo);
    escritor.Escreve();
    arquivo.Conclui();
}

namespace {

void Abertura(TBancoTrabalho &dtm, const QString &versao)
{
    dtm.Insere(QStringLiteral("REG_0000"), {{"ID", 1}, {"REG", "0000"}, {"COD_VER", versao}, {"COD_FIN", "0"},
                                             {"DT_INI", QDate(2024, 1, 1)}, {"DT_FIN", QDate(2024, 1, 31)},
                                             {"NOME", "EMPRESA"}, {"IND_PERFIL", "A"}, {"IND_ATIV", "1"}});
    dtm.Insere(QStringLiteral("REG_0005"), {{"ID", 1}, {"REG", "0005"}, {"FANTASIA", "LOJA"}});
}

} // namespace

void TstArquivo::blocosVaziosEnquadrados()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "018");
    Grava(dtm, dir.path(), "018");
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    const QStringList inicio{
        "|0000|018|0|01012024|31012024|EMPRESA||||||||A|1|",
        "|0001|0|",
        "|0005|LOJA|||||||||",
        "|0990|4|",
        "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|", "|E001|1|", "|E990|2|",
        "|G001|1|", "|G990|2|", "|H001|1|", "|H990|2|", "|K001|1|", "|K990|2|", "|1001|1|", "|1990|2|",
        "|9001|0|",
    };
    QCOMPARE(l.mid(0, inicio.size()), inicio);
    QCOMPARE(l.mid(inicio.size(), 3), (QStringList{"|9900|0000|1|", "|9900|0001|1|", "|9900|0005|1|"}));
    QVERIFY(l.contains("|9900|9900|24|"));
    QCOMPARE(l.at(l.size() - 2), QStringLiteral("|9990|27|"));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstArquivo::bloco9ContaCadaLinha()
{
    // Versions around the thresholds of block B and C180/C185.
    for (const QString versao : {"010", "012", "013", "014", "016"}) {
        QTemporaryDir dir;
        TBancoTrabalho dtm(dir.filePath("base"));
        Abertura(dtm, versao);
        dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", "CLIENTE"}});
        dtm.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}});
        dtm.Insere("REG_C170", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C170"}});
        dtm.Insere("REG_C190", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "0"}});
        dtm.Insere("REG_C190", {{"ID", 2}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "60"}});
        dtm.Insere("REG_E100", {{"ID", 1}, {"REG", "E100"}});
        dtm.Insere("REG_E110", {{"ID", 1}, {"REG", "E110"}});
        dtm.Insere("REG_1010", {{"ID", 1}, {"REG", "1010"}});
        Grava(dtm, dir.path(), versao);
        const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
        QVERIFY2(ConfereBloco9(l).isEmpty(), qPrintable(versao + ": " + ConfereBloco9(l)));
        QCOMPARE(l.contains("|B001|1|"), versao.toInt() > 12);
    }
}

// The 9900 lines go by register code, digits before letters (blocks 1 and 9
// before B, the layout's order put them last), and 9900 itself closes the list.
void TstArquivo::registros9900PorCodigo()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", "CLIENTE"}});
    dtm.Insere("REG_C100", {{"ID", 1}, {"REG", "C100"}, {"COD_SIT", "00"}, {"COD_MOD", "55"}, {"COD_PART", "C1"}});
    dtm.Insere("REG_C170", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C170"}});
    dtm.Insere("REG_C190", {{"ID", 1}, {"ID_PAI", 1}, {"REG", "C190"}, {"CST_ICMS", "0"}});
    dtm.Insere("REG_E100", {{"ID", 1}, {"REG", "E100"}});
    dtm.Insere("REG_E110", {{"ID", 1}, {"REG", "E110"}});
    dtm.Insere("REG_H005", {{"ID", 1}, {"REG", "H005"}});
    dtm.Insere("REG_1010", {{"ID", 1}, {"REG", "1010"}});
    Grava(dtm, dir.path(), "017");
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    QStringList registros;
    for (const QString &linha : l)
        if (linha.startsWith("|9900|"))
            registros << linha.section(u'|', 2, 2);
    QCOMPARE(registros, (QStringList{"0000", "0001", "0005", "0150", "0990", "1001", "1010", "1990", "9001", "9990",
                                     "9999", "B001", "B990", "C001", "C100", "C170", "C190", "C990", "D001", "D990",
                                     "E001", "E100", "E110", "E990", "G001", "G990", "H001", "H005", "H990", "K001",
                                     "K990", "9900"}));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstArquivo::codificacaoEFimDeLinha()
{
    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", QString::fromUtf8("Açaí º ª € Ω 😀")}});
    dtm.Insere("REG_H010", {{"ID", 1}, {"REG", "H010"}, {"COD_PART", "C1"}}); // block 0 declares what is used
    Grava(dtm, dir.path(), "017");
    const QByteArray b = BytesArquivo(dir.filePath("SPED.TXT"));
    QVERIFY(b.startsWith("|0000|")); // no byte-order mark
    QVERIFY(b.endsWith("|\r\n"));
    QCOMPARE(b.count("\r\n"), b.count('\n'));
    QCOMPARE(b.count("\r\n"), LinhasArquivo(dir.filePath("SPED.TXT")).size());
    QVERIFY2(b.contains(QByteArray("|A\xe7" "a\xed \xba \xaa \x80 ? ?|")), b.constData());
}

void TstArquivo::campoComBarraOuQuebra()
{
    QCOMPARE(TEscritorSped::Campo("CABO 1|2"), QStringLiteral("CABO 1/2"));
    QCOMPARE(TEscritorSped::Campo("LINHA\r\nDOIS\tTRES"), QStringLiteral("LINHA  DOIS TRES"));
    QCOMPARE(TEscritorSped::Campo("NORMAL"), QStringLiteral("NORMAL"));

    QTemporaryDir dir;
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    dtm.Insere("REG_0150", {{"ID", 1}, {"REG", "0150"}, {"COD_PART", "C1"}, {"NOME", "A|B\nC"}, {"COD_PAIS", "01058"}});
    dtm.Insere("REG_H010", {{"ID", 1}, {"REG", "H010"}, {"COD_PART", "C1"}});
    Grava(dtm, dir.path(), "017");
    const QStringList l = LinhasArquivo(dir.filePath("SPED.TXT"));
    QVERIFY(l.contains("|0150|C1|A/B C|01058||||||||||"));
    QCOMPARE(ConfereBloco9(l), QString());
}

void TstArquivo::anteriorViraSpedUnderscore()
{
    QTemporaryDir dir;
    QFile::remove(dir.filePath("SPED_.TXT"));
    {
        QFile f(dir.filePath("SPED_.TXT"));
        f.open(QIODevice::WriteOnly);
        f.write("muito antigo");
    }
    for (const char *nome : {"PRIMEIRA", "SEGUNDA"}) {
        TBancoTrabalho dtm(dir.filePath("base"));
        Abertura(dtm, "017");
        dtm.Insere("REG_0005", {{"ID", 2}, {"REG", "0005"}, {"FANTASIA", nome}});
        Grava(dtm, dir.path(), "017");
    }
    QVERIFY(BytesArquivo(dir.filePath("SPED.TXT")).contains("SEGUNDA"));
    QVERIFY(BytesArquivo(dir.filePath("SPED_.TXT")).contains("PRIMEIRA"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

void TstArquivo::falhaNaGravacaoPreservaAnteriores()
{
    QTemporaryDir dir;
    for (const auto &[nome, conteudo] : {std::pair{"SPED.TXT", "atual"}, std::pair{"SPED_.TXT", "anterior"}}) {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
    }
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    for (int i = 1; i <= 20000; ++i) // enough lines to reach the disk before the failure
        dtm.Insere("REG_C100", {{"ID", i}, {"REG", "C100"}, {"COD_MOD", "55"}, {"COD_SIT", "02"},
                                {"CHV_NFE", "CHAVE DE UM DOCUMENTO CANCELADO, BEM COMPRIDA"}});
    QSqlQuery q(dtm.banco());
    QVERIFY(q.exec("DROP TABLE REG_C400")); // block C cannot be read
    QVERIFY_THROWS_EXCEPTION(ESpedErro, Grava(dtm, dir.path(), "017"));
    QCOMPARE(BytesArquivo(dir.filePath("SPED.TXT")), QByteArray("atual"));
    QCOMPARE(BytesArquivo(dir.filePath("SPED_.TXT")), QByteArray("anterior"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

void TstArquivo::falhaEmCadaPassoPreservaAnteriores_data()
{
    QTest::addColumn<int>("anteriores"); // 2: SPED.TXT and SPED_.TXT; 1: SPED.TXT; 0: none
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("vez");
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("caminho"); // named by the message, relative to the folder
    QTest::newRow("creating the file") << 2 << "Cria" << 1 << EACCES << "";
    QTest::newRow("first write, disk full") << 2 << "Grava" << 1 << ENOSPC << "SPED.TXT";
    QTest::newRow("a later write") << 2 << "Grava" << 3 << EIO << "SPED.TXT";
    QTest::newRow("another write, read-only") << 2 << "Grava" << 5 << EROFS << "SPED.TXT";
    QTest::newRow("syncing the file") << 2 << "Sincroniza" << 1 << EIO << "SPED.TXT";
    QTest::newRow("closing the file") << 2 << "Fecha" << 1 << EIO << "SPED.TXT";
    QTest::newRow("syncing the folder") << 2 << "SincronizaPasta" << 1 << EIO << "";
    QTest::newRow("moving SPED_.TXT aside") << 2 << "Renomeia" << 1 << EPERM << "SPED_.TXT";
    QTest::newRow("SPED.TXT to SPED_.TXT") << 2 << "Renomeia" << 2 << EACCES << "SPED.TXT";
    QTest::newRow("new file to SPED.TXT") << 2 << "Renomeia" << 3 << EROFS << "SPED.TXT";
    QTest::newRow("syncing the renames") << 2 << "SincronizaPasta" << 2 << EIO << "";
    QTest::newRow("dropping the older SPED_.TXT") << 2 << "Remove" << 1 << EBUSY << "SPED_.TXT";
    QTest::newRow("only SPED.TXT, to SPED_.TXT") << 1 << "Renomeia" << 1 << EPERM << "SPED.TXT";
    QTest::newRow("only SPED.TXT, new file to SPED.TXT") << 1 << "Renomeia" << 2 << EIO << "SPED.TXT";
    QTest::newRow("no previous file, new file to SPED.TXT") << 0 << "Renomeia" << 1 << ENOSPC << "SPED.TXT";
}

// Whatever step fails, the previous files end as they were, no temporary file
// is left and the message names the path and the system's reason.
void TstArquivo::falhaEmCadaPassoPreservaAnteriores()
{
    QFETCH(int, anteriores);
    QFETCH(QString, operacao);
    QFETCH(int, vez);
    QFETCH(int, erro);
    QFETCH(QString, caminho);
    QTemporaryDir dir;
    QStringList antes;
    const QList<std::pair<QString, QByteArray>> previos{{"SPED.TXT", "atual\r\n"}, {"SPED_.TXT", "anterior\r\n"}};
    for (int i = 0; i < anteriores; ++i) {
        QFile f(dir.filePath(previos.at(i).first));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(previos.at(i).second);
        antes << previos.at(i).first;
    }
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    for (int i = 1; i <= 6000; ++i) // a few buffers' worth of lines
        dtm.Insere("REG_C100", {{"ID", i}, {"REG", "C100"}, {"COD_MOD", "55"}, {"COD_SIT", "02"},
                                {"CHV_NFE", "CHAVE DE UM DOCUMENTO CANCELADO, BEM COMPRIDA"}});

    SistemaComFalha sistema(operacao, QString(), vez, erro);
    try {
        Grava(dtm, dir.path(), "017", &sistema);
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        QVERIFY2(sistema.falhou, qPrintable(sistema.chamadas.join('\n')));
        const QString alvo = QDir::toNativeSeparators(caminho.isEmpty() ? dir.path() : dir.filePath(caminho));
        QVERIFY2(e.mensagem().contains(alvo), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(TSistemaArquivos::Motivo(erro)), qPrintable(e.mensagem()));
        QVERIFY2(!e.mensagem().contains("restaurar"), qPrintable(e.mensagem()));
    }
    for (int i = 0; i < anteriores; ++i)
        QCOMPARE(BytesArquivo(dir.filePath(previos.at(i).first)), previos.at(i).second);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes);
}

// The new file cannot take the name SPED.TXT, nor can the previous one get it
// back: the undoing stops there, so the older SPED_.TXT, set aside under a
// temporary name, does not replace the previous file's content; the message
// says where each one is.
void TstArquivo::restauracaoQueFalhaNaoSobrescreve()
{
    QTemporaryDir dir;
    const QList<std::pair<QString, QByteArray>> previos{{"SPED.TXT", "atual\r\n"}, {"SPED_.TXT", "anterior\r\n"}};
    for (const auto &[nome, bytes] : previos) {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    SistemaComFalha sistema("Renomeia", "> .*/SPED\\.TXT$", -1, EIO);
    QString mensagem;
    try {
        Grava(dtm, dir.path(), "017", &sistema);
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        mensagem = e.mensagem();
    }
    QVERIFY(sistema.falhou);
    QMap<QByteArray, QString> ondeEsta; // content -> file
    for (const QString &nome : QDir(dir.path()).entryList(QDir::Files))
        ondeEsta.insert(BytesArquivo(dir.filePath(nome)), nome);
    QVERIFY2(ondeEsta.contains("atual\r\n"), qPrintable(mensagem));
    QVERIFY2(ondeEsta.contains("anterior\r\n"), qPrintable(mensagem));
    QCOMPARE(ondeEsta.value("atual\r\n"), QStringLiteral("SPED_.TXT"));
    const auto nativo = [&dir](const QString &nome) { return QDir::toNativeSeparators(dir.filePath(nome)); };
    QVERIFY2(mensagem.contains(QStringLiteral("Não foi possível restaurar %1").arg(nativo("SPED.TXT"))), qPrintable(mensagem));
    QVERIFY2(mensagem.contains(QStringLiteral("O conteúdo de %1 está em %2")
                                   .arg(nativo("SPED_.TXT"), nativo(ondeEsta.value("anterior\r\n")))),
             qPrintable(mensagem));
}

// The new file and the folder reach the device before the file takes the name SPED.TXT.
void TstArquivo::sincronizaAntesDeSubstituir()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("SPED.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    SistemaComFalha sistema;
    Grava(dtm, dir.path(), "017", &sistema);
    const QString novo = QDir(dir.path()).absoluteFilePath("SPED.TXT.");
    const qsizetype sincroniza = sistema.Posicao("Sincroniza " + novo);
    const qsizetype fecha = sistema.Posicao("Fecha " + novo);
    const qsizetype pasta = sistema.Posicao("SincronizaPasta " + QDir(dir.path()).absolutePath());
    qsizetype substitui = -1;
    for (qsizetype i = 0; i < sistema.chamadas.size(); ++i)
        if (sistema.chamadas.at(i).startsWith("Renomeia " + novo))
            substitui = i;
    QVERIFY2(sincroniza >= 0 && fecha > sincroniza && pasta > fecha && substitui > pasta,
             qPrintable(sistema.chamadas.join('\n')));
    QVERIFY(sistema.chamadas.at(substitui).endsWith(" > " + QDir(dir.path()).absoluteFilePath("SPED.TXT")));
    QCOMPARE(BytesArquivo(dir.filePath("SPED_.TXT")), QByteArray());
    QVERIFY(BytesArquivo(dir.filePath("SPED.TXT")).startsWith("|0000|017|"));
}

namespace {

// The operating system's layer, except that the new file's descriptor is
// /dev/null: the writes succeed and the system's own fsync refuses it (EINVAL).
class SistemaComDispositivo : public TSistemaArquivos
{
public:
    int Cria(const QString &caminho, int &descritor) override
    {
        if (const int e = TSistemaArquivos::Cria(caminho, descritor))
            return e;
        const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int erro = nulo < 0 || ::dup2(nulo, descritor) < 0 ? errno : 0;
        if (nulo >= 0)
            ::close(nulo);
        if (erro)
            ::close(descritor);
        return erro;
    }
};

} // namespace

// The operating system's fsync failing: the layer returns its error number and
// the file is not put in place.
void TstArquivo::sincronizacaoRecusadaPeloSistema()
{
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    QVERIFY(nulo >= 0);
    TSistemaArquivos sistema;
    QCOMPARE(sistema.Sincroniza(nulo), EINVAL);
    QCOMPARE(sistema.Fecha(nulo), 0);

    QTemporaryDir dir;
    QFile f(dir.filePath("SPED.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("atual\r\n");
    f.close();
    TBancoTrabalho dtm(dir.filePath("base"));
    Abertura(dtm, "017");
    SistemaComDispositivo dispositivo;
    try {
        Grava(dtm, dir.path(), "017", &dispositivo);
        QFAIL("no exception");
    } catch (const ESpedErro &e) {
        QVERIFY2(e.mensagem().contains(QDir::toNativeSeparators(dir.filePath("SPED.TXT"))), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(TSistemaArquivos::Motivo(EINVAL)), qPrintable(e.mensagem()));
    }
    QCOMPARE(BytesArquivo(dir.filePath("SPED.TXT")), QByteArray("atual\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"SPED.TXT"});
}

void TstArquivo::registrosDoEscritorNoCatalogo()
{
    // Every register the writer writes is in the layout's catalogue, every
    // value it gives names a field of the register, and for every version it
    // writes (from 2013 on) it gives a value for every field of the register.
    const QList<QByteArray> regs = TEscritorSped::RegistrosEscritos();
    QVERIFY(regs.size() > 30);
    for (const QByteArray &reg : regs) {
        const Leiaute::Registro *def = Leiaute::Busca(reg);
        QVERIFY2(def, reg.constData());
        const QList<QByteArray> &nomes = *TEscritorSped::CamposEscritos(reg);
        for (const QByteArray &nome : nomes) {
            bool existe = false;
            for (const Leiaute::Campo &c : def->campos)
                existe = existe || c.nome == nome;
            QVERIFY2(existe, (reg + " " + nome).constData());
        }
        for (int v = 7; v <= Leiaute::kUltimaVersao; ++v) {
            const QList<Leiaute::Campo> *campos = Leiaute::Campos(reg, v);
            if (!campos)
                continue;
            for (int i = 1; i < campos->size(); ++i)
                QVERIFY2(nomes.contains(campos->at(i).nome),
                         (reg + " " + campos->at(i).nome + " " + QByteArray::number(v)).constData());
        }
    }
    QVERIFY(!TEscritorSped::CamposEscritos("C500"));
}

void TstArquivo::contadores()
{
    QCOMPARE(TContadores::Quantidade(), Leiaute::QtdRegistros() + 10);
    TContadores c;
    *c.Contador("C100") = 7;
    QCOMPARE(c.Registro("C100"), 7);
    QCOMPARE(c.Contador("9999"), &c.Qtd_Lin_9999);
    QCOMPARE(c.Contador("0"), &c.Qtd_Lin_0);
    QVERIFY(c.Contador("XXXX") == nullptr);
    QCOMPARE(c.Contador("D700") != nullptr, true); // every register of the catalogue has one
    c.Zera();
    QCOMPARE(c.Registro("C100"), 0);
}

void TstArquivo::temporariosDeExecucoesInterrompidas_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("removido");
    QTest::newRow("the writer's temporary") << "SPED.TXT.aB3xY9" << true;
    QTest::newRow("digits only") << "SPED.TXT.123456" << true;
    // Conclui's name for the older SPED_.TXT may be its only copy.
    QTest::newRow("the older file's temporary") << "SPED_.TXT.aB3xY9" << false;
    QTest::newRow("five characters") << "SPED.TXT.abc12" << false;
    QTest::newRow("seven characters") << "SPED.TXT.abc1234" << false;
    QTest::newRow("not a letter or digit") << "SPED.TXT.ab-123" << false;
    QTest::newRow("lower case") << "sped.txt.abc123" << false;
    QTest::newRow("something after") << "SPED.TXT.abc123.txt" << false;
    QTest::newRow("the file itself") << "SPED.TXT" << false;
    QTest::newRow("the previous file") << "SPED_.TXT" << false;
    QTest::newRow("another file") << "OUTRO.TXT.abc123" << false;
    QTest::newRow("the lock") << "gerador-sped.lock" << false;
}

// What a killed run leaves in the output folder goes; nothing else does.
void TstArquivo::temporariosDeExecucoesInterrompidas()
{
    QFETCH(QString, nome);
    QFETCH(bool, removido);
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("|0000|018|\r\n");
    }
    QVERIFY(QDir(dir.path()).mkdir("SPED.TXT.Pasta1")); // a folder of that form stays
    QVERIFY(QFile::link(dir.filePath(nome), dir.filePath("SPED.TXT.Link01"))); // and so does a link
    QStringList falhas;
    const QStringList removidos = TArquivoSped::RemoveTemporarios(dir.path(), &falhas);
    QCOMPARE(falhas, QStringList());
    QCOMPARE(removidos, removido ? QStringList{QDir(dir.path()).absoluteFilePath(nome)} : QStringList());
    QCOMPARE(QFileInfo::exists(dir.filePath(nome)), !removido);
    QVERIFY(QFileInfo(dir.filePath("SPED.TXT.Pasta1")).isDir());
    QVERIFY(QFileInfo(dir.filePath("SPED.TXT.Link01")).isSymLink());
}

// The names the writer gives its temporary file are the names removed.
void TstArquivo::nomeTemporarioDoEscritor()
{
    QTemporaryDir dir;
    for (int i = 0; i < 20; ++i) {
        TArquivoSped arquivo(dir.path());
        arquivo.Abre();
        const QStringList nomes = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(nomes.size(), 1);
        QVERIFY2(TArquivoSped::NomeTemporario(nomes.first()), qPrintable(nomes.first()));
    }
}

SPED_TEST_MAIN_APP(TstArquivo, QCoreApplication)
#include "tst_arquivo.moc"
