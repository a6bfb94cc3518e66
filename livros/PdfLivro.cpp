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
    int total = 1;
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        QBuffer nada;
        nada.open(QIODevice::WriteOnly);
        QPdfWriter medida(&nada);
        Configura(medida, livro.nome);
        PaginaLivro contagem(&medida, nullptr, empresa, livro.nome, total);
        const QString erro = livro.conteudo(contagem, true);
        if (!erro.isEmpty())
            return erro;
        if (contagem.Folhas() == total)
            break;
        total = contagem.Folhas();
    }
    QPdfWriter w(&destino);
    Configura(w, livro.nome);
    QPainter p;
    if (!p.begin(&w))
        return QStringLiteral("Não foi possível iniciar o PDF do livro %1").arg(livro.nome);
    PaginaLivro pagina(&w, &p, empresa, livro.nome, total);
    const QString erro = livro.conteudo(pagina, false);
    const bool concluido = p.end();
    if (!erro.isEmpty())
        return erro;
    if (!concluido)
        return QStringLiteral("Não foi possível concluir o PDF do livro %1").arg(livro.nome);
    if (pagina.Folhas() != total)
        return QStringLiteral("O livro %1 mudou de tamanho entre a contagem e a impressão (%2 e %3 folhas)")
            .arg(livro.nome)
            .arg(total)
            .arg(pagina.Folhas());
    return QString();
}
