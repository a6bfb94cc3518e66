// The comparison of an EFD file with the NF-e XMLs: one row per kind of
// finding against the clean month, the summary's groups, notes with IBS and
// CBS, and the real samples.
#include "XmlsTeste.h"
#include "conferencia/DocumentosEfd.h"
#include "conferencia/TConferenciaXml.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace XmlsTeste;

class TstConferencia : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mesQueConfere();
    void achados_data();
    void achados();
    void gruposDoResumo();
    void notaComIbsCbs_data();
    void notaComIbsCbs();
    void amostrasReais();
    void eventoRealCancelaNota_data();
    void eventoRealCancelaNota();
    void arquivoAssinadoEOutroPrograma();
    void ilegivel_data();
    void ilegivel();
    void centavos_data();
    void centavos();

private:
    QString Pasta() const { return m_dir->filePath(QStringLiteral("xml")); }
    QString Efd(const QByteArray &conteudo) const
    {
        const QString caminho = m_dir->filePath(QStringLiteral("SPED.TXT"));
        Grava(caminho, conteudo);
        return caminho;
    }
    // The base month's two notes, and `extras`, in the folder.
    void Notas(const QByteArray &compra, const QByteArray &venda, const QByteArrayList &extras = {})
    {
        QDir().mkpath(Pasta());
        if (!compra.isEmpty())
            Grava(Pasta() + QStringLiteral("/compra.xml"), compra);
        if (!venda.isEmpty())
            Grava(Pasta() + QStringLiteral("/venda.xml"), venda);
        for (qsizetype i = 0; i < extras.size(); ++i)
            Grava(Pasta() + QStringLiteral("/extra%1.xml").arg(i), extras.at(i));
    }
    // The file of `corpo` against the folder of real samples.
    TResultadoConferencia ComAmostras(const QStringList &corpo) const
    {
        return TConferenciaXml::Confere(Efd(MontaArquivoSped(corpo)), QStringLiteral(SPED_AMOSTRAS_XML_DIR));
    }
    static QString Lista(const TResultadoConferencia &r)
    {
        QStringList l;
        for (const TAchadoXml &a : r.achados)
            l << a.Texto();
        return r.falha + l.join(u'\n');
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstConferencia::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstConferencia::cleanup()
{
    m_dir.reset();
}

void TstConferencia::mesQueConfere()
{
    Notas(NotaXml(Compra()), NotaXml(Venda()));
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(ArquivoEfd()), Pasta());
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.isEmpty(), qPrintable(Lista(r)));
    QVERIFY(r.Confere());
    QCOMPARE(r.Resumo(), QString::fromUtf8("Conferência com os XMLs: 0 erros, 0 advertências"));
    QCOMPARE(r.resumo.xmlsLidos, 2);
    QCOMPARE(r.resumo.notasLidas, 2);
    QCOMPARE(r.resumo.daEmpresa, 2);
    QCOMPARE(r.resumo.documentosNoArquivo, 2);
    QCOMPARE(r.resumo.conferem.qtd, 2);
    QCOMPARE(r.resumo.conferem.valor, 30000);
    QCOMPARE(r.resumo.conferem.icms, 5400);
}

void TstConferencia::achados_data()
{
    QTest::addColumn<QByteArray>("compra");
    QTest::addColumn<QByteArray>("venda");
    QTest::addColumn<QByteArrayList>("extras");
    QTest::addColumn<QString>("efdDe");
    QTest::addColumn<QString>("efdPara");
    QTest::addColumn<QString>("regra"); // the only finding expected; empty: none
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("erro");

    const QByteArray compra = NotaXml(Compra()), venda = NotaXml(Venda());
    const auto comCompra = [](auto muda) {
        Nota n = Compra();
        muda(n);
        return NotaXml(n);
    };
    const auto comVenda = [](auto muda) {
        Nota n = Venda();
        muda(n);
        return NotaXml(n);
    };
    const QString empresa = QString::fromLatin1(kEmpresa), fornecedor = QString::fromLatin1(kFornecedor);
    const QString vendaC100 = QStringLiteral("|C100|1|0|C1|55|00|001|456|");

    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), fornecedor, 124);
    entrada.nNF = QStringLiteral("124");
    QTest::newRow("entrada não escriturada") << compra << venda << QByteArrayList{NotaXml(entrada)} << "" << ""
                                             << "XML-01" << "" << true;
    Nota saida = Venda();
    saida.chave = Chave(QStringLiteral("2401"), empresa, 457);
    saida.nNF = QStringLiteral("457");
    QTest::newRow("saída não escriturada") << compra << venda << QByteArrayList{NotaXml(saida)} << "" << "" << "XML-02"
                                           << "" << true;
    QTest::newRow("saída cancelada não escriturada")
        << compra << venda << QByteArrayList{NotaXml(saida), EventoXml(saida.chave, empresa)} << "" << "" << "XML-02"
        << "" << true;
    QTest::newRow("cancelada e escriturada como regular")
        << compra << venda << QByteArrayList{EventoXml(Compra().chave, fornecedor)} << "" << "" << "XML-03" << "COD_SIT"
        << true;
    QTest::newRow("cancelada por substituição")
        << compra << venda << QByteArrayList{EventoXml(Venda().chave, empresa, "110112")} << "" << "" << "XML-03"
        << "COD_SIT" << true;
    QTest::newRow("cancelamento não registrado")
        << compra << venda << QByteArrayList{EventoXml(Venda().chave, empresa, "110111", "573")} << "" << "" << ""
        << "" << true;
    QTest::newRow("resumo cancelado") << QByteArray() << venda
                                      << QByteArrayList{ResumoXml(Compra().chave, fornecedor, Compra().dhEmi, "100.00", "3")}
                                      << "" << "" << "XML-03" << "COD_SIT" << true;
    QTest::newRow("denegada e escriturada como regular")
        << comCompra([](Nota &n) { n.cStat = QStringLiteral("302"); }) << venda << QByteArrayList{} << "" << ""
        << "XML-04" << "COD_SIT" << true;
    QTest::newRow("escriturada cancelada e autorizada") << compra << venda << QByteArrayList{} << vendaC100
                                                        << "|C100|1|0|C1|55|02|001|456|" << "XML-05" << "COD_SIT" << true;
    QTest::newRow("VL_DOC") << comCompra([](Nota &n) { n.vNF = QStringLiteral("150.00"); }) << venda << QByteArrayList{}
                            << "" << "" << "XML-06" << "VL_DOC" << true;
    QTest::newRow("VL_DOC um centavo") << comCompra([](Nota &n) { n.vNF = QStringLiteral("100.01"); }) << venda
                                       << QByteArrayList{} << "" << "" << "" << "" << true;
    QTest::newRow("VL_DOC dois centavos") << comCompra([](Nota &n) { n.vNF = QStringLiteral("99.98"); }) << venda
                                          << QByteArrayList{} << "" << "" << "XML-06" << "VL_DOC" << true;
    QTest::newRow("VL_DOC do resumo") << QByteArray() << venda
                                      << QByteArrayList{ResumoXml(Compra().chave, fornecedor, Compra().dhEmi, "101.00")}
                                      << "" << "" << "XML-06" << "VL_DOC" << true;
    QTest::newRow("VL_BC_ICMS") << comCompra([](Nota &n) { n.vBC = QStringLiteral("90.00"); }) << venda
                                << QByteArrayList{} << "" << "" << "XML-07" << "VL_BC_ICMS" << true;
    QTest::newRow("VL_ICMS") << compra << comVenda([](Nota &n) { n.vICMS = QStringLiteral("24.00"); }) << QByteArrayList{}
                             << "" << "" << "XML-08" << "VL_ICMS" << true;
    QTest::newRow("VL_ICMS_ST") << comCompra([](Nota &n) { n.vST = QStringLiteral("5.00"); }) << venda
                                << QByteArrayList{} << "" << "" << "XML-09" << "VL_ICMS_ST" << true;
    QTest::newRow("VL_IPI") << comCompra([](Nota &n) { n.vIPI = QStringLiteral("7.50"); }) << venda << QByteArrayList{}
                            << "" << "" << "XML-10" << "VL_IPI" << true;
    QTest::newRow("DT_DOC") << comCompra([](Nota &n) { n.dhEmi = QStringLiteral("2024-01-09T23:59:00-03:00"); }) << venda
                            << QByteArrayList{} << "" << "" << "XML-11" << "DT_DOC" << true;
    QTest::newRow("série") << comCompra([](Nota &n) { n.serie = QStringLiteral("2"); }) << venda << QByteArrayList{} << ""
                           << "" << "XML-12" << "SER" << true;
    QTest::newRow("série sem zeros") << compra << venda << QByteArrayList{} << vendaC100 << "|C100|1|0|C1|55|00|1|456|"
                                     << "" << "" << true;
    QTest::newRow("número") << compra << comVenda([](Nota &n) { n.nNF = QStringLiteral("465"); }) << QByteArrayList{} << ""
                            << "" << "XML-12" << "NUM_DOC" << true;
    QTest::newRow("modelo") << comCompra([](Nota &n) { n.mod = QStringLiteral("65"); }) << venda << QByteArrayList{} << ""
                            << "" << "XML-12" << "COD_MOD" << true;
    QTest::newRow("participante da entrada")
        << comCompra([](Nota &n) { n.emitente = QStringLiteral("11444777000242"); }) << venda << QByteArrayList{} << "" << ""
        << "XML-13" << "COD_PART" << true;
    QTest::newRow("participante da saída") << compra << comVenda([](Nota &n) { n.dest = QStringLiteral("11144477735"); })
                                           << QByteArrayList{} << "" << "" << "XML-13" << "COD_PART" << true;
    QTest::newRow("emissão própria de terceiro") << compra << venda << QByteArrayList{} << "|C100|0|1|F1|"
                                                 << "|C100|0|0|F1|" << "XML-14" << "IND_EMIT" << true;
    QTest::newRow("saída escriturada como entrada") << compra << venda << QByteArrayList{} << vendaC100
                                                    << "|C100|0|0|C1|55|00|001|456|" << "XML-14" << "IND_OPER" << true;
    QTest::newRow("escriturada sem XML") << QByteArray() << venda << QByteArrayList{} << "" << "" << "XML-15" << "CHV_NFE"
                                         << false;
    QTest::newRow("sem protocolo") << comCompra([](Nota &n) { n.cStat.clear(); }) << venda << QByteArrayList{} << "" << ""
                                   << "XML-25" << "" << false;
    Nota outra = Compra();
    outra.chave = Chave(QStringLiteral("2401"), QStringLiteral("33000167000101"), 9);
    outra.emitente = QStringLiteral("33000167000101");
    outra.dest = QStringLiteral("60746948000112");
    QTest::newRow("nota de outra empresa") << compra << venda << QByteArrayList{NotaXml(outra)} << "" << "" << "" << ""
                                           << true;
    Nota fevereiro = entrada;
    fevereiro.dhEmi = QStringLiteral("2024-02-01T08:00:00-03:00");
    QTest::newRow("entrada de outro período") << compra << venda << QByteArrayList{NotaXml(fevereiro)} << "" << "" << ""
                                              << "" << true;
    QTest::newRow("entrada denegada não escriturada")
        << compra << venda << QByteArrayList{NotaXml([&] {
               Nota n = entrada;
               n.cStat = QStringLiteral("301");
               return n;
           }())}
        << "" << "" << "" << "" << true;
    QTest::newRow("XML mal formado") << compra << venda << QByteArrayList{NotaXml(entrada).chopped(30)} << "" << ""
                                     << "XML-20" << "" << false;
    QTest::newRow("chave inválida") << compra << venda
                                    << QByteArrayList{NotaXml([&] {
                                           Nota n = entrada;
                                           n.chave.chop(1);
                                           return n;
                                       }())}
                                    << "" << "" << "XML-22" << "" << false;
}

void TstConferencia::achados()
{
    QFETCH(QByteArray, compra);
    QFETCH(QByteArray, venda);
    QFETCH(QByteArrayList, extras);
    QFETCH(QString, efdDe);
    QFETCH(QString, efdPara);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QFETCH(bool, erro);
    Notas(compra, venda, extras);
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(ArquivoEfd(efdDe, efdPara)), Pasta());
    QVERIFY2(r.lido, qPrintable(r.falha));
    if (regra.isEmpty()) {
        QVERIFY2(r.achados.isEmpty(), qPrintable(Lista(r)));
        return;
    }
    QVERIFY2(r.achados.size() == 1, qPrintable(Lista(r)));
    const TAchadoXml &a = r.achados.first();
    QCOMPARE(a.ocorrencia.regra, regra);
    QCOMPARE(a.ocorrencia.campo, campo);
    QCOMPARE(a.Erro(), erro);
    QCOMPARE(r.qtdErros + r.qtdAdvertencias, 1);
    QVERIFY(!r.Confere());
    // Every finding about a note names it: key, the other party, date and value.
    if (regra != u"XML-20" && regra != u"XML-22" && regra != u"XML-25") {
        QCOMPARE(a.chave.size(), 44);
        QVERIFY2(!a.participante.isEmpty() && a.data.isValid() && a.valor >= 0, qPrintable(a.Texto()));
    }
    // Those about a booked document point at its C100 line.
    QCOMPARE(a.ocorrencia.linha > 0, !campo.isEmpty());
    if (a.ocorrencia.linha > 0)
        QCOMPARE(a.ocorrencia.registro, QStringLiteral("C100"));
}

void TstConferencia::gruposDoResumo()
{
    // The purchase without an XML, a difference in the sale, two notes not
    // booked (one each way), one cancelled and one of another company.
    Nota venda = Venda();
    venda.vNF = QStringLiteral("210.00");
    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kFornecedor), 124);
    entrada.vNF = QStringLiteral("50.00");
    entrada.vICMS = QStringLiteral("9.00");
    Nota saida = Venda();
    saida.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kEmpresa), 457);
    saida.vNF = QStringLiteral("70.00");
    saida.vICMS = QStringLiteral("12.60");
    Nota cancelada = saida;
    cancelada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kEmpresa), 458);
    Nota outra = entrada;
    outra.chave = Chave(QStringLiteral("2401"), QStringLiteral("33000167000101"), 9);
    outra.emitente = QStringLiteral("33000167000101");
    outra.dest = QStringLiteral("60746948000112");
    Notas({}, NotaXml(venda),
          {NotaXml(entrada), NotaXml(saida), NotaXml(cancelada), EventoXml(cancelada.chave, QString::fromLatin1(kEmpresa)),
           NotaXml(outra), "%PDF-1.4 DANFE"});
    Grava(Pasta() + QStringLiteral("/danfe.pdf"), "%PDF-1.4");
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(ArquivoEfd()), Pasta());
    QVERIFY2(r.lido, qPrintable(r.falha));
    const TResumoConferencia &s = r.resumo;
    QCOMPARE(s.xmlsLidos, 6);
    QCOMPARE(s.xmlsRecusados, 1); // the PDF named .xml
    QCOMPARE(s.outrosArquivos, 1);
    QCOMPARE(s.notasLidas, 5);
    QCOMPARE(s.deOutrasEmpresas, 1);
    QCOMPARE(s.daEmpresa, 4);
    QCOMPARE(s.eventosLidos, 1);
    QCOMPARE(s.conferem.qtd, 0);
    QCOMPARE(s.divergentes.qtd, 1);
    QCOMPARE(s.divergentes.valor, 21000);
    QCOMPARE(s.entradasNaoEscrituradas.qtd, 1);
    QCOMPARE(s.entradasNaoEscrituradas.valor, 5000);
    QCOMPARE(s.entradasNaoEscrituradas.icms, 900);
    QCOMPARE(s.saidasNaoEscrituradas.qtd, 1);
    QCOMPARE(s.saidasNaoEscrituradas.valor, 7000);
    QCOMPARE(s.saidasNaoEscrituradas.icms, 1260);
    QCOMPARE(s.canceladas.qtd, 1);
    QCOMPARE(s.semXml.qtd, 1);
    QCOMPARE(s.semXml.valor, 10000);
    QCOMPARE(s.semXml.icms, 1800);
    const QStringList texto = s.Texto();
    QVERIFY2(texto.contains(QString::fromUtf8("Entradas autorizadas e não escrituradas: 1 nota (valor R$ 50,00, ICMS R$ 9,00)")),
             qPrintable(texto.join(u'\n')));
    QVERIFY2(texto.contains(QString::fromUtf8("Escrituradas sem XML na pasta: 1 nota (valor R$ 100,00, ICMS R$ 18,00)")),
             qPrintable(texto.join(u'\n')));
    // Errors first, then warnings.
    QCOMPARE(r.qtdErros, 4);
    QCOMPARE(r.qtdAdvertencias, 2);
    QStringList regras;
    for (const TAchadoXml &a : r.achados)
        regras << a.ocorrencia.regra;
    QCOMPARE(regras, (QStringList{"XML-01", "XML-02", "XML-02", "XML-06", "XML-15", "XML-20"}));
    // The same findings as a validation's, for the list of findings.
    const TResultadoValidacao v = r.ComoValidacao();
    QCOMPARE(v.ocorrencias.size(), 6);
    QCOMPARE(v.qtdErros, 4);
    QVERIFY2(v.ocorrencias.first().mensagem.contains(QStringLiteral("chave ") + entrada.chave),
             qPrintable(v.ocorrencias.first().mensagem));
}

void TstConferencia::notaComIbsCbs_data()
{
    // A note of 2027: vNF 1.000,00 and IBS, CBS and IS, by the tags of NT 2025.002.
    QTest::addColumn<QString>("vlDoc");
    QTest::addColumn<bool>("confere");
    QTest::newRow("VL_DOC com IBS, CBS e IS") << "1102,00" << true;
    QTest::newRow("VL_DOC sem eles") << "1000,00" << false;
}

void TstConferencia::notaComIbsCbs()
{
    QFETCH(QString, vlDoc);
    QFETCH(bool, confere);
    const QString chave = Chave(QStringLiteral("2701"), QString::fromLatin1(kFornecedor), 77);
    Nota n = Compra();
    n.chave = chave;
    n.nNF = QStringLiteral("77");
    n.dhEmi = QStringLiteral("2027-01-12T10:00:00-03:00");
    n.vBC = QStringLiteral("1000.00");
    n.vICMS = QStringLiteral("180.00");
    n.vNF = QStringLiteral("1000.00");
    n.totaisRtc = QStringLiteral("<ISTot><vIS>2.00</vIS></ISTot><IBSCBSTot><vBCIBSCBS>1000.00</vBCIBSCBS><gIBS><gIBSUF>"
                                 "<vIBSUF>10.00</vIBSUF></gIBSUF><gIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>10.00</vIBS>"
                                 "</gIBS><gCBS><vCBS>90.00</vCBS></gCBS></IBSCBSTot><vNFTot>1102.00</vNFTot>");
    Notas(NotaXml(n), {});
    const QStringList corpo{
        "|0000|021|0|01012027|31012027|EMPRESA TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
        "|0150|F1|FORNECEDOR LTDA|01058|11444777000161|||3550308||RUA B|2||BAIRRO|",
        QStringLiteral("|C100|0|1|F1|55|00|001|77|%1|12012027|13012027|%2|0|0,00|0,00|1000,00|9|0,00|0,00|0,00|1000,00|"
                       "180,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
            .arg(chave, vlDoc),
    };
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(MontaArquivoSped(corpo)), Pasta());
    QVERIFY2(r.lido, qPrintable(r.falha));
    QCOMPARE(r.Confere(), confere);
    if (confere)
        return;
    QCOMPARE(r.achados.size(), 1);
    const TAchadoXml &a = r.achados.first();
    QCOMPARE(a.ocorrencia.regra, QStringLiteral("XML-06"));
    QCOMPARE(a.ocorrencia.esperado, QStringLiteral("1102,00"));
    QVERIFY2(a.ocorrencia.mensagem.contains(QStringLiteral("vNFTot, que inclui IBS 10,00, CBS 90,00 e IS 2,00")),
             qPrintable(a.Texto()));
    QCOMPARE(a.valor, 110200);
}

void TstConferencia::amostrasReais()
{
    // The folder of real samples as it is, against a month of the company
    // that received the note of the RS test environment.
    const QStringList corpo{
        "|0000|012|0|01092018|30092018|UMA EMPRESA DE TESTE|58716523000119||SP|112006603110|3550308|||A|1|",
        "|0150|F1|UMA RAZAO SOCIAL DE TESTE QUALQUER|01058|06929383000163|||4319901||RUA DOS TESTES|1020||CENTRO|",
        "|C100|0|1|F1|55|00|001|26|43180906929383000163550010000000261000010301|25092018|26092018|500,00|0|0,00|0,00|"
        "500,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
    };
    const TResultadoConferencia r = ComAmostras(corpo);
    QVERIFY2(r.lido, qPrintable(r.falha));
    const TResumoConferencia &s = r.resumo;
    QCOMPARE(s.xmlsLidos, 4);
    QCOMPARE(s.xmlsRecusados, 1); // the summary whose key has 43 characters
    QCOMPARE(s.outrosArquivos, 1); // ORIGEM.md
    QCOMPARE(s.eventosLidos, 1);
    QCOMPARE(s.notasLidas, 3);
    QCOMPARE(s.deOutrasEmpresas, 1); // the note of NT 2025.002, between two other companies
    QCOMPARE(s.daEmpresa, 2);        // the note, and the summary (it comes to its recipient)
    QCOMPARE(s.foraDoPeriodo, 1);    // the summary, of 2022
    QCOMPARE(s.homologacao, 1);
    QCOMPARE(s.conferem.qtd, 1);
    QCOMPARE(s.conferem.valor, 50000);
    QVERIFY2(r.achados.size() == 1, qPrintable(Lista(r)));
    QCOMPARE(r.achados.first().ocorrencia.regra, QStringLiteral("XML-22"));
    QCOMPARE(r.achados.first().origem, QStringLiteral("resNFe-chave-43.xml"));

    // The note of NT 2025.002 for its recipient: its total with IBS, CBS and IS is vNFTot.
    const QStringList rtc{
        "|0000|019|0|01072025|31072025|CONTRIBUINTE B|00127912000129||MG|5462681890178|3106200|||A|1|",
        "|0150|F1|CONTRIBUINTE A|01058|00127786000102|||1504208||RUA|SN||DISTRITO|",
        "|C100|0|1|F1|55|00|001|664350|15231207933914000154550010006643501427015088|01072025|02072025|164746,81|1|45,80|"
        "0,00|158106,35|0|30,00|20,00|50,00|158106,35|18972,77|213443,57|6640,46|0,00|2295,71|10574,15|0,00|0,00|",
    };
    const TResultadoConferencia n = ComAmostras(rtc);
    QVERIFY2(n.lido, qPrintable(n.falha));
    QCOMPARE(n.resumo.daEmpresa, 2);
    QCOMPARE(n.resumo.deOutrasEmpresas, 1);
    QStringList regras;
    for (const TAchadoXml &a : n.achados)
        regras << a.ocorrencia.regra;
    QCOMPARE(regras, (QStringList{"XML-06", "XML-22"}));
    QCOMPARE(n.achados.first().ocorrencia.valor, QStringLiteral("164746,81"));
    QCOMPARE(n.achados.first().ocorrencia.esperado, QStringLiteral("5000,00"));
    QVERIFY2(n.achados.first().ocorrencia.mensagem.contains(QStringLiteral("IBS 50,00, CBS 87,29 e IS 1000,00")),
             qPrintable(n.achados.first().Texto()));
}

void TstConferencia::eventoRealCancelaNota_data()
{
    QTest::addColumn<QString>("codSit");
    QTest::addColumn<QString>("regra");
    QTest::newRow("escriturada como regular") << "00" << "XML-03";
    QTest::newRow("escriturada como cancelada") << "02" << "";
}

void TstConferencia::eventoRealCancelaNota()
{
    // The issuer of the real cancellation books its note of March 2015.
    QFETCH(QString, codSit);
    QFETCH(QString, regra);
    const QStringList corpo{
        "|0000|009|0|01032015|31032015|EMITENTE|00822602000124||SP|110042490114|3550308|||A|1|",
        "|0150|C1|CLIENTE|01058|00423803000159|||3550308||RUA|1||BAIRRO|",
        QStringLiteral("|C100|1|0|C1|55|%1|001|992346|35150300822602000124550010009923461099234656|02032015|02032015|"
                       "10,00|0|0,00|0,00|10,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")
            .arg(codSit),
    };
    const TResultadoConferencia r = ComAmostras(corpo);
    QVERIFY2(r.lido, qPrintable(r.falha));
    QStringList regras;
    for (const TAchadoXml &a : r.achados)
        if (a.ocorrencia.linha > 0)
            regras << a.ocorrencia.regra;
    QCOMPARE(regras, regra.isEmpty() ? QStringList{} : QStringList{regra});
}

void TstConferencia::arquivoAssinadoEOutroPrograma()
{
    // Another program's file, signed after its 9999 line: what follows is not read.
    QByteArray efd = ArquivoEfd();
    efd += QByteArray("SBRCAAEPDR0\x01\x02\r\n|C100|1|0|C1|55|00|001|999|35240111222333000181550010000009991876543210|"
                      "15012024|15012024|1,00|0|0,00|0,00|1,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                      "0,00|\r\n");
    Notas(NotaXml(Compra()), NotaXml(Venda()));
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(efd), Pasta());
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.isEmpty(), qPrintable(Lista(r)));
    QCOMPARE(r.resumo.documentosNoArquivo, 2);
}

void TstConferencia::ilegivel_data()
{
    QTest::addColumn<QByteArray>("efd");
    QTest::addColumn<bool>("pastaExiste");
    QTest::addColumn<QString>("falha");
    QTest::newRow("pasta inexistente") << ArquivoEfd() << false << QString::fromUtf8("não existe");
    QTest::newRow("arquivo que não é da EFD") << QByteArray("%PDF-1.4\n") << true << QString::fromUtf8("é um PDF");
    QTest::newRow("arquivo vazio") << QByteArray() << true << QString();
}

void TstConferencia::ilegivel()
{
    QFETCH(QByteArray, efd);
    QFETCH(bool, pastaExiste);
    QFETCH(QString, falha);
    if (pastaExiste)
        QDir().mkpath(Pasta());
    const TResultadoConferencia r = TConferenciaXml::Confere(Efd(efd), Pasta());
    QVERIFY(!r.lido);
    QVERIFY(!r.falha.isEmpty());
    QVERIFY2(r.falha.contains(falha), qPrintable(r.falha));
    QVERIFY(r.achados.isEmpty());
}

void TstConferencia::centavos_data()
{
    // Amounts as the EFD ("1234,56") and the XML ("1234.56") write them.
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<qint64>("centavos");
    QTest::newRow("EFD") << QByteArray("1234,56") << qint64(123456);
    QTest::newRow("XML") << QByteArray("1234.56") << qint64(123456);
    QTest::newRow("sem decimais") << QByteArray("1000") << qint64(100000);
    QTest::newRow("uma casa") << QByteArray("10.5") << qint64(1050);
    QTest::newRow("terceira casa arredonda") << QByteArray("12.3456") << qint64(1235);
    QTest::newRow("meio centavo") << QByteArray("0,005") << qint64(1);
    QTest::newRow("negativo") << QByteArray("-1,00") << qint64(-100);
    QTest::newRow("vazio") << QByteArray() << qint64(-1);
    QTest::newRow("não é número") << QByteArray("1,2a") << qint64(-1);
}

void TstConferencia::centavos()
{
    QFETCH(QByteArray, texto);
    QFETCH(qint64, centavos);
    QCOMPARE(ConferenciaXml::Centavos(texto), centavos);
}

QTEST_GUILESS_MAIN(TstConferencia)
#include "tst_conferencia.moc"
