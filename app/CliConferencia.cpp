#include "app/CliConferencia.h"
#include "common/TStr.h"

#include "app/Cli.h"
#include "app/CliExecucao.h"
#include "conferencia/TConferenciaXml.h"

#include <QDir>

#include <iostream>

namespace {

void ImprimeAchados(const TResultadoConferencia &r)
{
    for (const TAchadoXml &a : r.achados)
        Cli::Imprime(a.Texto());
    for (const QString &linha : r.resumo.Texto())
        Cli::Imprime(linha);
}

} // namespace

bool Cli::ExtraiConferencia(QStringList &argumentos, PedidoConferencia &pedido, QString &erro)
{
    bool avulsa = false, comGeracao = false, outros = false;
    for (qsizetype i = 1; i < argumentos.size();) {
        const QString a = argumentos.at(i);
        const auto valor = [&]() {
            if (i < argumentos.size() && !argumentos.at(i).startsWith(u'-'))
                return argumentos.takeAt(i);
            return QString();
        };
        if (a == u"--conferir-xml" || a == u"-conferir-xml") {
            avulsa = true;
            argumentos.removeAt(i);
            pedido.pasta = valor();
            pedido.arquivo = valor();
            if (pedido.pasta.isEmpty() || pedido.arquivo.isEmpty()) {
                erro = QStringLiteral("Informe a pasta dos XMLs e o arquivo: --conferir-xml PASTA ARQUIVO");
                return false;
            }
            continue;
        }
        if (a == u"--xml" || a == u"-xml") {
            comGeracao = true;
            argumentos.removeAt(i);
            pedido.pasta = valor();
            if (pedido.pasta.isEmpty()) {
                erro = QStringLiteral("Informe a pasta dos XMLs: --xml PASTA");
                return false;
            }
            continue;
        }
        outros = true;
        ++i;
    }
    if (avulsa && (comGeracao || outros)) {
        erro = QStringLiteral("--conferir-xml PASTA ARQUIVO confere um arquivo sem gerar e não aceita outras opções; "
                              "para conferir o arquivo gerado use --xml PASTA junto com --empresa");
        return false;
    }
    if (comGeracao && !outros) {
        erro = QStringLiteral("--xml PASTA confere o arquivo de uma geração (junto com --empresa); para um arquivo já "
                              "gravado use --conferir-xml PASTA ARQUIVO");
        return false;
    }
    if (avulsa || comGeracao) {
        pedido.pasta = QDir(pedido.pasta).absolutePath();
        if (avulsa)
            pedido.arquivo = QDir(pedido.arquivo).absolutePath();
    }
    return true;
}

int Cli::ConfereXml(const QString &pasta, const QString &arquivo)
{
    const TResultadoConferencia r = TConferenciaXml::Confere(arquivo, pasta);
    if (!r.lido) {
        Erro(r.falha);
        return SemArquivo;
    }
    ImprimeAchados(r);
    Imprime(r.Resumo());
    std::cout << std::flush;
    return r.Confere() ? Ok : ComErros;
}

int Cli::ConfereGerado(const QString &arquivo, const QString &pasta, QString &desfecho)
{
    const TResultadoConferencia r = TConferenciaXml::Confere(arquivo, pasta);
    if (!r.lido) {
        Imprime(r.falha);
        desfecho = QStringLiteral("A conferência com os XMLs não pôde ser feita");
        return ComErros;
    }
    ImprimeAchados(r);
    desfecho = TStr::Quantidade(r.qtdErros, "erro", "erros") + QStringLiteral(" e ")
               + TStr::Quantidade(r.qtdAdvertencias, "advertência", "advertências")
               + QStringLiteral(" na conferência com os XMLs");
    std::cout << std::flush;
    return r.Confere() ? Ok : ComErros;
}
