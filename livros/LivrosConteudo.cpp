#include "livros/LivrosConteudo.h"

#include "livros/CorpoLivros.h"

using namespace FormatoLivro;

namespace {

QString Modelo(const QString &modelo, bool ipi)
{
    return QStringLiteral("Modelo %1 (Convênio SINIEF s/nº, de 15 de dezembro de 1970%2), escriturado por processamento "
                          "de dados")
        .arg(modelo, ipi ? QStringLiteral("; Regulamento do IPI") : QString());
}

QString Inventarios(const ResumoEfd &r)
{
    QStringList datas;
    for (const InventarioLivro &inv : r.inventarios)
        datas << Data(inv.data);
    datas.removeDuplicates();
    return QStringLiteral("relativo ao inventário de %1").arg(datas.join(QStringLiteral(" e de ")));
}

} // namespace

QList<LivroConteudo> Livros(const ResumoEfd &r)
{
    const QString periodo = QStringLiteral("referente ao período de %1").arg(Periodo(r.empresa));
    const bool ipi = r.empresa.industrial;
    const auto livro = [&r](const QString &nome, const QString &nomeArquivo, const QString &subtitulo,
                            const QString &referencia, auto corpo) {
        return LivroConteudo{nome, nomeArquivo, [corpo, &r](PaginaLivro &p) { return corpo(p, r); }, subtitulo,
                             CorpoLivros::Termos(nome, r, referencia)};
    };
    QList<LivroConteudo> livros;
    livros << livro(QStringLiteral("Registro de Saídas"), QStringLiteral("Registro de Saidas"),
                    Modelo(ipi ? QStringLiteral("2") : QStringLiteral("2-A"), ipi), periodo,
                    [](PaginaLivro &p, const ResumoEfd &res) { return CorpoLivros::Documentos(p, true, res); });
    livros << livro(QStringLiteral("Registro de Entradas"), QStringLiteral("Registro de Entradas"),
                    Modelo(ipi ? QStringLiteral("1") : QStringLiteral("1-A"), ipi), periodo,
                    [](PaginaLivro &p, const ResumoEfd &res) { return CorpoLivros::Documentos(p, false, res); });
    livros << livro(QStringLiteral("Registro de Apuração do ICMS"), QStringLiteral("Registro de Apuracao do ICMS"),
                    Modelo(QStringLiteral("9"), false), periodo, &CorpoLivros::ApuracaoIcms);
    if (ipi)
        livros << livro(QStringLiteral("Registro de Apuração do IPI"), QStringLiteral("Registro de Apuracao do IPI"),
                        Modelo(QStringLiteral("8"), true), periodo, &CorpoLivros::ApuracaoIpi);
    if (!r.inventarios.isEmpty())
        livros << livro(QStringLiteral("Registro de Inventário"), QStringLiteral("Registro de Inventario"),
                        Modelo(QStringLiteral("7"), false), Inventarios(r), &CorpoLivros::Inventario);
    return livros;
}
