#include "writer/TArquivoSped.h"

#include "common/ErroSped.h"
#include "common/TSistemaArquivos.h"
#include "common/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

namespace {

constexpr qsizetype kTamanhoBuffer = 1 << 16;

// A temporary name: the final name, a point and kTamanhoSufixo of kLetras.
const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTamanhoSufixo = 6;

} // namespace

QByteArray TArquivoSped::ParaWindows1252(const QString &texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
            ++i; // one character outside the code page
            r.append('?');
            continue;
        }
        r.append(Windows1252::Byte(c));
    }
    return r;
}

TArquivoSped::TArquivoSped(QString pastaSaida, TSistemaArquivos *sistema)
    : m_sistema(sistema ? *sistema : TSistemaArquivos::Atual()), m_pasta(std::move(pastaSaida))
{
}

TArquivoSped::~TArquivoSped()
{
    Descarta();
}

QString TArquivoSped::Arquivo() const
{
    return QDir(m_pasta).absoluteFilePath(QStringLiteral("SPED.TXT"));
}

QString TArquivoSped::ArquivoAnterior() const
{
    return QDir(m_pasta).absoluteFilePath(QStringLiteral("SPED_.TXT"));
}

namespace {

QString Nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

} // namespace

QString TArquivoSped::NomeLivre(const QString &base) const
{
    for (;;) {
        QString nome = base + u'.';
        for (int i = 0; i < kTamanhoSufixo; ++i)
            nome += QLatin1Char(kLetras[QRandomGenerator::global()->bounded(int(sizeof kLetras) - 1)]);
        if (!m_sistema.Existe(nome))
            return nome;
    }
}

bool TArquivoSped::NomeTemporario(const QString &nome)
{
    static const QRegularExpression padrao(
        QStringLiteral("^SPED\\.TXT\\.[%1]{%2}$").arg(QLatin1String(kLetras)).arg(kTamanhoSufixo));
    return padrao.match(nome).hasMatch();
}

QStringList TArquivoSped::RemoveTemporarios(const QString &pasta, QStringList *falhas)
{
    QStringList removidos;
    const QDir dir(pasta);
    for (const QString &nome : dir.entryList({QStringLiteral("SPED.TXT.*")}, QDir::Files | QDir::NoSymLinks)) {
        if (!NomeTemporario(nome))
            continue;
        const QString caminho = dir.absoluteFilePath(nome);
        if (QFile::remove(caminho))
            removidos.append(caminho);
        else if (falhas)
            falhas->append(caminho);
    }
    return removidos;
}

void TArquivoSped::Abre()
{
    Descarta();
    int erro = 0;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const QString nome = NomeLivre(Arquivo());
        erro = m_sistema.Cria(nome, m_descritor);
        if (erro == 0) {
            m_temporario = nome;
            break;
        }
        if (erro != EEXIST)
            break;
    }
    if (erro != 0)
        throw ESpedErro(QStringLiteral("Não foi possível criar o arquivo em %1: %2")
                            .arg(Nativo(QDir(m_pasta).absolutePath()), TSistemaArquivos::Motivo(erro)));
    m_buffer.clear();
    m_buffer.reserve(kTamanhoBuffer + 4096);
    m_linhas = 0;
    m_primeiraLinha.clear();
    m_guardado.clear();
}

void TArquivoSped::Descarta()
{
    if (m_descritor >= 0) {
        m_sistema.Fecha(m_descritor);
        m_descritor = -1;
    }
    if (!m_temporario.isEmpty()) {
        m_sistema.Remove(m_temporario);
        m_temporario.clear();
    }
}

void TArquivoSped::Falha(const QString &mensagem)
{
    Descarta();
    throw ESpedErro(mensagem);
}

void TArquivoSped::Descarrega()
{
    if (m_buffer.isEmpty())
        return;
    if (const int erro = m_sistema.Grava(m_descritor, m_buffer.constData(), m_buffer.size()))
        Falha(QStringLiteral("Erro ao gravar %1: %2").arg(Nativo(Arquivo()), TSistemaArquivos::Motivo(erro)));
    m_buffer.clear();
}

void TArquivoSped::GravaLinha(const QString &linha)
{
    if (m_linhas == 0)
        m_primeiraLinha = ParaWindows1252(linha);
    m_buffer += ParaWindows1252(linha);
    m_buffer += "\r\n";
    ++m_linhas;
    if (m_buffer.size() >= kTamanhoBuffer)
        Descarrega();
}

QString TArquivoSped::NomeGuardado(const QByteArray &documento, const QDate &inicio, int n)
{
    const QString quem = documento.isEmpty() ? QStringLiteral("SEM_CNPJ")
                                             : TSistemaArquivos::NomeSeguro(QString::fromLatin1(documento));
    const QString mes = inicio.isValid() ? inicio.toString(QStringLiteral("yyyyMM")) : QStringLiteral("000000");
    return QStringLiteral("SPED_%1_%2%3.TXT").arg(quem, mes, n > 1 ? QStringLiteral("-%1").arg(n) : QString());
}

std::optional<AberturaEfd::Identificacao> TArquivoSped::AnteriorParaGuardar() const
{
    if (!m_sistema.Existe(ArquivoAnterior()))
        return std::nullopt;
    const std::optional<AberturaEfd::Identificacao> anterior = AberturaEfd::IdentificaArquivo(ArquivoAnterior());
    if (!anterior)
        return std::nullopt;
    const std::optional<AberturaEfd::Identificacao> novo = AberturaEfd::Identifica(m_primeiraLinha);
    if (novo && novo->MesmaEscrituracao(*anterior))
        return std::nullopt;
    const std::optional<AberturaEfd::Identificacao> atual =
        m_sistema.Existe(Arquivo()) ? AberturaEfd::IdentificaArquivo(Arquivo()) : std::nullopt;
    if (atual && atual->MesmaEscrituracao(*anterior))
        return std::nullopt;
    return anterior;
}

void TArquivoSped::Conclui()
{
    const QString atual = Arquivo();
    const QString anterior = ArquivoAnterior();
    const QString pasta = QDir(m_pasta).absolutePath();
    auto erroGravacao = [&](const QString &caminho, int erro) {
        return QStringLiteral("Erro ao gravar %1: %2").arg(Nativo(caminho), TSistemaArquivos::Motivo(erro));
    };

    // The new file and its folder entry are on the device before any name changes.
    Descarrega();
    if (const int erro = m_sistema.Sincroniza(m_descritor))
        Falha(erroGravacao(atual, erro));
    const int erroFecha = m_sistema.Fecha(m_descritor);
    m_descritor = -1;
    if (erroFecha)
        Falha(erroGravacao(atual, erroFecha));
    if (const int erro = m_sistema.SincronizaPasta(pasta))
        Falha(erroGravacao(pasta, erro));

    // Each rename done so far, undone in reverse order when a later step fails.
    struct Troca
    {
        QString de;
        QString para;
    };
    QList<Troca> feitas;
    // After a failed restore the undoing stops: an earlier restore would
    // rename onto the name that still holds a file and replace it.
    auto falhaDesfazendo = [&](QString mensagem) {
        for (qsizetype i = feitas.size() - 1; i >= 0; --i) {
            const Troca &t = feitas.at(i);
            const int erro = m_sistema.Renomeia(t.para, t.de);
            if (!erro)
                continue;
            mensagem += QStringLiteral("\r\nNão foi possível restaurar %1 (%2); o conteúdo está em %3")
                            .arg(Nativo(t.de), TSistemaArquivos::Motivo(erro), Nativo(t.para));
            for (qsizetype j = i - 1; j >= 0; --j)
                mensagem += QStringLiteral("\r\nO conteúdo de %1 está em %2")
                                .arg(Nativo(feitas.at(j).de), Nativo(feitas.at(j).para));
            for (qsizetype j = i; j >= 0; --j)
                if (feitas.at(j).para == m_temporario || feitas.at(j).de == m_temporario)
                    m_temporario.clear(); // do not remove the only copy
            break;
        }
        Falha(mensagem);
    };
    auto renomeia = [&](const QString &de, const QString &para) {
        if (const int erro = m_sistema.Renomeia(de, para))
            falhaDesfazendo(QStringLiteral("Não foi possível renomear %1 para %2: %3")
                                .arg(Nativo(de), Nativo(para), TSistemaArquivos::Motivo(erro)));
        feitas.append({de, para});
    };

    // The older SPED_.TXT keeps a temporary name until the new names are in
    // place, or, of another company or period, a name of its own for good.
    QString guardado;
    QString proprio;
    if (const std::optional<AberturaEfd::Identificacao> id = AnteriorParaGuardar()) {
        const QDate mes = id->inicio.isValid() ? id->inicio : id->fim;
        for (int n = 1; proprio.isEmpty(); ++n) {
            const QString nome = QDir(m_pasta).absoluteFilePath(NomeGuardado(id->Documento(), mes, n));
            const int erro = m_sistema.RenomeiaSemSubstituir(anterior, nome);
            if (erro == EEXIST && n < 10000)
                continue;
            if (erro)
                falhaDesfazendo(QStringLiteral("Não foi possível renomear %1 para %2: %3")
                                    .arg(Nativo(anterior), Nativo(nome), TSistemaArquivos::Motivo(erro)));
            feitas.append({anterior, nome});
            proprio = nome;
        }
    } else if (m_sistema.Existe(anterior)) {
        guardado = NomeLivre(anterior);
        renomeia(anterior, guardado);
    }
    if (m_sistema.Existe(atual))
        renomeia(atual, anterior);
    renomeia(m_temporario, atual);
    if (const int erro = m_sistema.SincronizaPasta(pasta))
        falhaDesfazendo(erroGravacao(pasta, erro));
    if (!guardado.isEmpty()) {
        if (const int erro = m_sistema.Remove(guardado))
            falhaDesfazendo(QStringLiteral("Não foi possível apagar %1: %2")
                                .arg(Nativo(guardado), TSistemaArquivos::Motivo(erro)));
    }
    m_temporario.clear();
    m_guardado = proprio;
}
