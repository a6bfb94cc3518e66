#include "livros/TLivrosFiscais.h"

#include "livros/DocumentosEfd.h"
#include "livros/LivrosConteudo.h"
#include "livros/PaginaLivro.h"
#include "common/TSistemaArquivos.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

void Configura(QPdfWriter &w, const QString &titulo)
{
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Landscape);
    w.setResolution(72);
    w.setPageMargins(QMarginsF(24, 24, 24, 24), QPageLayout::Point);
    w.setTitle(titulo);
    w.setCreator(QStringLiteral("Gerador de Sped Fiscal"));
}

// Counts the pages of a book until the count holds (the closing lines
// state it and may take one more line), then paints it into `caminho`.
QString GravaLivro(const QString &caminho, const EmpresaLivro &empresa, const QString &livro,
                   const std::function<QString(PaginaLivro &, bool contando)> &conteudo)
{
    int total = 1;
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        QBuffer nada;
        nada.open(QIODevice::WriteOnly);
        QPdfWriter medida(&nada);
        Configura(medida, livro);
        PaginaLivro contagem(&medida, nullptr, empresa, livro, total);
        const QString erro = conteudo(contagem, true);
        if (!erro.isEmpty())
            return erro;
        if (contagem.Folhas() == total)
            break;
        total = contagem.Folhas();
    }
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
    {
        QPdfWriter w(&f);
        Configura(w, livro);
        QPainter p(&w);
        PaginaLivro pagina(&w, &p, empresa, livro, total);
        const QString erro = conteudo(pagina, false);
        p.end();
        if (!erro.isEmpty()) {
            f.cancelWriting();
            return erro;
        }
        if (pagina.Folhas() != total) {
            f.cancelWriting();
            return QStringLiteral("O livro %1 mudou de tamanho entre a contagem e a impressão (%2 e %3 folhas)")
                .arg(livro)
                .arg(total)
                .arg(pagina.Folhas());
        }
    }
    if (!f.commit())
        return QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
    return {};
}

} // namespace

TResultadoLivros LivrosFiscais::Gera(const QString &arquivo, const QString &pastaPedida)
{
    TResultadoLivros r;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        r.erro = QStringLiteral("Os livros fiscais precisam de uma aplicação gráfica (QGuiApplication)");
        return r;
    }
    ResumoEfd resumo;
    r.erro = LeResumo(arquivo, resumo);
    if (!r.erro.isEmpty()) {
        r.arquivoRecusado = true;
        return r;
    }
    QDir pasta(pastaPedida);
    if (!pasta.exists() && !QDir().mkpath(pasta.absolutePath())) {
        r.erro = QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(pasta.absolutePath()));
        return r;
    }
    const QString mesAno = resumo.empresa.inicio.isValid() ? resumo.empresa.inicio.toString(QStringLiteral("MMyyyy"))
                                                           : QStringLiteral("000000");
    for (const LivroConteudo &livro : Livros(arquivo, resumo)) {
        const QString caminho = pasta.absoluteFilePath(QStringLiteral("%1 - %2.pdf").arg(livro.nomeArquivo, mesAno));
        r.erro = GravaLivro(caminho, resumo.empresa, livro.nome, livro.conteudo);
        if (!r.erro.isEmpty())
            return r;
        r.arquivos << QDir::toNativeSeparators(caminho);
    }
    return r;
}
