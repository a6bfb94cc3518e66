#include "livros/PdfLivro.h"

#include "livros/LivrosConteudo.h"
#include "livros/PaginaLivro.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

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

} // namespace

QString PdfLivro::Imprime(QIODevice &destino, const EmpresaLivro &empresa, const LivroConteudo &livro)
{
    // The terms take whole sheets and a volume closes at a fixed number of
    // sheets, so the layout does not depend on the count: one counting pass
    // gives every volume's sheets, and the painting follows it.
    QBuffer nada;
    nada.open(QIODevice::WriteOnly);
    QPdfWriter medida(&nada);
    Configura(medida, livro.nome);
    PaginaLivro contagem(&medida, nullptr, empresa, livro.nome, livro.subtitulo, {}, livro.termo);
    QString erro = livro.conteudo(contagem);
    if (!erro.isEmpty())
        return erro;
    contagem.Fim();
    const QList<int> volumes = contagem.Volumes();

    QPdfWriter w(&destino);
    Configura(w, livro.nome);
    QPainter p;
    if (!p.begin(&w))
        return QStringLiteral("Não foi possível iniciar o PDF do livro %1").arg(livro.nome);
    PaginaLivro pagina(&w, &p, empresa, livro.nome, livro.subtitulo, volumes, livro.termo);
    erro = livro.conteudo(pagina);
    if (erro.isEmpty())
        pagina.Fim();
    const bool concluido = p.end();
    if (!erro.isEmpty())
        return erro;
    if (!concluido)
        return QStringLiteral("Não foi possível concluir o PDF do livro %1").arg(livro.nome);
    if (pagina.Volumes() != volumes)
        return QStringLiteral("O livro %1 mudou de tamanho entre a contagem e a impressão (%2 e %3 folhas)")
            .arg(livro.nome)
            .arg(contagem.Folhas())
            .arg(pagina.Folhas());
    return QString();
}
