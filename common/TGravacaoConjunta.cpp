#include "common/TGravacaoConjunta.h"

#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>

// A temporary file open for writing, as a device a QPdfWriter (or any other
// writer) can take. What is written is buffered and goes to the file through
// the file-system layer; the first failure is kept and every later write is
// refused, so nothing that follows a lost block can reach the file.
class TArquivoTemporario final : public QIODevice
{
public:
    TArquivoTemporario(TSistemaArquivos &sistema, int descritor) : m_sistema(sistema), m_descritor(descritor)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~TArquivoTemporario() override { Libera(); }

    bool Aberto() const { return m_descritor >= 0; }

    // Writes what is buffered, syncs the file and closes it.
    int Termina()
    {
        Descarrega();
        if (!m_erro)
            m_erro = m_sistema.Sincroniza(m_descritor);
        const int erroFecha = Libera();
        if (!m_erro)
            m_erro = erroFecha;
        return m_erro;
    }

    // Closes the descriptor without writing what is buffered.
    int Libera()
    {
        if (m_descritor < 0)
            return 0;
        const int erro = m_sistema.Fecha(m_descritor);
        m_descritor = -1;
        m_buffer.clear();
        if (isOpen())
            QIODevice::close();
        return erro;
    }

    // The file is written front to back: going back is refused (and counts as a failure).
    bool seek(qint64 posicao) override
    {
        if (posicao == pos())
            return QIODevice::seek(posicao);
        if (!m_erro)
            m_erro = ESPIPE;
        return false;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *dados, qint64 tamanho) override
    {
        if (m_erro || m_descritor < 0)
            return -1;
        m_buffer.append(dados, tamanho);
        if (m_buffer.size() >= kTamanhoBuffer)
            Descarrega();
        return m_erro ? -1 : tamanho;
    }

private:
    static constexpr qsizetype kTamanhoBuffer = 1 << 16;

    void Descarrega()
    {
        if (m_erro || m_buffer.isEmpty() || m_descritor < 0)
            return;
        m_erro = m_sistema.Grava(m_descritor, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
    }

    TSistemaArquivos &m_sistema;
    int m_descritor;
    int m_erro = 0;
    QByteArray m_buffer;
};

struct TGravacaoConjunta::Arquivo
{
    QString nome;       // in the folder, once in place
    QString temporario; // empty once in place or removed
    std::unique_ptr<TArquivoTemporario> dispositivo;
    bool terminado = false;
    QString falha; // why it could not be terminated
};

namespace {

QString Nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

} // namespace

TGravacaoConjunta::TGravacaoConjunta(QString pasta, TSistemaArquivos *sistema)
    : m_sistema(sistema ? *sistema : TSistemaArquivos::Atual()), m_pasta(QDir(pasta).absolutePath())
{
}

TGravacaoConjunta::~TGravacaoConjunta()
{
    Descarta();
}

QString TGravacaoConjunta::Destino(const Arquivo &a) const
{
    return QDir(m_pasta).absoluteFilePath(a.nome);
}

QStringList TGravacaoConjunta::Arquivos() const
{
    QStringList r;
    for (const auto &a : m_arquivos)
        r << Nativo(Destino(*a));
    return r;
}

QString TGravacaoConjunta::ErroGravacao(const QString &caminho, int erro) const
{
    return QStringLiteral("Erro ao gravar %1: %2").arg(Nativo(caminho), TSistemaArquivos::Motivo(erro));
}

QString TGravacaoConjunta::NomeLivre(const QString &base) const
{
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString nome = base + u'.';
        for (int i = 0; i < 6; ++i)
            nome += QLatin1Char(kLetras[QRandomGenerator::global()->bounded(int(sizeof kLetras) - 1)]);
        if (!m_sistema.Existe(nome))
            return nome;
    }
}

QIODevice *TGravacaoConjunta::Cria(const QString &nome, QString &erro)
{
    auto a = std::make_shared<Arquivo>();
    a->nome = nome;
    const QString destino = Destino(*a);
    int descritor = -1;
    int e = 0;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const QString temporario = NomeLivre(destino);
        e = m_sistema.Cria(temporario, descritor);
        if (e == 0) {
            a->temporario = temporario;
            break;
        }
        if (e != EEXIST)
            break;
    }
    if (e != 0) {
        erro = QStringLiteral("Não foi possível criar %1: %2").arg(Nativo(destino), TSistemaArquivos::Motivo(e));
        return nullptr;
    }
    a->dispositivo = std::make_unique<TArquivoTemporario>(m_sistema, descritor);
    m_arquivos.append(a);
    erro.clear();
    return a->dispositivo.get();
}

QString TGravacaoConjunta::Termina(QIODevice *arquivo)
{
    for (const auto &a : std::as_const(m_arquivos)) {
        if (a->dispositivo.get() != arquivo)
            continue;
        if (a->terminado || !a->falha.isEmpty())
            return a->falha;
        if (!a->dispositivo->Aberto())
            a->falha = ErroGravacao(Destino(*a), EBADF);
        else if (const int e = a->dispositivo->Termina())
            a->falha = ErroGravacao(Destino(*a), e);
        a->terminado = a->falha.isEmpty();
        return a->falha;
    }
    return QStringLiteral("Arquivo desconhecido nesta gravação");
}

void TGravacaoConjunta::Descarta()
{
    for (const auto &a : std::as_const(m_arquivos)) {
        if (a->dispositivo)
            a->dispositivo->Libera();
        if (!a->temporario.isEmpty()) {
            m_sistema.Remove(a->temporario);
            a->temporario.clear();
        }
    }
}

QString TGravacaoConjunta::Conclui()
{
    for (const auto &a : std::as_const(m_arquivos))
        if (const QString erro = Termina(a->dispositivo.get()); !erro.isEmpty()) {
            Descarta();
            return erro;
        }
    // The new files' entries are on the device before any name changes.
    if (const int e = m_sistema.SincronizaPasta(m_pasta)) {
        Descarta();
        return ErroGravacao(m_pasta, e);
    }

    // Each rename done so far, undone in reverse order when a later step fails.
    struct Troca
    {
        QString de;
        QString para;
        bool anterior; // the file that had the name, set aside
    };
    QList<Troca> feitas;
    // After a failed restore the undoing stops: an earlier restore would
    // rename onto a name that still holds a file and replace it.
    auto desfaz = [&](QString mensagem) {
        for (qsizetype i = feitas.size() - 1; i >= 0; --i) {
            const Troca &t = feitas.at(i);
            const int e = m_sistema.Renomeia(t.para, t.de);
            if (!e)
                continue;
            mensagem += QStringLiteral("\nNão foi possível desfazer a troca de nomes (%1):").arg(TSistemaArquivos::Motivo(e));
            for (qsizetype j = i; j >= 0; --j) {
                const Troca &f = feitas.at(j);
                if (f.anterior)
                    mensagem += QStringLiteral("\no arquivo anterior %1 está em %2").arg(Nativo(f.de), Nativo(f.para));
                else
                    mensagem += QStringLiteral("\n%1 já tem o arquivo novo").arg(Nativo(f.para));
                for (const auto &a : std::as_const(m_arquivos))
                    if (a->temporario == f.de)
                        a->temporario.clear(); // in place: nothing to remove under that name
            }
            break;
        }
        Descarta();
        return mensagem;
    };

    QStringList guardados;
    for (const auto &a : std::as_const(m_arquivos)) {
        const QString destino = Destino(*a);
        if (m_sistema.Existe(destino)) {
            const QString guardado = NomeLivre(destino);
            if (const int e = m_sistema.Renomeia(destino, guardado))
                return desfaz(ErroGravacao(destino, e));
            feitas.append({destino, guardado, true});
            guardados << guardado;
        }
        if (const int e = m_sistema.Renomeia(a->temporario, destino))
            return desfaz(ErroGravacao(destino, e));
        feitas.append({a->temporario, destino, false});
    }
    if (const int e = m_sistema.SincronizaPasta(m_pasta))
        return desfaz(ErroGravacao(m_pasta, e));
    for (const auto &a : std::as_const(m_arquivos))
        a->temporario.clear();
    // Every new file is in place: a set-aside file that cannot be removed
    // stays under its temporary name, the new files are not undone for it.
    for (const QString &g : std::as_const(guardados))
        m_sistema.Remove(g);
    return QString();
}
