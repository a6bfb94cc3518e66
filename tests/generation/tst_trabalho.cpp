// The run as a job: started, reported and ended by signals, cancelled by a
// request, with the validation and the carried balance after the file.
#include "ErpTeste.h"
#include "generation/TTrabalhoGeracao.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TstTrabalho : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void execucaoPorSinais_data();
    void execucaoPorSinais();
    void canceladoAntesDeComecar();
    void canceladoDuranteAExecucao();

private:
    // A company with one NF-e sale of ICMS 18,00 in January 2024.
    void Empresa();
    TTrabalhoGeracao::Pedido PedidoDeJaneiro() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstTrabalho::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Empresa();
}

void TstTrabalho::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

void TstTrabalho::Empresa()
{
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"CGC", "12345678000190"},
                                          {"UF", "MT"}, {"INSCRICAO", "131234567"}, {"FONE", "6533214567"},
                                          {"E_MAIL", "a@b.com.br"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "CONTADOR"},
                                            {"FONE_CONTADOR", "6533334444"}, {"EMAIL_CONTADOR", "c@d.com.br"},
                                            {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", "CLIENTE"}, {"CPF", "12345678909"},
                                          {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    m_erp->Insere("NFE", QVariantMap{{"NNF", 1}, {"MODELO", "55"}, {"SERIE", "1"}, {"CSTAT", 100},
                                     {"CHNFE", QStringLiteral("5124%1").arg(1, 40, 10, QChar(u'0'))},
                                     {"DEMI", QDateTime(QDate(2024, 1, 10), QTime(10, 0))}, {"DEST", 123},
                                     {"TPOPR", "V"}, {"CODOPR", 1}, {"VNF", 100.0}, {"VPROD", 100.0}});
    m_erp->Insere("NFE_ITEM", QVariantMap{{"NNF", 1}, {"MODELO", "55"}, {"SERIE", "1"}, {"ICMS_CST", "000"},
                                          {"PROD_CFOP", "5102"}, {"ICMS_PICMS", 18.0}, {"PROD_VPROD", 100.0},
                                          {"ICMS_VBC", 100.0}, {"ICMS_VICMS", 18.0}});
    m_erp->Desconecta();
}

TTrabalhoGeracao::Pedido TstTrabalho::PedidoDeJaneiro() const
{
    TTrabalhoGeracao::Pedido p;
    p.opcoes.DataInicial = "01/01/2024";
    p.opcoes.DataFinal = "31/01/2024";
    p.opcoes.PastaSaida = m_dir->filePath("saida");
    p.opcoes.PastaBase = m_dir->filePath("base");
    p.opcoes.Erp = m_erp->Parametros();
    p.intervaloProgressoMs = 0;
    return p;
}

void TstTrabalho::execucaoPorSinais_data()
{
    // With and without the assessment: the validation knows which, and the
    // balance is kept only when assessed.
    QTest::addColumn<bool>("apurar");
    QTest::newRow("not assessed") << false;
    QTest::newRow("assessed") << true;
}

void TstTrabalho::execucaoPorSinais()
{
    QFETCH(bool, apurar);
    TTrabalhoGeracao::Pedido p = PedidoDeJaneiro();
    p.opcoes.ApurarIcms = apurar;
    p.opcoes.DiaVencimentoIcms = 10;
    QList<QDate> guardadas;
    p.guardaApuracao = [&guardadas](const QDate &inicio, const TCalculoIcms::Totais &) {
        guardadas << inicio;
        return QString();
    };
    QString anteriorPedido;
    p.anterior = [&anteriorPedido](const QString &arquivo) {
        anteriorPedido = arquivo;
        return QString();
    };
    TTrabalhoGeracao job(p);
    // The order the signals came in, each name once.
    QStringList ordem;
    const auto anota = [&ordem](const char *nome) {
        return [&ordem, nome] {
            if (!ordem.contains(QLatin1String(nome)))
                ordem << QLatin1String(nome);
        };
    };
    connect(&job, &TTrabalhoGeracao::Iniciada, this, anota("Iniciada"), Qt::DirectConnection);
    connect(&job, &TTrabalhoGeracao::Andamento, this, anota("Andamento"), Qt::DirectConnection);
    connect(&job, &TTrabalhoGeracao::Validando, this, anota("Validando"), Qt::DirectConnection);
    connect(&job, &TTrabalhoGeracao::Terminado, this, anota("Terminado"), Qt::DirectConnection);
    QSignalSpy fim(&job, &TTrabalhoGeracao::Terminado);
    job.Inicia();
    QVERIFY(fim.wait(60000));
    QVERIFY(job.Espera(10000));
    QCOMPARE(ordem, (QStringList{"Iniciada", "Andamento", "Validando", "Terminado"}));

    const TResultadoGeracao r = job.Resultado();
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QCOMPARE(anteriorPedido, r.arquivo);
    const TResultadoValidacao v = job.Validacao();
    QVERIFY(v.lido);
    // Not assessed: the zero block E is one warning, never the debit error.
    bool avisoE03 = false, erroE03 = false;
    for (const TOcorrencia &o : v.ocorrencias)
        if (o.regra == u"E-03")
            (o.Erro() ? erroE03 : avisoE03) = true;
    QCOMPARE(avisoE03, !apurar);
    QVERIFY(!erroE03);
    QCOMPARE(guardadas, apurar ? QList<QDate>{QDate(2024, 1, 1)} : QList<QDate>{});
}

void TstTrabalho::canceladoAntesDeComecar()
{
    TTrabalhoGeracao job(PedidoDeJaneiro());
    job.Cancela();
    QSignalSpy fim(&job, &TTrabalhoGeracao::Terminado);
    job.Inicia();
    QVERIFY(fim.wait(60000));
    QCOMPARE(int(job.Resultado().situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
    QVERIFY(!job.Validacao().lido);
}

void TstTrabalho::canceladoDuranteAExecucao()
{
    // Cancelled at its first progress report, from the run's own thread.
    TTrabalhoGeracao job(PedidoDeJaneiro());
    connect(&job, &TTrabalhoGeracao::Andamento, this, [&job] { job.Cancela(); }, Qt::DirectConnection);
    QSignalSpy fim(&job, &TTrabalhoGeracao::Terminado);
    job.Inicia();
    QVERIFY(fim.wait(60000));
    QCOMPARE(int(job.Resultado().situacao), int(TResultadoGeracao::Situacao::Cancelado));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("saida/SPED.TXT")));
}

QTEST_GUILESS_MAIN(TstTrabalho)
#include "tst_trabalho.moc"
