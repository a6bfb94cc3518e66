#include "app/CliLivros.h"

#include "app/Cli.h"
#include "app/CliExecucao.h"
#include "livros/TLivrosFiscais.h"

#include <QDir>
#include <QFileInfo>

bool Cli::PedeLivros(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--livros" || a == "-livros" || a.startsWith("--livros="))
            return true;
    }
    return false;
}

bool Cli::ExtraiLivros(QStringList &argumentos, PedidoLivros &pedido, QString &erro)
{
    QStringList outros;
    bool saida = false;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString a = argumentos.at(i);
        const auto valor = [&](const QString &nome, QString &destino) {
            if (a.startsWith(nome + u'='))
                destino = a.mid(nome.size() + 1);
            else if (i + 1 < argumentos.size() && !argumentos.at(i + 1).startsWith(u'-'))
                destino = argumentos.at(++i);
            else
                destino.clear();
        };
        if (a == u"--livros" || a == u"-livros" || a.startsWith(QStringLiteral("--livros="))) {
            pedido.pedido = true;
            valor(QStringLiteral("--livros"), pedido.arquivo);
        } else if (a == u"--numero-livro" || a.startsWith(QStringLiteral("--numero-livro="))) {
            QString n;
            valor(QStringLiteral("--numero-livro"), n);
            bool ok = false;
            pedido.numero = n.toInt(&ok);
            if (!ok || pedido.numero < 1) {
                erro = QStringLiteral("--numero-livro pede um número inteiro positivo (encontrado: '%1')").arg(n);
                return false;
            }
        } else if (a == u"--saida" || a == u"-saida" || a.startsWith(QStringLiteral("--saida="))) {
            saida = true;
            valor(QStringLiteral("--saida"), pedido.pasta);
        } else {
            outros << a;
        }
    }
    if (!pedido.pedido)
        return true;
    if (pedido.arquivo.isEmpty()) {
        erro = QStringLiteral("Informe o arquivo dos livros: --livros ARQUIVO");
        return false;
    }
    if (saida && pedido.pasta.isEmpty()) {
        erro = QStringLiteral("Pasta vazia em --saida");
        return false;
    }
    if (!outros.isEmpty()) {
        erro = QStringLiteral("--livros ARQUIVO aceita só --saida PASTA e --numero-livro N (encontrado: %1)").arg(outros.join(u' '));
        return false;
    }
    argumentos = argumentos.mid(0, 1);
    return true;
}

int Cli::Livros(const PedidoLivros &pedido)
{
    const QFileInfo arquivo(pedido.arquivo);
    const QString pasta = pedido.pasta.isEmpty() ? arquivo.absolutePath() : QDir(pedido.pasta).absolutePath();
    const QFileInfo infoPasta(pasta);
    if (infoPasta.exists() && !infoPasta.isDir()) {
        Erro(QStringLiteral("A pasta de saída %1 não é uma pasta").arg(QDir::toNativeSeparators(pasta)));
        return SemArquivo;
    }
    // The books are in place all together or not at all.
    const TResultadoLivros r = LivrosFiscais::Gera(arquivo.absoluteFilePath(), pasta, pedido.numero);
    if (!r.Ok()) {
        Erro(r.erro);
        Imprime(QStringLiteral("Nenhum livro gravado."));
        return SemArquivo;
    }
    for (const QString &a : r.arquivos)
        Imprime(QStringLiteral("Livro gravado: %1").arg(a));
    return Ok;
}
