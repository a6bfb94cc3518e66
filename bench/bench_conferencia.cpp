// The comparison with the XMLs on a large month of NFC-e: N made XMLs (about
// 6 KB each, five items, a signature and the protocol) and an EFD file that
// books them all (one in a hundred with another value), compared once as
// files in folders of a thousand and once as ZIP archives of ten thousand
// members. Each comparison runs in a child process of its own, so that its
// peak memory is its own: time, XMLs per second and peak memory.
//   bench_conferencia [--xmls 100000] [--modo pasta|zip|ambos] [--guardar DIR]
//   bench_conferencia --medir ARQUIVO PASTA     (one measurement)
#include "conferencia/TConferenciaXml.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <zip.h>

namespace {

const char *const kEmpresa = "11222333000181";

long VmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QByteArray Chave(int n)
{
    QByteArray c = QByteArray("3524") + "01" + kEmpresa + "65" + "001" + QByteArray::number(n).rightJustified(9, '0')
                   + "1" + QByteArray::number(n % 100000000).rightJustified(8, '0');
    int soma = 0, peso = 2;
    for (qsizetype i = c.size() - 1; i >= 0; --i) {
        soma += (c.at(i) - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return c + QByteArray::number(r < 2 ? 0 : 11 - r);
}

// Cents of note n: five items of varying price.
qint64 Valor(int n)
{
    return 500 + (n % 9000) * 5;
}

QByteArray Reais(qint64 c, char separador)
{
    return QByteArray::number(c / 100) + separador + QByteArray::number(c % 100).rightJustified(2, '0');
}

QByteArray Xml(int n)
{
    const QByteArray chave = Chave(n);
    const qint64 total = Valor(n), icms = total * 18 / 100;
    const QByteArray dia = QByteArray::number(1 + n % 28).rightJustified(2, '0');
    QByteArray x;
    x.reserve(7000);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
         "<infNFe Id=\"NFe" + chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp>"
         "<mod>65</mod><serie>1</serie><nNF>" + QByteArray::number(n) + "</nNF><dhEmi>2024-01-" + dia
         + "T12:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp>"
           "<tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres>"
           "<procEmi>0</procEmi><verProc>1.0</verProc></ide><emit><CNPJ>" + kEmpresa + "</CNPJ><xNome>EMPRESA TESTE LTDA"
           "</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO"
           "</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit><IE>110042490114</IE><CRT>3</CRT></emit>";
    for (int i = 1; i <= 5; ++i) {
        const qint64 v = total / 5 + (i == 5 ? total % 5 : 0);
        x += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>" + QByteArray::number(1000 + i)
             + "</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO DE TESTE " + QByteArray::number(i)
             + "</xProd><NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + Reais(v, '.')
             + "</vUnCom><vProd>" + Reais(v, '.') + "</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000"
               "</qTrib><vUnTrib>" + Reais(v, '.') + "</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0"
               "</orig><CST>00</CST><modBC>3</modBC><vBC>" + Reais(v, '.') + "</vBC><pICMS>18.00</pICMS><vICMS>"
             + Reais(v * 18 / 100, '.') + "</vICMS></ICMS00></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS>"
               "<COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det>";
    }
    x += "<total><ICMSTot><vBC>" + Reais(total, '.') + "</vBC><vICMS>" + Reais(icms, '.')
         + "</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
           "<vFCPSTRet>0.00</vFCPSTRet><vProd>" + Reais(total, '.') + "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
           "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00"
           "</vCOFINS><vOutro>0.00</vOutro><vNF>" + Reais(total, '.') + "</vNF></ICMSTot></total><transp><modFrete>9"
           "</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>" + Reais(total, '.') + "</vPag></detPag></pag>"
           "</infNFe><infNFeSupl><qrCode>https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + chave + "|2|1|1|ABCDEF"
           "</qrCode><urlChave>https://www.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl>"
           "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#NFe" + chave
         + "\"><DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo><SignatureValue>"
         + QByteArray(344, 'Q') + "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + QByteArray(2200, 'M')
         + "</X509Certificate></X509Data></KeyInfo></Signature></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>"
           "<verAplic>SP_NFCE</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>2024-01-" + dia
         + "T12:00:01-03:00</dhRecbto><nProt>135240000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal>"
           "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
    return x;
}

bool GravaEfd(const QString &caminho, int qtd)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray("|0000|018|0|01012024|31012024|EMPRESA TESTE LTDA|") + kEmpresa
            + "||SP|110042490114|3550308|||A|1|\r\n|0001|0|\r\n|0990|3|\r\n|C001|0|\r\n");
    for (int n = 1; n <= qtd; ++n) {
        const qint64 total = Valor(n) + (n % 100 == 0 ? 100 : 0);
        const QByteArray dia = QByteArray::number(1 + n % 28).rightJustified(2, '0');
        f.write("|C100|1|0||65|00|001|" + QByteArray::number(n) + '|' + Chave(n) + '|' + dia + "012024||"
                + Reais(total, ',') + "|0|0,00|0,00|" + Reais(Valor(n), ',') + "|9|0,00|0,00|0,00|" + Reais(Valor(n), ',')
                + '|' + Reais(Valor(n) * 18 / 100, ',') + "||||||||\r\n");
    }
    f.write("|C990|" + QByteArray::number(qtd + 2) + "|\r\n|9999|" + QByteArray::number(qtd + 6) + "|\r\n");
    // What is still buffered is written here: its error counts too.
    return f.flush() && f.error() == QFileDevice::NoError;
}

bool GravaPasta(const QString &pasta, int qtd)
{
    for (int n = 1; n <= qtd; ++n) {
        const QString sub = QStringLiteral("%1/%2").arg(pasta).arg((n - 1) / 1000, 3, 10, QLatin1Char('0'));
        if ((n - 1) % 1000 == 0)
            QDir().mkpath(sub);
        QFile f(QStringLiteral("%1/%2-nfe.xml").arg(sub, QString::fromLatin1(Chave(n))));
        if (!f.open(QIODevice::WriteOnly) || f.write(Xml(n)) < 0 || !f.flush())
            return false;
    }
    return true;
}

bool GravaZips(const QString &pasta, int qtd)
{
    QDir().mkpath(pasta);
    for (int inicio = 1; inicio <= qtd; inicio += 10000) {
        int erro = 0;
        const QByteArray nome = QFile::encodeName(QStringLiteral("%1/notas-%2.zip").arg(pasta).arg(inicio));
        zip_t *z = zip_open(nome.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        if (!z)
            return false;
        for (int n = inicio; n < inicio + 10000 && n <= qtd; ++n) {
            const QByteArray x = Xml(n);
            // libzip takes the bytes and frees them after writing.
            void *copia = malloc(size_t(x.size()));
            memcpy(copia, x.constData(), size_t(x.size()));
            zip_source_t *s = zip_source_buffer(z, copia, zip_uint64_t(x.size()), 1);
            const QByteArray membro = QStringLiteral("2024/01/%1/%2-nfe.xml").arg((n - 1) / 1000).arg(QString::fromLatin1(Chave(n))).toUtf8();
            if (!s || zip_file_add(z, membro.constData(), s, 0) < 0)
                return false;
        }
        if (zip_close(z) != 0)
            return false;
    }
    return true;
}

int Mede(const QString &arquivo, const QString &pasta)
{
    QElapsedTimer t;
    t.start();
    const TResultadoConferencia r = TConferenciaXml::Confere(arquivo, pasta);
    const qint64 ms = t.elapsed();
    if (!r.lido) {
        std::fprintf(stderr, "%s\n", qPrintable(r.falha));
        return 1;
    }
    const qint64 xmls = r.resumo.xmlsLidos + r.resumo.xmlsRecusados;
    std::printf("%lld XMLs compared in %lld ms: %.0f XMLs per second; %d errors, %d warnings; %lld matching; "
                "peak memory (VmHWM) %ld KiB\n",
                static_cast<long long>(xmls), static_cast<long long>(ms), ms > 0 ? xmls * 1000.0 / double(ms) : 0.0,
                r.qtdErros, r.qtdAdvertencias, static_cast<long long>(r.resumo.conferem.qtd), VmHwmKb());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption xmls("xmls", "XMLs of the month", "N", "100000");
    const QCommandLineOption modo("modo", "pasta, zip or ambos", "MODO", "ambos");
    const QCommandLineOption guardar("guardar", "keep the month in DIR", "DIR");
    const QCommandLineOption medir("medir", "one measurement: ARQUIVO PASTA");
    p.addOptions({xmls, modo, guardar, medir});
    p.addPositionalArgument("args", "with --medir: ARQUIVO PASTA");
    p.addHelpOption();
    p.process(app);
    if (p.isSet(medir)) {
        if (p.positionalArguments().size() != 2)
            return 64;
        return Mede(p.positionalArguments().at(0), p.positionalArguments().at(1));
    }

    const int qtd = p.value(xmls).toInt();
    QTemporaryDir tmp;
    const QString dir = p.isSet(guardar) ? QDir(p.value(guardar)).absolutePath() : tmp.path();
    QDir().mkpath(dir);
    const QString efd = dir + QStringLiteral("/SPED.TXT");
    QElapsedTimer t;
    t.start();
    if (!GravaEfd(efd, qtd)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(efd));
        return 1;
    }
    const QString m = p.value(modo);
    int r = 0;
    for (const QString &forma : {QStringLiteral("pasta"), QStringLiteral("zip")}) {
        if (m != u"ambos" && m != forma)
            continue;
        const QString pasta = dir + u'/' + forma;
        t.restart();
        const bool ok = forma == u"pasta" ? GravaPasta(pasta, qtd) : GravaZips(pasta, qtd);
        if (!ok) {
            std::fprintf(stderr, "cannot write the XMLs in %s\n", qPrintable(pasta));
            return 1;
        }
        std::printf("%s: %d XMLs written in %lld ms\n", qPrintable(forma), qtd, static_cast<long long>(t.elapsed()));
        std::fflush(stdout);
        // A child of its own: its peak memory starts from nothing of this process.
        std::printf("%s: ", qPrintable(forma));
        std::fflush(stdout);
        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedChannels);
        filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--medir"), efd, pasta});
        filho.waitForFinished(-1);
        r |= filho.exitCode();
    }
    return r;
}
