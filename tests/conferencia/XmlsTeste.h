#pragma once

#include "ArquivoSped.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

// Made NF-e XMLs, ZIP archives and EFD files for the comparison's tests.
namespace XmlsTeste {

// The company of CorpoSpedValido (January 2024) and its two notes.
inline const char *const kEmpresa = "11222333000181";
inline const char *const kFornecedor = "11444777000161";
inline const char *const kChaveCompra = "35240111444777000161550010000001231123456780";
inline const char *const kChaveVenda = "35240111222333000181550010000004561876543211";

// A key of 44 characters: cUF, AAMM, the issuer, model, series, number and a check digit.
inline QString Chave(const QString &aamm, const QString &cnpj, int numero, const QString &mod = QStringLiteral("55"),
                     int serie = 1)
{
    return ComDigito(QStringLiteral("35") + aamm + cnpj + mod + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                     + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678"));
}

struct Nota
{
    QString chave;
    QString emitente;
    QString dest;            // empty: no recipient (an NFC-e to a consumer)
    QString tagDest = QStringLiteral("CNPJ");
    QString dhEmi = QStringLiteral("2024-01-10T10:00:00-03:00");
    QString mod = QStringLiteral("55"), serie = QStringLiteral("1"), nNF = QStringLiteral("123");
    QString tpNF = QStringLiteral("1"), tpAmb = QStringLiteral("1");
    QString vBC = QStringLiteral("0.00"), vICMS = QStringLiteral("0.00"), vST = QStringLiteral("0.00"),
            vIPI = QStringLiteral("0.00"), vNF = QStringLiteral("0.00");
    QString totaisRtc;       // ISTot, IBSCBSTot and vNFTot, after ICMSTot
    QString cStat = QStringLiteral("100"); // empty: a bare NFe without protNFe
};

// The purchase and the sale the base file books, as the authority has them.
inline Nota Compra()
{
    Nota n;
    n.chave = QString::fromLatin1(kChaveCompra);
    n.emitente = QString::fromLatin1(kFornecedor);
    n.dest = QString::fromLatin1(kEmpresa);
    n.nNF = QStringLiteral("123");
    n.vBC = QStringLiteral("100.00");
    n.vICMS = QStringLiteral("18.00");
    n.vNF = QStringLiteral("100.00");
    return n;
}

inline Nota Venda()
{
    Nota n;
    n.chave = QString::fromLatin1(kChaveVenda);
    n.emitente = QString::fromLatin1(kEmpresa);
    n.dest = QStringLiteral("52998224725");
    n.tagDest = QStringLiteral("CPF");
    n.dhEmi = QStringLiteral("2024-01-15T09:30:00-03:00");
    n.nNF = QStringLiteral("456");
    n.vBC = QStringLiteral("200.00");
    n.vICMS = QStringLiteral("36.00");
    n.vNF = QStringLiteral("200.00");
    return n;
}

inline QByteArray NotaXml(const Nota &n)
{
    const QString infNFe =
        QStringLiteral("<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><cUF>35</cUF><natOp>VENDA &amp; OUTRAS</natOp><mod>%2</mod>"
                       "<serie>%3</serie><nNF>%4</nNF><dhEmi>%5</dhEmi><tpNF>%6</tpNF><tpAmb>%7</tpAmb></ide>"
                       "<emit><CNPJ>%8</CNPJ><xNome>EMITENTE</xNome><enderEmit><xLgr>RUA</xLgr></enderEmit></emit>")
            .arg(n.chave, n.mod, n.serie, n.nNF, n.dhEmi, n.tpNF, n.tpAmb, n.emitente)
        + (n.dest.isEmpty() ? QString()
                            : QStringLiteral("<dest><%1>%2</%1><xNome>DESTINATARIO</xNome></dest>").arg(n.tagDest, n.dest))
        + QStringLiteral("<autXML><CNPJ>99999999000191</CNPJ></autXML><det nItem=\"1\"><prod><cProd>1</cProd>"
                         "<vProd>%1</vProd></prod></det><total><ICMSTot><vBC>%2</vBC><vICMS>%3</vICMS><vBCST>0.00</vBCST>"
                         "<vST>%4</vST><vProd>%1</vProd><vIPI>%5</vIPI><vNF>%1</vNF></ICMSTot>%6</total></infNFe>")
              .arg(n.vNF, n.vBC, n.vICMS, n.vST, n.vIPI, n.totaisRtc);
    if (n.cStat.isEmpty())
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                + infNFe + QStringLiteral("</NFe>"))
            .toUtf8();
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                           "versao=\"4.00\"><NFe>")
            + infNFe
            + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></NFe>"
                             "<protNFe versao=\"4.00\"><infProt><tpAmb>%1</tpAmb><chNFe>%2</chNFe><nProt>135240000000001</nProt>"
                             "<cStat>%3</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
                  .arg(n.tpAmb, n.chave, n.cStat))
        .toUtf8();
}

// A cancellation (110111) or a cancellation by substitution (110112) with the authority's answer.
inline QByteArray EventoXml(const QString &chave, const QString &autor, const QString &tpEvento = QStringLiteral("110111"),
                            const QString &cStat = QStringLiteral("135"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                          "versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID%2%101\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb>"
                          "<CNPJ>%3</CNPJ><chNFe>%1</chNFe><dhEvento>2024-01-20T10:00:00-03:00</dhEvento><tpEvento>%2</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
                          "Cancelamento</descEvento><nProt>135240000000001</nProt><xJust>Erro na digitação do pedido</xJust>"
                          "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cStat>%4</cStat>"
                          "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe><tpEvento>%2</tpEvento>"
                          "</infEvento></retEvento></procEventoNFe>")
        .arg(chave, tpEvento, autor, cStat)
        .toUtf8();
}

// A summary of the distribution service (cSitNFe 1 authorised, 2 denied, 3 cancelled).
inline QByteArray ResumoXml(const QString &chave, const QString &emitente, const QString &dhEmi, const QString &vNF,
                            const QString &cSit = QStringLiteral("1"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><resNFe versao=\"1.01\" "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>%1</chNFe><CNPJ>%2</CNPJ><xNome>FORNECEDOR"
                          "</xNome><IE>110042490114</IE><dhEmi>%3</dhEmi><tpNF>1</tpNF><vNF>%4</vNF><digVal>x</digVal>"
                          "<dhRecbto>%3</dhRecbto><nProt>135240000000002</nProt><cSitNFe>%5</cSitNFe></resNFe>")
        .arg(chave, emitente, dhEmi, vNF, cSit)
        .toUtf8();
}

inline void Grava(const QString &caminho, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        qFatal("cannot write %s", qPrintable(caminho));
}

// The base month with `de` replaced by `para` (several pairs joined by ";").
inline QByteArray ArquivoEfd(const QString &de = {}, const QString &para = {})
{
    QString texto = CorpoSpedValido().join(u'\n');
    const QStringList des = de.split(u';', Qt::SkipEmptyParts), paras = para.split(u';', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < des.size(); ++i) {
        if (!texto.contains(des.at(i)))
            qFatal("not in the base file: %s", qPrintable(des.at(i)));
        texto.replace(des.at(i), paras.value(i));
    }
    return MontaArquivoSped(texto.split(u'\n'));
}

// A ZIP archive written by libzip with these members (deflated), in this order.
inline QByteArray Zip(const QList<QPair<QString, QByteArray>> &membros)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t *destino = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t *z = zip_open_from_source(destino, ZIP_TRUNCATE, &erro);
    if (!z)
        qFatal("zip_open_from_source: %s", zip_error_strerror(&erro));
    zip_source_keep(destino);
    for (const auto &[nome, dados] : membros) {
        zip_source_t *s = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
        if (!s || zip_file_add(z, nome.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("zip_file_add: %s", zip_strerror(z));
    }
    if (zip_close(z) != 0)
        qFatal("zip_close");
    QByteArray r;
    zip_stat_t st;
    if (zip_source_stat(destino, &st) == 0 && zip_source_open(destino) == 0) {
        r.resize(qsizetype(st.size));
        r.resize(qsizetype(qMax<zip_int64_t>(0, zip_source_read(destino, r.data(), st.size))));
        zip_source_close(destino);
    }
    zip_source_free(destino);
    zip_error_fini(&erro);
    return r;
}

// The uncompressed size a ZIP declares for its first member, in the local and
// the central header alike: what a bomb lies about.
inline void DeclaraTamanho(QByteArray &zip, quint32 tamanho)
{
    const auto poe = [&zip, tamanho](qsizetype pos) {
        for (int i = 0; i < 4; ++i)
            zip[pos + i] = char((tamanho >> (8 * i)) & 0xFF);
    };
    const qsizetype local = zip.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    if (local < 0 || central < 0)
        qFatal("not a ZIP");
    poe(local + 22);
    poe(central + 24);
}

} // namespace XmlsTeste
