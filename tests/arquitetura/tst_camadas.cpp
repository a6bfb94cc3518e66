// The layers of the sources: each folder includes only the folders it may
// use, always written from the source root ("erp/LeitorErp.h"), so that the
// way the code depends on itself can be read from the includes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TstCamadas : public QObject
{
    Q_OBJECT

private slots:
    void incluiSoCamadasPermitidas_data();
    void incluiSoCamadasPermitidas();
    void regraDetectaInclusaoProibida();
};

namespace {

// What each layer may include, besides itself (the same list as the links of
// the layers' targets in CMakeLists.txt).
const QMap<QString, QStringList> &Permitidas()
{
    static const QMap<QString, QStringList> p{
        {"common", {}},
        {"layout", {"common"}},
        {"tax", {"common"}},
        {"erp", {"common"}},
        {"staging", {"common"}},
        {"writer", {"common", "layout", "staging"}},
        {"validation", {"common", "layout", "tax"}},
        {"conferencia", {"common", "layout", "tax", "validation"}},
        {"generation", {"common", "layout", "tax", "erp", "staging", "writer", "validation"}},
        {"livros", {"common", "layout", "tax", "validation"}},
        {"app", {"common", "layout", "tax", "erp", "staging", "writer", "validation", "conferencia", "generation",
                 "livros"}},
    };
    return p;
}

// The faults of one source's includes: project headers named without their
// folder, and folders the layer may not use.
QStringList Faltas(const QString &camada, const QString &texto, const QSet<QString> &cabecalhosDoProjeto)
{
    static const QRegularExpression inclusao(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                             QRegularExpression::MultilineOption);
    QStringList faltas;
    for (auto it = inclusao.globalMatch(texto); it.hasNext();) {
        const QString alvo = it.next().captured(1);
        if (!alvo.contains(u'/')) {
            if (cabecalhosDoProjeto.contains(alvo))
                faltas << QStringLiteral("\"%1\" sem a pasta").arg(alvo);
            continue;
        }
        QString pasta = alvo.section(u'/', 0, 0);
        if (pasta != camada && !Permitidas().value(camada).contains(pasta))
            faltas << QStringLiteral("\"%1\": %2 não usa %3").arg(alvo, camada, pasta);
    }
    return faltas;
}

QSet<QString> CabecalhosDoProjeto()
{
    QSet<QString> r;
    for (const QString &camada : Permitidas().keys())
        for (QDirIterator it(QStringLiteral(SPED_FONTES_DIR) + u'/' + camada, {QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            r.insert(QFileInfo(it.next()).fileName());
    return r;
}

} // namespace

void TstCamadas::incluiSoCamadasPermitidas_data()
{
    QTest::addColumn<QString>("camada");
    for (const QString &camada : Permitidas().keys())
        QTest::newRow(qPrintable(camada)) << camada;
}

void TstCamadas::incluiSoCamadasPermitidas()
{
    QFETCH(QString, camada);
    const QSet<QString> cabecalhos = CabecalhosDoProjeto();
    const QDir raiz(QStringLiteral(SPED_FONTES_DIR));
    int fontes = 0;
    QStringList faltas;
    for (QDirIterator it(raiz.filePath(camada), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString caminho = it.next();
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        ++fontes;
        for (const QString &falta : Faltas(camada, QString::fromUtf8(f.readAll()), cabecalhos))
            faltas << raiz.relativeFilePath(caminho) + QStringLiteral(": ") + falta;
    }
    QVERIFY(fontes > 0);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
}

void TstCamadas::regraDetectaInclusaoProibida()
{
    // The check itself: the faults it must see in a made-up source.
    const QSet<QString> cabecalhos{QStringLiteral("TGeracaoSped.h"), QStringLiteral("TStr.h")};
    const QString fonte = QStringLiteral("#include \"validation/Validador_p.h\"\n#include \"generation/TGeracaoSped.h\"\n"
                                         "#include \"TStr.h\"\n#include <QString>\n#include \"tst_x.moc\"\n");
    const QStringList faltas = Faltas(QStringLiteral("validation"), fonte, cabecalhos);
    QCOMPARE(faltas.size(), 2);
    QVERIFY(faltas.at(0).contains(QStringLiteral("validation não usa generation")));
    QVERIFY(faltas.at(1).contains(QStringLiteral("sem a pasta")));
    QVERIFY(Faltas(QStringLiteral("generation"), QStringLiteral("#include \"writer/TEscritorSped.h\"\n"), cabecalhos)
                .isEmpty());
}

QTEST_GUILESS_MAIN(TstCamadas)
#include "tst_camadas.moc"
