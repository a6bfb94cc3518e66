#include "Arquivos.h"
#include "Bloco9.h"
#include "ErpTeste.h"
#include "common/ErroSped.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "SistemaComFalha.h"
#include "generation/TGeracaoSped.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using Caixa = IRetornoGeracao::Gravidade;

class TstGeracao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void periodoSemDocumentosGeraArquivoCompleto();
    void leiautes2025e2026IguaisA2024_data();
    void leiautes2025e2026IguaisA2024();
    void entradaNaListaTerminaComErro();
    void segundaExecucaoGuardaAnterior();
    void periodoRecusadoNaoGeraNada_data();
    void periodoRecusadoNaoGeraNada();
    void falhaPreservaArquivosELiberaBanco();
    void pastaDeSaidaInvalida_data();
    void pastaDeSaidaInvalida();
    void pastaDeSaidaCriada();
    void cancelamentoPreservaArquivos();
    void falhaAoGravarPreservaArquivos_data();
    void falhaAoGravarPreservaArquivos();
    void commitDoBancoFalhaNaoGeraArquivo();
    void logCompletoAoLadoDoBanco();
    void versaoLeiaute_data();
    void versaoLeiaute();
    void mostraProgresso();
    void adicionarErroDica();

private:
    TOpcoesGeracao Opcoes() const;
    void DadosEmpresa(bool completos);
    // SPED.TXT and SPED_.TXT of an earlier generation in the output folder.
    void ArquivosAnteriores();
    void ConfereAnteriores();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstGeracao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
}

void TstGeracao::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TOpcoesGeracao TstGeracao::Opcoes() const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2024";
    op.DataFinal = "31/01/2024";
    op.PastaSaida = m_dir->filePath("saida");
    op.PastaBase = m_dir->filePath("base");
    op.TelefoneSuporte = "(65) 3000-0000";
    op.Erp = m_erp->Parametros();
    return op;
}

void TstGeracao::DadosEmpresa(bool completos)
{
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1},
                                          {"RAZAO_SOCIAL", QString::fromUtf8("  Comércio Açaí Ltda ")},
                                          {"CGC", "12.345.678/0001-90"},
                                          {"UF", "MT"},
                                          {"INSCRICAO", "13.123.456-7"},
                                          {"FONE", completos ? "(65) 3321-4567" : "3321-456"},
                                          {"FANTASIA", "ACAI"},
                                          {"CEP", "78000-000"},
                                          {"ENDERECO", "RUA A"},
                                          {"NUMERO", "10"},
                                          {"BAIRRO", "CENTRO"},
                                          {"E_MAIL", "loja@acai.com.br"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1},
                                            {"NOME_CONTADOR", "JOSE CONTADOR"},
                                            {"CPF_CONTADOR", "123.456.789-09"},
                                            {"CRC_CONTADOR", "MT-001234/O"},
                                            {"FONE_CONTADOR", "6533334444"},
                                            {"EMAIL_CONTADOR", "jose@contab.com.br"},
                                            {"COD_MUNICIPIO", 5103403}});
}

void TstGeracao::periodoSemDocumentosGeraArquivoCompleto()
{
    DadosEmpresa(true);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(r.mensagem, QString());
    QVERIFY(r.gerado());
    QCOMPARE(r.arquivo, QDir(m_dir->filePath("saida")).absoluteFilePath("SPED.TXT"));

    QCOMPARE(retorno.log,
             (QStringList{"- Inicio LOG_sped.txt", "- entrou GravaREG_0000", "- entrou GravaREG_0005",
                          "- entrou GravaREG_0015", "- entrou GravaREG_0100", "- entrou GravaREG_C100_DIVERSOS",
                          "- entrou GravaREG_C100_SAIDAS", "- entrou GravaREG_C100_COMPRA",
                          "- entrou GravaREG_C100_TRANSFENTRA", "- entrou GravaREG_C400", "- entrou GravaREG_E100",
                          "- entrou GravaREG_H005", "- entrou GravaREG_1601_NFE", "- entrou GravaREG_1601_NFSE",
                          "- entrou GravaREG_1601_OUTROS", "- entrou GravaREG_1010"}));
    QCOMPARE(retorno.erros.size(), 0);
    QCOMPARE(retorno.mensagens.size(), 1);
    QCOMPARE(retorno.mensagens.first().first, Caixa::Informacao);
    QCOMPARE(retorno.mensagens.first().second, QStringLiteral("Arquivo gerado com SUCESSO"));
    QCOMPARE(retorno.iniciada, 1);

    const QStringList l = LinhasArquivo(r.arquivo);
    QCOMPARE(l.value(0), QStringLiteral("|0000|018|0|01012024|31012024|Comercio Acai Ltda|12345678000190||MT|131234567|5103403|||A|1|"));
    QCOMPARE(l.value(1), QStringLiteral("|0001|0|"));
    QVERIFY(l.contains("|C001|1|"));
    QVERIFY(l.contains("|D990|2|"));
    QCOMPARE(ConfereBloco9(l), QString());
    QVERIFY(QFileInfo::exists(r.bancoTrabalho));
}

void TstGeracao::leiautes2025e2026IguaisA2024_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<QString>("versao");
    QTest::newRow("2025") << 2025 << "019";
    QTest::newRow("2026") << 2026 << "020";
}

// Layouts 019 and 020 change only registers this program does not write: a
// month of 2025 or 2026 gives the file of the same month of 2024 but for the
// version and the dates.
void TstGeracao::leiautes2025e2026IguaisA2024()
{
    QFETCH(int, ano);
    QFETCH(QString, versao);
    DadosEmpresa(true);
    auto gera = [&](int a) {
        TOpcoesGeracao op = Opcoes();
        op.DataInicial = QStringLiteral("01/01/%1").arg(a);
        op.DataFinal = QStringLiteral("31/01/%1").arg(a);
        op.PastaSaida = m_dir->filePath(QStringLiteral("saida%1").arg(a));
        RetornoTeste retorno;
        TGeracaoSped run(op, retorno);
        const TResultadoGeracao r = run.Executa();
        QVERIFY2(r.gerado(), qPrintable(r.mensagem));
        QCOMPARE(retorno.erros.size(), 0);
    };
    gera(2024);
    gera(ano);
    const QStringList base = LinhasArquivo(m_dir->filePath("saida2024/SPED.TXT"));
    const QStringList novo = LinhasArquivo(m_dir->filePath(QStringLiteral("saida%1/SPED.TXT").arg(ano)));
    QCOMPARE(novo.value(0), QStringLiteral("|0000|%1|0|0101%2|3101%2|Comercio Acai Ltda|12345678000190||MT|131234567|"
                                           "5103403|||A|1|").arg(versao).arg(ano));
    QStringList esperado = base;
    for (QString &l : esperado)
        l.replace(QStringLiteral("012024|"), QStringLiteral("01%1|").arg(ano)).replace(QStringLiteral("|018|"), u'|' + versao + u'|');
    QCOMPARE(novo, esperado);
    QVERIFY(novo.contains("|B001|1|"));
    QCOMPARE(ConfereBloco9(novo), QString());
}

void TstGeracao::entradaNaListaTerminaComErro()
{
    DadosEmpresa(false); // company phone with 7 digits
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY(r.gerado());
    QCOMPARE(r.qtdErros, 1);
    QCOMPARE(retorno.erros.value(0).first, QStringLiteral("[ERRO 0001.08] Fone do Emitente Invalido"));
    QCOMPARE(retorno.mensagens.last().first, Caixa::Erro);
    QCOMPARE(retorno.mensagens.last().second, QStringLiteral("Arquivo gerado com ERRO"));
    QVERIFY(QFileInfo::exists(r.arquivo));
}

void TstGeracao::segundaExecucaoGuardaAnterior()
{
    DadosEmpresa(true);
    RetornoTeste retorno;
    TGeracaoSped primeira(Opcoes(), retorno);
    const TResultadoGeracao r1 = primeira.Executa();
    const QByteArray conteudo1 = BytesArquivo(r1.arquivo);

    TOpcoesGeracao op = Opcoes();
    op.DataInicial = "01/02/2024";
    op.DataFinal = "29/02/2024";
    TGeracaoSped segunda(op, retorno);
    const TResultadoGeracao r2 = segunda.Executa();
    QVERIFY(r2.gerado());
    QVERIFY(r1.bancoTrabalho != r2.bancoTrabalho);
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED_.TXT")), conteudo1);
    QVERIFY(BytesArquivo(r2.arquivo).contains("|01022024|29022024|"));
}

void TstGeracao::periodoRecusadoNaoGeraNada_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    const QString antes = QString::fromUtf8("Data Inicial inválida para emissão do SPED FISCAL\r\nPermitido a partir de 01/06/2013");
    const QString periodo = QString::fromUtf8("Periodo inválido para emissão do SPED FISCAL");
    QTest::newRow("before June 2013") << "01/05/2013" << "31/05/2013" << antes;
    QTest::newRow("crossing a year") << "01/12/2023" << "31/01/2024" << periodo;
    QTest::newRow("after the last version")
        << "01/01/2028" << "31/01/2028"
        << QString::fromUtf8("O leiaute de 2028 ainda não é conhecido por esta versão do programa; a última é a 021, de 2027");
    QTest::newRow("unreadable") << "__/__/____" << "31/01/2024" << antes;
}

void TstGeracao::periodoRecusadoNaoGeraNada()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    DadosEmpresa(true);
    QDir().mkpath(m_dir->filePath("saida"));
    QFile f(m_dir->filePath("saida/SPED.TXT"));
    f.open(QIODevice::WriteOnly);
    f.write("anterior");
    f.close();

    TOpcoesGeracao op = Opcoes();
    op.DataInicial = inicio;
    op.DataFinal = fim;
    op.DadosContador = {{"NOME_CONTADOR", "NAO SALVAR"}};
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::PeriodoRecusado));
    QCOMPARE(retorno.textosMensagens(), QStringList{mensagem});
    QCOMPARE(retorno.mensagens.first().first, Caixa::Erro);
    QCOMPARE(retorno.log, (QStringList{"- Inicio LOG_sped.txt", "- entrou GravaREG_0000"}));
    QCOMPARE(retorno.iniciada, 0);
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED.TXT")), QByteArray("anterior"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED_.TXT")));
    QCOMPARE(m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2").toString(), QStringLiteral("JOSE CONTADOR"));
}

void TstGeracao::falhaPreservaArquivosELiberaBanco()
{
    DadosEmpresa(true);
    RetornoTeste retorno;
    const TResultadoGeracao ok = TGeracaoSped(Opcoes(), retorno).Executa();
    QVERIFY(ok.gerado());
    const QByteArray anterior = BytesArquivo(ok.arquivo);

    // The ERP loses a table the opening registers read: the run stops.
    m_erp->Executa("DROP TABLE PARAMETRO2");
    RetornoTeste retorno2;
    TGeracaoSped run(Opcoes(), retorno2);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY(!r.mensagem.isEmpty());
    QCOMPARE(retorno2.mensagens.last().first, Caixa::Erro);
    QCOMPARE(retorno2.mensagens.last().second, r.mensagem);
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED.TXT")), anterior);
    QCOMPARE(QDir(m_dir->filePath("saida")).entryList(QDir::Files), QStringList{"SPED.TXT"});
}

void TstGeracao::pastaDeSaidaInvalida_data()
{
    QTest::addColumn<bool>("base");
    QTest::newRow("saída") << false;
    QTest::newRow("base") << true;
}

void TstGeracao::pastaDeSaidaInvalida()
{
    // A folder under a file cannot be created: the run stops before it reads
    // the ERP or opens a staging file.
    QFETCH(bool, base);
    DadosEmpresa(true);
    QFile f(m_dir->filePath("arquivo"));
    f.open(QIODevice::WriteOnly);
    f.close();
    TOpcoesGeracao op = Opcoes();
    QString pasta;
    if (base) {
        op.PastaBase = m_dir->filePath("arquivo/BASE");
        pasta = op.PastaBase + QStringLiteral("/DBSPED");
    } else {
        op.PastaSaida = m_dir->filePath("arquivo/SPED");
        pasta = op.PastaSaida;
    }
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    const QString esperado = QStringLiteral("Falha ao tentar criar o caminho: \"%1/\" (parte do caminho não é uma pasta)")
                                 .arg(QDir(pasta).absolutePath());
    QCOMPARE(r.mensagem, esperado);
    QCOMPARE(retorno.mensagens.size(), 1);
    QCOMPARE(retorno.mensagens.first().first, Caixa::Erro);
    QCOMPARE(retorno.mensagens.first().second, esperado);
    QCOMPARE(r.execucoesErp, 0);
    QVERIFY(r.bancoTrabalho.isEmpty());
    QVERIFY(retorno.progresso.isEmpty());
    QVERIFY(retorno.andamentos.isEmpty());
}

void TstGeracao::pastaDeSaidaCriada()
{
    DadosEmpresa(true);
    TOpcoesGeracao op = Opcoes();
    op.PastaSaida = m_dir->filePath("nova/pasta/SPED");
    RetornoTeste retorno;
    const TResultadoGeracao r = TGeracaoSped(op, retorno).Executa();
    QVERIFY(r.gerado());
    QCOMPARE(retorno.textosMensagens(), QStringList{"Arquivo gerado com SUCESSO"});
}

void TstGeracao::ArquivosAnteriores()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("saida")));
    for (const auto &[nome, conteudo] : {std::pair{"SPED.TXT", "|0000|atual|\r\n"}, std::pair{"SPED_.TXT", "|0000|anterior|\r\n"}}) {
        QFile f(m_dir->filePath("saida/") + nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
}

void TstGeracao::ConfereAnteriores()
{
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED.TXT")), QByteArray("|0000|atual|\r\n"));
    QCOMPARE(BytesArquivo(m_dir->filePath("saida/SPED_.TXT")), QByteArray("|0000|anterior|\r\n"));
    QCOMPARE(QDir(m_dir->filePath("saida")).entryList(QDir::Files), (QStringList{"SPED.TXT", "SPED_.TXT"}));
}

void TstGeracao::cancelamentoPreservaArquivos()
{
    DadosEmpresa(true);
    ArquivosAnteriores();
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.Cancelar();
    const TResultadoGeracao r = run.Executa();
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QVERIFY(r.arquivo.isEmpty());
    ConfereAnteriores();
}

void TstGeracao::falhaAoGravarPreservaArquivos_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<int>("erro");
    QTest::addColumn<QString>("caminho"); // named by the message
    QTest::newRow("new file cannot take the name SPED.TXT")
        << "Renomeia" << "SPED\\.TXT\\.\\w+ > .*/SPED\\.TXT$" << EACCES << "saida/SPED.TXT";
    QTest::newRow("SPED.TXT cannot become SPED_.TXT") << "Renomeia" << "/SPED\\.TXT > " << EPERM << "saida/SPED.TXT";
    QTest::newRow("output disk full") << "Grava" << "SPED\\.TXT\\." << ENOSPC << "saida/SPED.TXT";
    QTest::newRow("log cannot be created") << "Cria" << "\\.log$" << ENOSPC << "base/DBSPED/";
    QTest::newRow("log cannot be synced") << "Sincroniza" << "\\.log$" << EIO << "base/DBSPED/";
}

// A write the run depends on fails: no success, the earlier SPED.TXT and
// SPED_.TXT are kept byte for byte, and the message says where and why.
void TstGeracao::falhaAoGravarPreservaArquivos()
{
    QFETCH(QString, operacao);
    QFETCH(QString, padrao);
    QFETCH(int, erro);
    QFETCH(QString, caminho);
    DadosEmpresa(true);
    ArquivosAnteriores();
    SistemaComFalha sistema(operacao, padrao, 1, erro);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    const TResultadoGeracao r = run.Executa();
    QVERIFY2(sistema.falhou, qPrintable(sistema.chamadas.join('\n')));
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY(r.arquivo.isEmpty());
    QVERIFY2(r.mensagem.contains(QDir::toNativeSeparators(m_dir->filePath(caminho))), qPrintable(r.mensagem));
    QVERIFY2(r.mensagem.contains(TSistemaArquivos::Motivo(erro)), qPrintable(r.mensagem));
    QCOMPARE(retorno.mensagens.size(), 1);
    QCOMPARE(retorno.mensagens.first().first, Caixa::Erro);
    QCOMPARE(retorno.mensagens.first().second, r.mensagem);
    ConfereAnteriores();
    // Nothing written: the staging file and its journal were released (no
    // descriptor of this process refers to them) and removed; the log stays,
    // when it could be written, and ends saying how the run ended.
    QVERIFY(!r.bancoTrabalho.isEmpty());
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho));
    QVERIFY(!QFileInfo::exists(r.bancoTrabalho + "-journal"));
    QVERIFY(!AbertoNoProcesso(r.bancoTrabalho));
    if (operacao != "Cria") {
        const QString log = TextoArquivo(r.arquivoLog);
        QVERIFY2(log.endsWith("\n- fim: a geração falhou: " + r.mensagem
                              + "; nenhum arquivo gerado; arquivo de trabalho removido\n"),
                 qPrintable(log.right(300)));
    }
}

// The staging commit fails (another process holds the staging file): the run
// does not report success and the earlier files stay.
void TstGeracao::commitDoBancoFalhaNaoGeraArquivo()
{
    DadosEmpresa(true);
    ArquivosAnteriores();
    struct Trava : RetornoTeste
    {
        QString pasta;
        void AdicionarLinhaLog(const QString &linha) override
        {
            RetornoTeste::AdicionarLinhaLog(linha);
            if (linha != "- entrou GravaREG_1010")
                return;
            const QStringList bancos = QDir(pasta).entryList({"*.sped"}, QDir::Files);
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "trava");
            db.setDatabaseName(QDir(pasta).filePath(bancos.value(0)));
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            QSqlQuery q(db.open() ? db : QSqlDatabase());
            q.exec("BEGIN");
            q.exec("SELECT COUNT(*) FROM sqlite_master"); // a shared lock, held until the end of the test
            q.next();
        }
    } retorno;
    retorno.pasta = m_dir->filePath("base/DBSPED");
    TResultadoGeracao r;
    {
        TGeracaoSped run(Opcoes(), retorno);
        r = run.Executa();
    }
    {
        QSqlDatabase db = QSqlDatabase::database("trava");
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase("trava");
    QCOMPARE(int(r.situacao), int(TResultadoGeracao::Situacao::Falha));
    QVERIFY2(r.mensagem.contains(QDir::toNativeSeparators(r.bancoTrabalho)), qPrintable(r.mensagem));
    QVERIFY(!retorno.textosMensagens().contains("Arquivo gerado com SUCESSO"));
    QCOMPARE(retorno.textosMensagens(), QStringList{r.mensagem});
    ConfereAnteriores();
}

void TstGeracao::logCompletoAoLadoDoBanco()
{
    DadosEmpresa(true);
    RetornoTeste retorno;
    const TResultadoGeracao r = TGeracaoSped(Opcoes(), retorno).Executa();
    QVERIFY(r.gerado());
    QString esperado = r.bancoTrabalho;
    esperado.replace(".sped", ".log");
    QCOMPARE(r.arquivoLog, esperado);
    QCOMPARE(QString::fromUtf8(BytesArquivo(r.arquivoLog)), retorno.log.join('\n') + '\n');
}

void TstGeracao::versaoLeiaute_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("versao");
    QTest::newRow("018") << "018" << 18;
    QTest::newRow("007") << "007" << 7;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("zero") << "000" << -1;
    QTest::newRow("text") << "abc" << -1;
}

void TstGeracao::versaoLeiaute()
{
    QFETCH(QString, codigo);
    QFETCH(int, versao);
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.Contexto().DefineVersao(codigo);
    if (versao < 0) {
        try {
            run.Contexto().VersaoLeiaute();
            QFAIL("no exception");
        } catch (const ESpedErro &e) {
            QCOMPARE(e.mensagem(), QString::fromUtf8("Versão do LEIAUTE invalida"));
        }
    } else {
        QCOMPARE(run.Contexto().VersaoLeiaute(), versao);
    }
}

void TstGeracao::mostraProgresso()
{
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.setIntervaloProgresso(0);
    run.Contexto().DefineReg("C100");
    run.Contexto().MostraProgresso("L");
    run.Contexto().DefineReg("C170");
    run.Contexto().MostraProgresso("G");
    run.Contexto().MostraProgresso("X");
    QCOMPARE(retorno.progresso, (QList<QPair<QString, QString>>{{"Lendo Registro : ", "C100"},
                                                               {"Gerando Registro : ", "C170"}}));
}

void TstGeracao::adicionarErroDica()
{
    RetornoTeste retorno;
    TGeracaoSped run(Opcoes(), retorno);
    run.Contexto().AdicionarErro("[ERRO X.1] sem dica", "   ");
    run.Contexto().AdicionarErro("[ERRO X.2] com dica", "  corrigir  ");
    QCOMPARE(retorno.erros, (QList<QPair<QString, QString>>{{"[ERRO X.1] sem dica", ""},
                                                           {"[ERRO X.2] com dica", "  corrigir  "}}));
    QCOMPARE(run.Contexto().QtdErros(), 2);
}

QTEST_GUILESS_MAIN(TstGeracao)
#include "tst_geracao.moc"
