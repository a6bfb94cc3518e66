// What the folder of XMLs may hold besides notes: ZIP archives with folders
// and ZIPs inside, malformed XML, DTDs and entities, bombs and member names
// that look like paths. Each is a finding or a note read, never a crash,
// and nothing is ever written.
#include "XmlsTeste.h"
#include "conferencia/TConferenciaXml.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace XmlsTeste;

class TstConferenciaHostil : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zipComPastas();
    void recusados_data();
    void recusados();
    void nomesDeMembroNaoViramCaminhos();
    void subpastaIlegivel();

private:
    QString Pasta() const { return m_dir->filePath(QStringLiteral("xml")); }
    TResultadoConferencia Confere(const TLimitesXml &limites = {})
    {
        return TConferenciaXml::Confere(m_dir->filePath(QStringLiteral("SPED.TXT")), Pasta(), limites);
    }
    static QString Lista(const TResultadoConferencia &r)
    {
        QStringList l;
        for (const TAchadoXml &a : r.achados)
            l << a.Texto();
        return r.falha + l.join(u'\n');
    }
    // Every file under the test's folder.
    QStringList Arquivos() const
    {
        QStringList r;
        for (QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            r << QDir(m_dir->path()).relativeFilePath(it.next());
        r.sort();
        return r;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstConferenciaHostil::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Grava(m_dir->filePath(QStringLiteral("SPED.TXT")), ArquivoEfd());
}

void TstConferenciaHostil::cleanup()
{
    m_dir.reset();
}

void TstConferenciaHostil::zipComPastas()
{
    // The month's notes in folders of an archive, in a folder of the folder,
    // and a ZIP inside it with a purchase the file does not book.
    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kFornecedor), 124);
    const QByteArray interno = Zip({{QStringLiteral("entrada.xml"), NotaXml(entrada)}});
    const QByteArray zip = Zip({{QStringLiteral("2024/"), {}},
                                {QStringLiteral("2024/01/entradas/compra.xml"), NotaXml(Compra())},
                                {QStringLiteral("2024/01/saidas/venda.xml"), NotaXml(Venda())},
                                {QStringLiteral("2024/01/danfe.pdf"), "%PDF-1.4"},
                                {QStringLiteral("2024/01/antigas.zip"), interno}});
    Grava(Pasta() + QStringLiteral("/mes/01/notas.zip"), zip);
    const QStringList antes = Arquivos();
    const TResultadoConferencia r = Confere();
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.size() == 1, qPrintable(Lista(r)));
    const TAchadoXml &a = r.achados.first();
    QCOMPARE(a.ocorrencia.regra, QStringLiteral("XML-01"));
    QCOMPARE(a.chave, entrada.chave);
    QCOMPARE(a.origem, QStringLiteral("mes/01/notas.zip:2024/01/antigas.zip:entrada.xml"));
    QCOMPARE(r.resumo.xmlsLidos, 3);
    QCOMPARE(r.resumo.outrosArquivos, 1);
    QCOMPARE(r.resumo.conferem.qtd, 2);
    QCOMPARE(r.resumo.entradasNaoEscrituradas.qtd, 1);
    // Read in place: nothing unpacked beside the archive.
    QCOMPARE(Arquivos(), antes);
}

void TstConferenciaHostil::recusados_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<qint64>("maxXml"); // 0: the default bound
    QTest::addColumn<QString>("regra");
    QTest::addColumn<QString>("trecho");

    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kFornecedor), 124);
    const QByteArray nota = NotaXml(entrada);
    const QByteArray inicio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray corpo = nota.mid(nota.indexOf("<nfeProc"));

    QTest::newRow("XML mal formado") << "nota.xml" << nota.left(nota.size() / 2) << qint64(0) << "XML-20"
                                     << QString::fromUtf8("XML mal formado");
    QByteArray risadas = inicio + "<!DOCTYPE nfeProc [\n<!ENTITY a \"hahahahaha\">\n";
    for (char c = 'b'; c <= 'j'; ++c)
        risadas += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") + char(c - 1)
                   + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&"
                   + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">\n";
    risadas += "]>\n" + QByteArray(corpo).replace("VENDA &amp; OUTRAS", "&j;");
    QTest::newRow("expansão de entidades") << "risadas.xml" << risadas << qint64(0) << "XML-21"
                                           << QStringLiteral("DOCTYPE");
    const QByteArray externa = inicio + "<!DOCTYPE nfeProc [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n"
                               + QByteArray(corpo).replace("VENDA &amp; OUTRAS", "&xxe;");
    QTest::newRow("entidade externa") << "externa.xml" << externa << qint64(0) << "XML-21" << QStringLiteral("DOCTYPE");
    QTest::newRow("entidade sem DTD") << "entidade.xml" << inicio + QByteArray(corpo).replace("VENDA &amp; OUTRAS", "&xxe;")
                                      << qint64(0) << "XML-20" << QString::fromUtf8("XML mal formado");
    QByteArray funda = corpo;
    funda.replace("<det nItem=\"1\">", QByteArray("<x>").repeated(100) + "<det nItem=\"1\">");
    funda.replace("</det>", "</det>" + QByteArray("</x>").repeated(100));
    QTest::newRow("aninhamento profundo") << "funda.xml" << inicio + funda << qint64(0) << "XML-20"
                                          << QString::fromUtf8("níveis");
    QTest::newRow("XML grande demais") << "grande.xml" << inicio + QByteArray(30000, ' ') + corpo << qint64(20000)
                                       << "XML-23" << QString::fromUtf8("o limite é 20000");

    QByteArray declarado = Zip({{QStringLiteral("nota.xml"), nota}});
    DeclaraTamanho(declarado, 0xFFFFFFF0u);
    QTest::newRow("ZIP que declara um tamanho enorme") << "declarado.zip" << declarado << qint64(0) << "XML-23"
                                                       << QStringLiteral("declara 4294967280 bytes");
    QTest::newRow("ZIP com taxa de bomba")
        << "taxa.zip" << Zip({{QStringLiteral("bomba.xml"), inicio + QByteArray(4 << 20, ' ') + corpo}}) << qint64(0)
        << "XML-23" << QString::fromUtf8("Taxa de compressão");
    QByteArray mentiroso = Zip({{QStringLiteral("mente.xml"), inicio + QByteArray(200 << 10, ' ') + corpo}});
    DeclaraTamanho(mentiroso, 1000);
    QTest::newRow("ZIP que mente o tamanho") << "mente.zip" << mentiroso << qint64(0) << "XML-23"
                                             << QStringLiteral("mais bytes que os 1000");
    QTest::newRow("ZIP danificado") << "danificado.zip" << QByteArray("PK\x03\x04 isto nao e um zip") << qint64(0)
                                    << "XML-24" << QString::fromUtf8("Não foi possível abrir o ZIP");
    QByteArray fundo = Zip({{QStringLiteral("nota.xml"), nota}});
    for (int i = 0; i < 3; ++i)
        fundo = Zip({{QStringLiteral("nivel%1.zip").arg(i), fundo}});
    QTest::newRow("ZIP dentro de ZIP além do limite") << "fundo.zip" << fundo << qint64(0) << "XML-23"
                                                      << QString::fromUtf8("além de 3 níveis");
}

void TstConferenciaHostil::recusados()
{
    QFETCH(QString, arquivo);
    QFETCH(QByteArray, conteudo);
    QFETCH(qint64, maxXml);
    QFETCH(QString, regra);
    QFETCH(QString, trecho);
    // The month's notes beside it are still compared.
    Grava(Pasta() + QStringLiteral("/compra.xml"), NotaXml(Compra()));
    Grava(Pasta() + QStringLiteral("/venda.xml"), NotaXml(Venda()));
    Grava(Pasta() + u'/' + arquivo, conteudo);
    TLimitesXml limites;
    if (maxXml > 0)
        limites.maxXml = maxXml;
    const TResultadoConferencia r = Confere(limites);
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.size() == 1, qPrintable(Lista(r)));
    const TAchadoXml &a = r.achados.first();
    QCOMPARE(a.ocorrencia.regra, regra);
    QVERIFY2(a.ocorrencia.mensagem.contains(trecho), qPrintable(a.Texto()));
    QVERIFY2(a.origem.startsWith(arquivo), qPrintable(a.origem));
    QCOMPARE(a.Erro(), false);
    QCOMPARE(r.resumo.xmlsRecusados, 1);
    QCOMPARE(r.resumo.conferem.qtd, 2);
    // Nothing of what was refused became a note.
    QCOMPARE(r.resumo.notasLidas, 2);
}

void TstConferenciaHostil::nomesDeMembroNaoViramCaminhos()
{
    // Names that would leave the folder if they were paths: they only name the member.
    const QByteArray zip = Zip({{QStringLiteral("../../fora.xml"), NotaXml(Compra())},
                                {QStringLiteral("/tmp/absoluto.xml"), NotaXml(Venda())}});
    Grava(Pasta() + QStringLiteral("/nomes.zip"), zip);
    const QStringList antes = Arquivos();
    const TResultadoConferencia r = Confere();
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.isEmpty(), qPrintable(Lista(r)));
    QCOMPARE(r.resumo.conferem.qtd, 2);
    QCOMPARE(Arquivos(), antes);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("../fora.xml"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/absoluto.xml")));

    // The names as findings show them.
    Nota n = Compra();
    n.vNF = QStringLiteral("1.00");
    Grava(Pasta() + QStringLiteral("/nomes.zip"), Zip({{QStringLiteral("../../fora.xml"), NotaXml(n)}}));
    const TResultadoConferencia d = Confere();
    QCOMPARE(d.achados.size(), 2); // the value, and the sale without an XML
    bool achou = false;
    for (const TAchadoXml &a : d.achados)
        achou = achou || a.origem == u"nomes.zip:../../fora.xml";
    QVERIFY2(achou, qPrintable(Lista(d)));
}

void TstConferenciaHostil::subpastaIlegivel()
{
    // A purchase the file does not book, in a folder the program may not list:
    // the folder is a finding, never an empty folder that matches.
    Nota entrada = Compra();
    entrada.chave = Chave(QStringLiteral("2401"), QString::fromLatin1(kFornecedor), 124);
    Grava(Pasta() + QStringLiteral("/compra.xml"), NotaXml(Compra()));
    Grava(Pasta() + QStringLiteral("/venda.xml"), NotaXml(Venda()));
    const QString fechada = Pasta() + QStringLiteral("/fechada");
    Grava(fechada + QStringLiteral("/entrada.xml"), NotaXml(entrada));
    QVERIFY(QFile::setPermissions(fechada, QFileDevice::Permissions()));
    const bool legivel = QFileInfo(fechada).isReadable();
    const TResultadoConferencia r = Confere();
    QFile::setPermissions(fechada, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (legivel)
        QSKIP("the superuser reads any folder");
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.achados.size() == 1, qPrintable(Lista(r)));
    const TAchadoXml &a = r.achados.first();
    QCOMPARE(a.ocorrencia.regra, QStringLiteral("XML-24"));
    QCOMPARE(a.origem, QStringLiteral("fechada"));
    QVERIFY(!r.Confere());
    QCOMPARE(r.resumo.conferem.qtd, 2);
}

QTEST_GUILESS_MAIN(TstConferenciaHostil)
#include "tst_conferencia_hostil.moc"
