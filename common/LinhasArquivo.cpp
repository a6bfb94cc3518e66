#include "common/LinhasArquivo.h"

#include "common/TSistemaArquivos.h"

#include <QFile>

QString LinhasArquivo::Percorre(const QString &caminho,
                                const std::function<bool(QByteArrayView linha, bool comQuebra)> &linha)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, TSistemaArquivos::Motivo(f));
    constexpr qint64 kBloco = 1 << 20;
    QByteArray resto;
    qint64 linhas = 0;
    bool segue = true;
    while (segue) {
        QByteArray dados = f.read(kBloco);
        if (dados.isEmpty()) {
            if (f.error() != QFileDevice::NoError)
                return QStringLiteral("Erro ao ler o arquivo %1: %2").arg(caminho, TSistemaArquivos::Motivo(f));
            break;
        }
        if (!resto.isEmpty())
            dados.prepend(resto);
        qsizetype inicio = 0;
        while (segue) {
            const qsizetype fim = dados.indexOf('\n', inicio);
            if (fim < 0)
                break;
            segue = linha(QByteArrayView(dados).sliced(inicio, fim - inicio), true);
            ++linhas;
            inicio = fim + 1;
        }
        resto = dados.mid(inicio);
        if (linhas == 0 && resto.size() > kBloco)
            break;
    }
    if (segue && !resto.isEmpty())
        linha(QByteArrayView(resto).first(qMin<qsizetype>(resto.size(), kBloco)), false);
    return {};
}
