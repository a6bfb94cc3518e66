#include "validation/AssinaturaPva.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct LiberaCms
{
    void operator()(CMS_ContentInfo *c) const { CMS_ContentInfo_free(c); }
};
struct LiberaBio
{
    void operator()(BIO *b) const { BIO_free(b); }
};
using Cms = std::unique_ptr<CMS_ContentInfo, LiberaCms>;
using Bio = std::unique_ptr<BIO, LiberaBio>;

Cms LeDer(const QByteArray &der)
{
    if (der.isEmpty())
        return {};
    Bio entrada(BIO_new_mem_buf(der.constData(), int(der.size())));
    return Cms(entrada ? d2i_CMS_bio(entrada.get(), nullptr) : nullptr);
}

// The DER right after the marker; a numbered signature ("01900" before the
// DER, as in other SPED files) and a base64 text are read too.
Cms Le(const QByteArray &assinatura)
{
    if (Cms c = LeDer(assinatura))
        return c;
    bool numerada = assinatura.size() > 5;
    for (int i = 0; i < 5 && numerada; ++i)
        numerada = assinatura.at(i) >= '0' && assinatura.at(i) <= '9';
    if (numerada)
        if (Cms c = LeDer(assinatura.mid(5)))
            return c;
    const QByteArray texto = assinatura.simplified().replace(' ', QByteArray());
    if (texto.startsWith("MII")) {
        const auto b64 = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
        if (b64)
            return LeDer(*b64);
    }
    return {};
}

QString Verifica(const QByteArray &assinatura, const QByteArray &sha1)
{
    const Cms cms = Le(assinatura);
    if (!cms)
        return QStringLiteral("os bytes depois da marca SBRCAAEPDR não formam uma assinatura legível: estão cortados "
                              "ou alterados");
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return QStringLiteral("o que segue a marca SBRCAAEPDR não é uma assinatura (CMS SignedData)");
    const QString outroConteudo = QStringLiteral("o resumo SHA-1 guardado na assinatura não é o do conteúdo do arquivo: "
                                                 "o arquivo foi alterado depois de assinado");

    ASN1_OCTET_STRING **conteudo = CMS_get0_content(cms.get());
    if (conteudo && *conteudo) {
        // The digest is the signed content itself.
        Bio saida(BIO_new(BIO_s_mem()));
        if (!saida || CMS_verify(cms.get(), nullptr, nullptr, nullptr, saida.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
            return QStringLiteral("a assinatura não confere com o resumo que ela guarda: a assinatura foi alterada");
        char *dados = nullptr;
        const long tamanho = BIO_get_mem_data(saida.get(), &dados);
        const QByteArray resumo(dados, tamanho);
        if (resumo != sha1 && resumo.trimmed().toLower() != sha1.toHex())
            return outroConteudo;
        return {};
    }

    // Without the content inside: each signer's signed digest is the file's.
    STACK_OF(CMS_SignerInfo) *assinantes = CMS_get0_SignerInfos(cms.get());
    if (!assinantes || sk_CMS_SignerInfo_num(assinantes) == 0)
        return QStringLiteral("a assinatura não tem assinante");
    CMS_set1_signers_certs(cms.get(), nullptr, 0);
    for (int i = 0; i < sk_CMS_SignerInfo_num(assinantes); ++i) {
        CMS_SignerInfo *si = sk_CMS_SignerInfo_value(assinantes, i);
        X509 *certificado = nullptr;
        X509_ALGOR *algoritmo = nullptr;
        CMS_SignerInfo_get0_algs(si, nullptr, &certificado, &algoritmo, nullptr);
        if (!certificado)
            return QStringLiteral("a assinatura não traz o certificado do assinante");
        const auto *resumo = static_cast<const ASN1_OCTET_STRING *>(
            CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
        if (!resumo)
            return QStringLiteral("a assinatura não traz o resumo do conteúdo assinado");
        if (CMS_SignerInfo_verify(si) != 1)
            return QStringLiteral("a assinatura não confere com o resumo que ela guarda: a assinatura foi alterada");
        const ASN1_OBJECT *oid = nullptr;
        X509_ALGOR_get0(&oid, nullptr, nullptr, algoritmo);
        if (OBJ_obj2nid(oid) != NID_sha1
            || QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(resumo)), ASN1_STRING_length(resumo)) != sha1)
            return outroConteudo;
    }
    return {};
}

} // namespace

QString Validacao::DefeitoAssinatura(const QByteArray &assinatura, const QByteArray &sha1)
{
    ERR_clear_error();
    const QString defeito = Verifica(assinatura, sha1);
    ERR_clear_error();
    return defeito;
}
