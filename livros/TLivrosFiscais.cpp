#include "livros/TLivrosFiscais.h"

#include "livros/DocumentosEfd.h"
#include "livros/LivrosConteudo.h"
#include "livros/PdfLivro.h"
#include "common/TGravacaoConjunta.h"
#include "common/TSistemaArquivos.h"
#include "common/TStr.h"

#include <QDir>
#include <QGuiApplication>

TResultadoLivros LivrosFiscais::Gera(const QString &arquivo, const QString &pastaPedida, int numeroLivro)
{
    TResultadoLivros r;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        r.erro = QStringLiteral("Os livros fiscais precisam de uma aplicação gráfica (QGuiApplication)");
        return r;
    }
    ResumoEfd resumo;
    resumo.numeroLivro = numeroLivro;
    r.erro = LeResumo(arquivo, resumo);
    if (!r.erro.isEmpty()) {
        r.arquivoRecusado = true;
        return r;
    }
    QDir pasta(pastaPedida);
    if (!pasta.exists()) {
        bool criacao = false;
        const QString motivo = TSistemaArquivos::MotivoPasta(pasta.absolutePath(), &criacao);
        if (criacao) {
            r.erro = QStringLiteral("Não foi possível criar a pasta %1: %2")
                         .arg(QDir::toNativeSeparators(pasta.absolutePath()), motivo);
            return r;
        }
    }
    // Every book goes to a temporary file first; only when all of them are
    // written do they take their names, so a failure leaves the folder's
    // books (an earlier run's included) as they were.
    TGravacaoConjunta gravacao(pasta.absolutePath());
    for (const LivroConteudo &livro : Livros(resumo)) {
        QIODevice *destino = gravacao.Cria(
            NomeArquivo(resumo.empresa.nome, resumo.empresa.cnpj, resumo.empresa.inicio, livro.nomeArquivo), r.erro);
        if (!destino)
            return r;
        r.erro = PdfLivro::Imprime(*destino, resumo.empresa, livro);
        // A write that failed says more than what the painting made of it.
        if (const QString erro = gravacao.Termina(destino); !erro.isEmpty())
            r.erro = erro;
        if (!r.erro.isEmpty())
            return r;
    }
    r.erro = gravacao.Conclui();
    if (r.Ok())
        r.arquivos = gravacao.Arquivos();
    return r;
}

QString LivrosFiscais::NomeArquivo(const QString &nome, const QString &documento, const QDate &inicio,
                                   const QString &livro)
{
    QStringList partes;
    // Blanks run together; what is left of the name after 40 characters is cut.
    const QString empresa = TStr::LimpaTexto(nome.simplified(), 40).trimmed();
    if (!empresa.isEmpty())
        partes << TSistemaArquivos::NomeSeguro(empresa);
    if (!documento.trimmed().isEmpty())
        partes << TSistemaArquivos::NomeSeguro(documento.trimmed());
    partes << (inicio.isValid() ? inicio.toString(QStringLiteral("yyyy-MM")) : QStringLiteral("0000-00"));
    partes << livro;
    return partes.join(QStringLiteral(" - ")) + QStringLiteral(".pdf");
}
