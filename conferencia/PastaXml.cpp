#include "conferencia/PastaXml.h"

#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <zip.h>

namespace ConferenciaXml {

namespace {

bool TerminaCom(const QString &nome, const char *extensao)
{
    return nome.endsWith(QLatin1String(extensao), Qt::CaseInsensitive);
}

// libzip's reasons in Portuguese, the usual ones by name.
QString MotivoZip(const zip_error_t *e)
{
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOZIP: return QStringLiteral("não é um arquivo ZIP");
    case ZIP_ER_INCONS: return QStringLiteral("arquivo ZIP inconsistente ou danificado");
    case ZIP_ER_CRC: return QStringLiteral("o conteúdo não confere com o CRC (arquivo danificado)");
    case ZIP_ER_ZLIB: return QStringLiteral("dados compactados danificados");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("protegido por senha");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("criptografia não suportada");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("método de compressão não suportado");
    case ZIP_ER_READ: return QStringLiteral("erro de leitura");
    case ZIP_ER_OPEN: return QStringLiteral("não foi possível abrir o arquivo");
    case ZIP_ER_MEMORY: return QStringLiteral("memória insuficiente");
    default: return QStringLiteral("erro %1 da biblioteca ZIP (%2)")
        .arg(zip_error_code_zip(e))
        .arg(QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t *>(e))));
    }
}

QString MotivoZip(int codigo)
{
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString m = MotivoZip(&e);
    zip_error_fini(&e);
    return m;
}

struct Descarta
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipAberto = std::unique_ptr<zip_t, Descarta>;

} // namespace

QString PercursoXml::Percorre(const QString &pasta)
{
    const QFileInfo info(pasta);
    if (!info.exists())
        return QStringLiteral("A pasta dos XMLs %1 não existe").arg(QDir::toNativeSeparators(pasta));
    if (!info.isDir())
        return QStringLiteral("%1 não é uma pasta").arg(QDir::toNativeSeparators(pasta));
    const QDir raiz(pasta);
    if (!raiz.isReadable())
        return QStringLiteral("Não foi possível ler a pasta %1: permissão negada").arg(QDir::toNativeSeparators(pasta));
    m_raiz = raiz;
    LePasta(pasta, 0);
    return {};
}

void PercursoXml::LePasta(const QString &pasta, int nivel)
{
    // One folder at a time, by name, so that the findings come in the same
    // order on every run and a month of files is never listed whole.
    // Linked folders are not followed (a link may lead back up the tree).
    const QFileInfoList itens = QDir(pasta).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                          QDir::Name);
    for (const QFileInfo &item : itens) {
        const QString caminho = item.filePath();
        const QString origem = m_raiz.relativeFilePath(caminho);
        if (item.isDir()) {
            if (item.isSymLink() || nivel >= 64)
                continue;
            // A folder that cannot be listed would look empty: its notes would go unmissed.
            if (!item.isReadable() || !item.isExecutable())
                aoRecusar(origem, "XML-24", QStringLiteral("Não foi possível ler a pasta: permissão negada"));
            else
                LePasta(caminho, nivel + 1);
            continue;
        }
        if (TerminaCom(caminho, ".xml"))
            LeArquivoXml(caminho, origem);
        else if (TerminaCom(caminho, ".zip"))
            LeZip(caminho, origem);
        else
            ++outrosArquivos;
    }
}

void PercursoXml::LeArquivoXml(const QString &caminho, const QString &origem)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        aoRecusar(origem, "XML-24", QStringLiteral("Não foi possível ler o XML: %1").arg(TSistemaArquivos::Motivo(f)));
        return;
    }
    if (f.size() > m_limites.maxXml) {
        aoRecusar(origem, "XML-23", QStringLiteral("O XML tem %1 bytes; o limite é %2").arg(f.size()).arg(m_limites.maxXml));
        return;
    }
    // At most one byte past the bound, should the file grow while it is read.
    const QByteArray conteudo = f.read(m_limites.maxXml + 1);
    if (f.error() != QFileDevice::NoError) {
        aoRecusar(origem, "XML-24", QStringLiteral("Erro ao ler o XML: %1").arg(TSistemaArquivos::Motivo(f)));
        return;
    }
    if (conteudo.size() > m_limites.maxXml) {
        aoRecusar(origem, "XML-23", QStringLiteral("O XML passa de %1 bytes").arg(m_limites.maxXml));
        return;
    }
    aoLer(origem, conteudo);
}

void PercursoXml::LeZip(const QString &caminho, const QString &origem)
{
    int erro = 0;
    ZipAberto z(zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro));
    if (!z) {
        aoRecusar(origem, "XML-24", QStringLiteral("Não foi possível abrir o ZIP: %1").arg(MotivoZip(erro)));
        return;
    }
    LeMembros(z.get(), origem, 1);
}

void PercursoXml::LeZipEmMemoria(QByteArray dados, const QString &origem, int nivel)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t *fonte = zip_source_buffer_create(dados.constData(), zip_uint64_t(dados.size()), 0, &erro);
    ZipAberto z(fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr);
    if (!z) {
        if (fonte)
            zip_source_free(fonte);
        aoRecusar(origem, "XML-24", QStringLiteral("Não foi possível abrir o ZIP: %1").arg(MotivoZip(&erro)));
        zip_error_fini(&erro);
        return;
    }
    zip_error_fini(&erro);
    // `dados` outlives the archive read from it.
    LeMembros(z.get(), origem, nivel);
}

void PercursoXml::LeMembros(void *arquivo, const QString &origem, int nivel)
{
    auto *z = static_cast<zip_t *>(arquivo);
    const zip_int64_t qtd = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < qtd; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) {
            aoRecusar(origem, "XML-24", QStringLiteral("Membro %1 ilegível: %2").arg(i + 1).arg(MotivoZip(zip_get_error(z))));
            continue;
        }
        const QString nome = QString::fromUtf8(st.name ? st.name : "");
        const QString origemMembro = origem + u':' + nome;
        if (nome.endsWith(u'/'))
            continue;
        const bool xml = TerminaCom(nome, ".xml");
        const bool zip = TerminaCom(nome, ".zip");
        if (!xml && !zip) {
            ++outrosArquivos;
            continue;
        }
        if (zip && nivel >= m_limites.maxNiveisZip) {
            aoRecusar(origemMembro, "XML-23", QStringLiteral("ZIP dentro de ZIP além de %1 níveis: não é lido").arg(m_limites.maxNiveisZip));
            continue;
        }
        const qint64 limite = xml ? m_limites.maxXml : m_limites.maxZipInterno;
        const bool temTamanho = st.valid & ZIP_STAT_SIZE;
        const qint64 declarado = temTamanho && st.size <= zip_uint64_t(Q_INT64_C(1) << 62) ? qint64(st.size) : -1;
        if (!temTamanho || declarado < 0 || declarado > limite) {
            aoRecusar(origemMembro, "XML-23", QStringLiteral("O membro declara %1 bytes descompactado; o limite é %2")
                                                  .arg(temTamanho ? QString::number(st.size) : QStringLiteral("?"))
                                                  .arg(limite));
            continue;
        }
        if ((st.valid & ZIP_STAT_COMP_SIZE) && declarado >= m_limites.taxaAPartirDe
            && (st.comp_size == 0 || zip_uint64_t(declarado) / st.comp_size > zip_uint64_t(m_limites.maxTaxa))) {
            aoRecusar(origemMembro, "XML-23",
                      QStringLiteral("Taxa de compressão de %1 para 1 (%2 bytes em %3): possível bomba de ZIP; o limite é %4 para 1")
                          .arg(st.comp_size ? zip_uint64_t(declarado) / st.comp_size : 0)
                          .arg(declarado)
                          .arg(st.comp_size)
                          .arg(m_limites.maxTaxa));
            continue;
        }
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            aoRecusar(origemMembro, "XML-24", QStringLiteral("Não foi possível abrir o membro: %1").arg(MotivoZip(zip_get_error(z))));
            continue;
        }
        // Never more than it declared: one byte past it is enough to know it lied.
        QByteArray dados(declarado + 1, Qt::Uninitialized);
        qint64 lidos = 0;
        QString falha;
        while (lidos <= declarado) {
            const zip_int64_t n = zip_fread(f, dados.data() + lidos, zip_uint64_t(declarado + 1 - lidos));
            if (n < 0) {
                falha = QStringLiteral("Erro ao ler o membro: %1").arg(MotivoZip(zip_file_get_error(f)));
                break;
            }
            if (n == 0)
                break;
            lidos += n;
        }
        zip_fclose(f);
        if (falha.isEmpty() && lidos > declarado) {
            aoRecusar(origemMembro, "XML-23", QStringLiteral("O membro tem mais bytes que os %1 que declara: possível bomba de ZIP").arg(declarado));
            continue;
        }
        if (!falha.isEmpty()) {
            aoRecusar(origemMembro, "XML-24", falha);
            continue;
        }
        dados.truncate(lidos);
        if (xml)
            aoLer(origemMembro, dados);
        else
            LeZipEmMemoria(std::move(dados), origemMembro, nivel + 1);
    }
}

} // namespace ConferenciaXml
