#include "Arquivos.h"
#include "ErpTeste.h"
#include "generation/ContextoRun.h"
#include "generation/ResumoGeracao.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The run summary and the progress of a whole run on the demo company's
// January 2026 (sales, cancelled NFC-e, purchases, a transfer, a fiscal
// printer, inventory and card receipts).
class TstResumo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resumoConfereComOArquivo();
    void documentosDoMes();
    void andamentoChegaAoFimEmCadaEtapa();
    void andamentoLimitado();
    void periodoRecusadoSemResumo();
    void contagemDiferenteDaLeitura_data();
    void contagemDiferenteDaLeitura();
    void valores_data();
    void valores();

private:
    TResultadoGeracao Gera(RetornoTeste &retorno, int intervalo = 0, const QString &inicio = "01/01/2026");

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

namespace {

qint64 Centavos(const QString &campo)
{
    return std::llround(QString(campo).replace(u',', u'.').toDouble() * 100);
}

bool SemValor(const QString &situacao)
{
    return situacao == u"02" || situacao == u"03" || situacao == u"04" || situacao == u"05";
}

} // namespace

void TstResumo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("DEMO.FDB"), QStringLiteral("demo"), ErpTeste::DdlDemo());
}

void TstResumo::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

TResultadoGeracao TstResumo::Gera(RetornoTeste &retorno, int intervalo, const QString &inicio)
{
    TOpcoesGeracao op;
    op.DataInicial = inicio;
    op.DataFinal = "31/01/2026";
    op.Inventario = true;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    TGeracaoSped run(op, retorno);
    run.setIntervaloProgresso(intervalo);
    return run.Executa();
}

// Every figure of the summary, computed again from the written file.
void TstResumo::resumoConfereComOArquivo()
{
    RetornoTeste retorno;
    const TResultadoGeracao r = Gera(retorno);
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));
    QVERIFY(r.resumo);
    const TResumoGeracao &s = *r.resumo;
    const QStringList linhas = LinhasArquivo(r.arquivo);

    QMap<QString, qint64> porRegistro;
    QMap<QString, qint64> documentos; // "reg mod sit"
    QMap<QString, QPair<qint64, qint64>> saidas, entradas; // CFOP -> value, ICMS
    qint64 vlSaidas = 0, vlEntradas = 0, docSaidas = 0, docEntradas = 0, inventario = 0;
    bool entrada = false;
    for (const QString &l : linhas) {
        const QStringList f = l.split(u'|');
        const QString reg = f.value(1);
        ++porRegistro[reg];
        if (reg == u"C100") {
            entrada = f.value(2) == u"0";
            documentos[QStringLiteral("C100 %1 %2").arg(f.value(5), f.value(6))]++;
            (entrada ? docEntradas : docSaidas)++;
            if (!SemValor(f.value(6)))
                (entrada ? vlEntradas : vlSaidas) += Centavos(f.value(12));
        } else if (reg == u"C460") {
            documentos[QStringLiteral("C460 %1 %2").arg(f.value(2), f.value(3))]++;
            ++docSaidas;
            if (!SemValor(f.value(3)))
                vlSaidas += Centavos(f.value(6));
        } else if (reg == u"C190" || reg == u"C490") {
            auto &mapa = reg == u"C190" && entrada ? entradas : saidas;
            mapa[f.value(3)].first += Centavos(f.value(5));
            mapa[f.value(3)].second += Centavos(f.value(7));
        } else if (reg == u"H005") {
            inventario += Centavos(f.value(3));
        }
    }

    QCOMPARE(s.linhas, qint64(linhas.size()));
    QMap<QString, qint64> doResumo;
    for (const TResumoGeracao::Registro &x : s.registros)
        doResumo.insert(x.reg, x.quantidade);
    QCOMPARE(doResumo, porRegistro);

    QMap<QString, qint64> docsDoResumo;
    for (const TResumoGeracao::Documentos &d : s.documentos)
        docsDoResumo.insert(QStringLiteral("%1 %2 %3").arg(d.reg, d.modelo, d.situacao), d.quantidade);
    QCOMPARE(docsDoResumo, documentos);
    QCOMPARE(s.QtdDocumentos(), docSaidas + docEntradas);

    const auto confere = [](const TResumoGeracao::Operacao &op, const QMap<QString, QPair<qint64, qint64>> &mapa,
                            qint64 docs, qint64 valor) {
        QCOMPARE(op.documentos, docs);
        QCOMPARE(op.valorDocumentos, valor);
        QStringList cfops;
        qint64 icms = 0;
        for (const TResumoGeracao::Cfop &c : op.porCfop) {
            cfops << c.cfop;
            QCOMPARE(c.valor, mapa.value(c.cfop).first);
            QCOMPARE(c.icms, mapa.value(c.cfop).second);
            icms += c.icms;
        }
        QCOMPARE(cfops, mapa.keys());
        QCOMPARE(op.icms, icms);
    };
    confere(s.saidas, saidas, docSaidas, vlSaidas);
    confere(s.entradas, entradas, docEntradas, vlEntradas);
    QCOMPARE(s.inventario, inventario);
    QVERIFY(s.inventario > 0);
    QCOMPARE(s.duracaoMs, r.duracaoMs);

    // The printed form carries the same figures.
    const QStringList texto = s.Texto();
    QCOMPARE(texto.value(0), QStringLiteral("Resumo da geração"));
    QVERIFY(texto.contains(QStringLiteral("    Linhas do arquivo: %1").arg(linhas.size())));
    QVERIFY(texto.contains(QStringLiteral("    Inventário: ") + TResumoGeracao::Valor(inventario)));
}

// The demo month's documents, as its rows were written: seven sales and one
// cancelled NFC-e, three purchases and a transfer, three coupons (one cancelled).
void TstResumo::documentosDoMes()
{
    RetornoTeste retorno;
    const TResultadoGeracao r = Gera(retorno);
    QVERIFY(r.resumo);
    QStringList docs;
    for (const TResumoGeracao::Documentos &d : r.resumo->documentos)
        docs << QStringLiteral("%1 %2 %3 %4").arg(d.reg, d.modelo, d.situacao).arg(d.quantidade);
    QCOMPARE(docs, (QStringList{"C100 01 00 1", "C100 55 00 8", "C100 65 00 2", "C100 65 02 1", "C460 2D 00 2",
                                "C460 2D 02 1"}));
    QCOMPARE(r.resumo->saidas.documentos, qint64(11));
    QCOMPARE(r.resumo->entradas.documentos, qint64(4));
}

// Each family is counted before it is read: its first report says 0 done, its
// last says all of them, and the writing ends on the file's line count.
void TstResumo::andamentoChegaAoFimEmCadaEtapa()
{
    RetornoTeste retorno;
    const TResultadoGeracao r = Gera(retorno);
    QVERIFY2(r.gerado(), qPrintable(r.mensagem));

    QStringList etapas;
    QMap<QString, qint64> totais;
    qint64 anterior = -1;
    qint64 decorrido = 0;
    for (const TAndamento &a : std::as_const(retorno.andamentos)) {
        if (etapas.isEmpty() || etapas.last() != a.etapa) {
            QVERIFY2(!etapas.contains(a.etapa), qPrintable(a.etapa));
            QCOMPARE(a.feitos, qint64(0));
            etapas << a.etapa;
            anterior = 0;
            totais[a.etapa] = a.total; // counted before the stage is read
        }
        QVERIFY(a.feitos >= anterior);
        QVERIFY(a.feitos <= a.total);
        QVERIFY(a.decorridoMs >= decorrido);
        anterior = a.feitos;
        decorrido = a.decorridoMs;
    }
    QCOMPARE(etapas, (QStringList{"NF-e e NFC-e não autorizadas", "NF-e e NFC-e de saída", "Notas de compra",
                                  "Transferências de entrada", "Reduções Z e cupons fiscais", "Inventário",
                                  "Recebimentos do período", "Gravação do arquivo"}));
    // The last report of each stage: everything done, 100%, nothing left.
    for (qsizetype i = 0; i < retorno.andamentos.size(); ++i) {
        const TAndamento &a = retorno.andamentos.at(i);
        if (i + 1 < retorno.andamentos.size() && retorno.andamentos.at(i + 1).etapa == a.etapa)
            continue;
        QVERIFY2(a.Concluido() && a.feitos == a.total, qPrintable(a.etapa));
        if (a.etapa != u"Gravação do arquivo")
            QVERIFY2(a.feitos == totais.value(a.etapa), qPrintable(a.etapa)); // the count was right
        QCOMPARE(a.Percentual(), 100);
        QCOMPARE(a.restanteMs, qint64(0));
    }
    QCOMPARE(totais.value("NF-e e NFC-e não autorizadas"), qint64(1));
    QCOMPARE(totais.value("NF-e e NFC-e de saída"), qint64(7));
    QCOMPARE(totais.value("Notas de compra"), qint64(3));
    QCOMPARE(totais.value("Transferências de entrada"), qint64(1));
    QCOMPARE(totais.value("Reduções Z e cupons fiscais"), qint64(1 + 3));
    QCOMPARE(totais.value("Inventário"), qint64(13));
    QCOMPARE(totais.value("Recebimentos do período"), qint64(9));
    // The writing is counted in the staged rows and the framing, then ends on the file's lines.
    QVERIFY(qAbs(totais.value("Gravação do arquivo") - LinhasArquivo(r.arquivo).size()) < 10);
    QCOMPARE(retorno.andamentos.last().etapa, QStringLiteral("Gravação do arquivo"));
    QCOMPARE(retorno.andamentos.last().total, qint64(LinhasArquivo(r.arquivo).size()));
}

// With the usual interval the reports are few, but each stage still shows its
// start and its end.
void TstResumo::andamentoLimitado()
{
    RetornoTeste retorno;
    const TResultadoGeracao r = Gera(retorno, 60000);
    QVERIFY(r.gerado());
    QMap<QString, int> porEtapa;
    for (const TAndamento &a : std::as_const(retorno.andamentos))
        ++porEtapa[a.etapa];
    QCOMPARE(porEtapa.size(), 8);
    for (auto it = porEtapa.cbegin(); it != porEtapa.cend(); ++it)
        QVERIFY2(it.value() == 2, qPrintable(it.key()));
    QVERIFY(retorno.andamentos.last().Concluido());
}

void TstResumo::periodoRecusadoSemResumo()
{
    RetornoTeste retorno;
    const TResultadoGeracao r = Gera(retorno, 0, "01/05/2013");
    QCOMPARE(r.situacao, TResultadoGeracao::Situacao::PeriodoRecusado);
    QVERIFY(!r.resumo);
    QVERIFY(retorno.andamentos.isEmpty());
}

// Rows added or removed in the ERP between a stage's count and its read: the
// bar never passes 100% and the stage still ends on 100%.
void TstResumo::contagemDiferenteDaLeitura_data()
{
    QTest::addColumn<int>("contados");
    QTest::addColumn<int>("lidos");
    QTest::newRow("as counted") << 3 << 3;
    QTest::newRow("more read") << 2 << 5;
    QTest::newRow("fewer read") << 5 << 2;
    QTest::newRow("nothing counted, some read") << 0 << 2;
}

void TstResumo::contagemDiferenteDaLeitura()
{
    QFETCH(int, contados);
    QFETCH(int, lidos);
    RetornoTeste retorno;
    TOpcoesGeracao op;
    TContextoRun ctx(op, retorno);
    ctx.setIntervaloProgresso(0);
    ctx.IniciaEtapa(QStringLiteral("Notas de compra"), contados);
    for (int i = 0; i < lidos; ++i)
        ctx.AvancaEtapa();
    ctx.ConcluiEtapa();
    ctx.ConcluiEtapa(); // a second end reports nothing more
    QCOMPARE(retorno.andamentos.size(), lidos + 2);
    QCOMPARE(retorno.andamentos.first().total, qint64(contados));
    for (const TAndamento &a : std::as_const(retorno.andamentos))
        QVERIFY(a.feitos <= a.total && a.Percentual() <= 100);
    QCOMPARE(retorno.andamentos.last().feitos, qint64(lidos));
    QCOMPARE(retorno.andamentos.last().total, qint64(lidos));
    QCOMPARE(retorno.andamentos.last().Percentual(), 100);
}

void TstResumo::valores_data()
{
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("cents") << qint64(5) << "0,05";
    QTest::newRow("thousands") << qint64(123456789) << "1.234.567,89";
    QTest::newRow("exact thousand") << qint64(100000) << "1.000,00";
    QTest::newRow("negative") << qint64(-123456) << "-1.234,56";
}

void TstResumo::valores()
{
    QFETCH(qint64, centavos);
    QFETCH(QString, texto);
    QCOMPARE(TResumoGeracao::Valor(centavos), texto);
    QCOMPARE(TResumoGeracao::Tempo(0), QStringLiteral("00:00:00"));
    QCOMPARE(TResumoGeracao::Tempo(61500), QStringLiteral("00:01:02"));
    QCOMPARE(TResumoGeracao::Tempo(25 * 3600000LL), QStringLiteral("25:00:00"));
}

QTEST_GUILESS_MAIN(TstResumo)
#include "tst_resumo.moc"
