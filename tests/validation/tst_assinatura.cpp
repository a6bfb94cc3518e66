#include "ListaOcorrencias.h"
#include "ArquivoSped.h"
#include "common/Windows1252.h"
#include "validation/TValidadorSped.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

// The official validator's signature after 9999 (checked against the bytes
// before it, on fixtures signed here with a key of the test's own) and the
// marks a conversion to UTF-8 leaves in the text.
class TstAssinatura : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void assinatura_data();
    void assinatura();
    void assinadosReais();
    void codificacao_data();
    void codificacao();

private:
    // The CMS SignedData (DER) of `conteudo`, SHA-1 with RSA: `conteudo`
    // inside it, or (`destacado`) only its digest as a signed attribute.
    QByteArray Assina(const QByteArray &conteudo, bool destacado) const;

    EVP_PKEY *m_chave = nullptr;
    X509 *m_certificado = nullptr;
};

namespace {

QByteArray Bytes1252(const QString &texto)
{
    QByteArray r;
    for (const QChar c : texto)
        r += Windows1252::Byte(c.unicode());
    return r;
}

// The bytes read as Windows-1252 and written as UTF-8, as an editor that
// "converts" the file does.
QByteArray ParaUtf8(const QByteArray &bytes)
{
    QString t;
    for (const char b : bytes)
        t += Windows1252::Caractere(static_cast<unsigned char>(b));
    return t.toUtf8();
}

// The valid month with accented names (Windows-1252): 0005 (line 3) and 0150 (line 5).
QByteArray ComAcentos()
{
    QString texto = CorpoSpedValido().join(u'\n');
    texto.replace("|FANTASIA|", QString::fromUtf8("|FANTASIA SÃO JOÃO Nº 1 Ã|"));
    texto.replace("|FORNECEDOR LTDA|", QString::fromUtf8("|FORNECEDOR AÇÃO ÃÇ ÂNGULO LTDA|"));
    return MontaArquivoSped(texto.split(u'\n')); // Latin-1 letters: the same bytes as Windows-1252
}

} // namespace

void TstAssinatura::initTestCase()
{
    m_chave = EVP_RSA_gen(2048);
    QVERIFY(m_chave);
    m_certificado = X509_new();
    X509_set_version(m_certificado, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_certificado), 1);
    X509_gmtime_adj(X509_getm_notBefore(m_certificado), 0);
    X509_gmtime_adj(X509_getm_notAfter(m_certificado), 3600);
    X509_set_pubkey(m_certificado, m_chave);
    X509_NAME *nome = X509_get_subject_name(m_certificado);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("EMPRESA TESTE LTDA:11222333000181"), -1, -1, 0);
    X509_set_issuer_name(m_certificado, nome);
    QVERIFY(X509_sign(m_certificado, m_chave, EVP_sha256()) > 0);
}

void TstAssinatura::cleanupTestCase()
{
    X509_free(m_certificado);
    EVP_PKEY_free(m_chave);
}

QByteArray TstAssinatura::Assina(const QByteArray &conteudo, bool destacado) const
{
    const int opcoes = CMS_BINARY | CMS_PARTIAL | (destacado ? CMS_DETACHED : 0);
    CMS_ContentInfo *cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, opcoes);
    BIO *entrada = BIO_new_mem_buf(conteudo.constData(), int(conteudo.size()));
    BIO *saida = BIO_new(BIO_s_mem());
    QByteArray der;
    if (cms && CMS_add1_signer(cms, m_certificado, m_chave, EVP_sha1(), CMS_BINARY)
        && CMS_final(cms, entrada, nullptr, CMS_BINARY) == 1 && i2d_CMS_bio(saida, cms) == 1) {
        char *dados = nullptr;
        const long n = BIO_get_mem_data(saida, &dados);
        der = QByteArray(dados, n);
    }
    BIO_free(saida);
    BIO_free(entrada);
    CMS_ContentInfo_free(cms);
    return der;
}

void TstAssinatura::assinatura_data()
{
    // The valid month signed as the official validator signs it: the
    // marker, then a CMS whose content is the SHA-1 of the bytes before the
    // marker. `dano` is what happens to it afterwards.
    QTest::addColumn<bool>("destacado"); // the digest as a signed attribute, not as the content
    QTest::addColumn<QString>("dano");
    QTest::addColumn<QString>("defeito"); // empty: the signature matches
    QTest::newRow("valid") << false << "" << "";
    QTest::newRow("valid, digest as a signed attribute") << true << "" << "";
    QTest::newRow("one byte of the content changed") << false << "conteudo" << "alterado depois de assinado";
    QTest::newRow("one byte changed, signed attribute") << true << "conteudo" << "alterado depois de assinado";
    QTest::newRow("signature cut") << false << "cortada" << "cortados ou alterados";
    QTest::newRow("signature value changed") << false << "assinatura" << "a assinatura foi alterada";
    QTest::newRow("signature value changed, signed attribute") << true << "assinatura" << "a assinatura foi alterada";
    QTest::newRow("marker with text that is no CMS") << false << "texto" << "cortados ou alterados";
}

void TstAssinatura::assinatura()
{
    QFETCH(bool, destacado);
    QFETCH(QString, dano);
    QFETCH(QString, defeito);
    QByteArray conteudo = MontaArquivoSped(CorpoSpedValido());
    QByteArray cms = Assina(destacado ? conteudo : QCryptographicHash::hash(conteudo, QCryptographicHash::Sha1), destacado);
    QVERIFY(!cms.isEmpty());
    if (dano == u"conteudo")
        conteudo.replace("|EMPRESA TESTE LTDA|", "|EMPRESA TESTE LTDB|");
    else if (dano == u"cortada")
        cms.truncate(cms.size() / 2);
    else if (dano == u"assinatura")
        cms[cms.size() - 1] = char(cms.at(cms.size() - 1) ^ 0x01); // the last byte of the signature value
    else if (dano == u"texto")
        cms = QByteArray("assinatura perdida \xC3\xA7\xEF\xBF\xBD\r\n");
    const QByteArray arquivo = conteudo + "SBRCAAEPDR" + cms;

    QTemporaryDir dir;
    QFile f(dir.filePath("SPED.TXT"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(arquivo);
    f.close();
    for (const TResultadoValidacao &r : {TValidadorSped::ValidaConteudo(arquivo), TValidadorSped::ValidaArquivo(f.fileName())}) {
        QVERIFY2(r.lido, qPrintable(r.falha));
        QVERIFY2(r.qtdErros == 0, qPrintable(Lista(r)));
        QCOMPARE(r.qtdLinhas, qint64(conteudo.count('\n')));
        if (defeito.isEmpty()) {
            QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
            QCOMPARE(r.assinatura, TResultadoValidacao::Assinatura::Confere);
            QCOMPARE(r.TextoAssinatura(), QString::fromUtf8("Assinatura do PVA: confere com o conteúdo do arquivo"));
            continue;
        }
        // One warning, never an error; the signature bytes are not text.
        QCOMPARE(r.assinatura, TResultadoValidacao::Assinatura::Danificada);
        QVERIFY2(r.defeitoAssinatura.contains(defeito), qPrintable(r.defeitoAssinatura));
        QCOMPARE(r.TextoAssinatura(), QString::fromUtf8("Assinatura do PVA: danificada (%1)").arg(r.defeitoAssinatura));
        QVERIFY2(r.qtdAdvertencias == 1 && r.ocorrencias.size() == 1, qPrintable(Lista(r)));
        const TOcorrencia &o = r.ocorrencias.constFirst();
        QCOMPARE(o.regra, QStringLiteral("FS-12"));
        QCOMPARE(o.linha, r.qtdLinhas);
        QVERIFY2(o.mensagem.contains(r.defeitoAssinatura), qPrintable(o.mensagem));
    }
    // Without any signature there is nothing to say.
    const TResultadoValidacao sem = TValidadorSped::ValidaConteudo(conteudo);
    QCOMPARE(sem.assinatura, TResultadoValidacao::Assinatura::Nenhuma);
    QCOMPARE(sem.TextoAssinatura(), QString());
}

void TstAssinatura::assinadosReais()
{
    // Files the official validator signed, when the folder has any (SPED_ASSINADOS, else
    // tests/validation/assinados): those at its top match their content, those under
    // danificados/ were changed after signing.
    const QDir pasta(qEnvironmentVariable("SPED_ASSINADOS", QStringLiteral(SPED_ASSINADOS_DIR)));
    const QFileInfoList intactos = pasta.entryInfoList({"*.txt", "*.TXT"}, QDir::Files);
    const QFileInfoList danificados = QDir(pasta.filePath("danificados")).entryInfoList({"*.txt", "*.TXT"}, QDir::Files);
    if (intactos.isEmpty() && danificados.isEmpty())
        QSKIP("no signed files in the folder (SPED_ASSINADOS)");
    for (const QFileInfo &a : intactos + danificados) {
        const bool intacto = a.dir() == pasta;
        const TResultadoValidacao r = TValidadorSped::ValidaArquivo(a.filePath());
        QVERIFY2(r.lido, qPrintable(a.fileName()));
        QVERIFY2(r.assinatura == (intacto ? TResultadoValidacao::Assinatura::Confere
                                          : TResultadoValidacao::Assinatura::Danificada),
                 qPrintable(a.fileName() + ": " + r.TextoAssinatura()));
        bool fs12 = false;
        for (const TOcorrencia &o : r.ocorrencias)
            fs12 = fs12 || o.regra == u"FS-12";
        QVERIFY2(fs12 != intacto, qPrintable(a.fileName()));
    }
}

void TstAssinatura::codificacao_data()
{
    // The month with accented names in Windows-1252, then what an editor or
    // a transfer did to it.
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<qint64>("linha"); // of the warning; 0: no warning
    QTest::addColumn<QStringList>("textos");
    const QByteArray original = ComAcentos();
    QTest::newRow("Windows-1252 accents") << original << qint64(0) << QStringList{};
    QTest::newRow("re-encoded as UTF-8") << ParaUtf8(original) << qint64(3)
                                         << QStringList{"2 linhas ao todo", "\"Ã§\" no lugar de \"ç\" (2 linhas)",
                                                        "Windows-1252 (Latin-1)"};
    QTest::newRow("re-encoded twice") << ParaUtf8(ParaUtf8(original)) << qint64(3)
                                      << QStringList{"2 linhas ao todo", "duas vezes para UTF-8", "(2 linhas)"};
    QByteArray perdida = original;
    perdida.replace(Bytes1252(QString::fromUtf8("AÇÃO")), "A\xEF\xBF\xBD\xEF\xBF\xBDO");
    QTest::newRow("replacement character") << perdida << qint64(5)
                                           << QStringList{"1 linha ao todo", "U+FFFD (bytes EF BF BD)", "(1 linha)"};
}

void TstAssinatura::codificacao()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(qint64, linha);
    QFETCH(QStringList, textos);
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(arquivo);
    QVERIFY2(r.lido, qPrintable(r.falha));
    QVERIFY2(r.qtdErros == 0, qPrintable(Lista(r)));
    if (linha == 0) {
        QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
        return;
    }
    // Named once, at the first line showing it.
    QVERIFY2(r.ocorrencias.size() == 1 && r.qtdAdvertencias == 1, qPrintable(Lista(r)));
    const TOcorrencia &o = r.ocorrencias.constFirst();
    QCOMPARE(o.regra, QStringLiteral("FS-11"));
    QCOMPARE(o.linha, linha);
    for (const QString &t : textos)
        QVERIFY2(o.mensagem.contains(t), qPrintable(o.mensagem));
}

QTEST_GUILESS_MAIN(TstAssinatura)
#include "tst_assinatura.moc"
