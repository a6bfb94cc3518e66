#pragma once

#include "livros/DocumentosEfd.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// Amounts and identifiers as the books show them.
namespace FormatoLivro {
QString Reais(qint64 centavos);           // 123456 -> "1.234,56"
QString Aliquota(int centesimos);         // 1800 -> "18,00"
QString Decimal(QByteArrayView valor);    // "1234,5" -> "1.234,5" (the file's decimals)
QString Fixo(qint64 valor, int casas);    // (14602, 3) -> "14,602"; (5, 0) -> "5"
QString Casas(QByteArrayView valor, int casas); // "0,156" with 4 -> "0,1560" (rounded half away from zero)
QString Documento(const QString &digitos); // CNPJ "11.222.333/0001-81", CPF "529.982.247-25"
QString Data(const QDate &d);             // "31/01/2026"
QString Periodo(const EmpresaLivro &e);   // "01/01/2026 a 31/01/2026"
} // namespace FormatoLivro

// A column of a table: its title, its width and whether it holds a number
// (right-aligned). A column with `amostra` is as wide as that text in the
// table's font; the others share what is left by `largura`. `grupo` is the
// title over consecutive columns ("ICMS - valores fiscais").
struct ColunaLivro
{
    ColunaLivro(QString t = {}, double l = 1, bool n = false, QString a = {}, QString g = {})
        : titulo(std::move(t)), largura(l), numero(n), amostra(std::move(a)), grupo(std::move(g))
    {
    }
    QString titulo;
    double largura = 1;
    bool numero = false;
    QString amostra;
    QString grupo;
};

// Lays out the sheets of one book, landscape A4: every sheet starts with the
// company's header, the book's name and "Folha N de M", then the current
// table's column titles. Cells wrap within their column (never cut), each
// row as tall as its tallest cell. The book is bound in volumes of at most
// 500 sheets: each volume opens and closes with a sheet of its terms, and
// the sheet numbers go on from one volume to the next.
//
// Without a painter it only counts the sheets, by the same rules, so the
// count (per volume) goes before the painting.
class PaginaLivro
{
public:
    static constexpr int kFolhasPorVolume = 500;

    // Draws the opening or closing term of a volume on the sheet it is given.
    using Termo = std::function<void(PaginaLivro &, bool abertura, int volume, int primeiraFolha, int ultimaFolha)>;

    // `volumes`: the sheets of each volume as the count found them (empty when counting).
    PaginaLivro(QPagedPaintDevice *dispositivo, QPainter *pintor, const EmpresaLivro &empresa, const QString &livro,
                const QString &subtitulo, const QList<int> &volumes, Termo termo);

    // The table of the lines that follow (its titles on every new sheet); an empty list ends it.
    void Colunas(const QList<ColunaLivro> &colunas, double pontos = 7);
    // `juntas`: the first cell spans that many columns, the next ones follow.
    void Linha(const QStringList &celulas, bool negrito = false, int juntas = 1);
    // A paragraph over the whole width, broken into lines as needed.
    void Texto(const QString &texto, bool negrito = false, double pontos = 7);
    // A section title; starts a sheet when less than `linhasJuntas` lines fit below it.
    void Titulo(const QString &texto, int linhasJuntas = 3);
    void Espaco(double pontos = 6);
    // Signature lines side by side: each a line to sign on, and below it its lines of text.
    void Assinaturas(const QList<QStringList> &quem);
    // Closes the last volume with its term.
    void Fim();

    int Folhas() const { return m_folha; }
    // The sheets of each volume, the terms' included.
    QList<int> Volumes() const;
    int TotalFolhas() const;

private:
    struct Medida; // glyph advances of one font, cached
    void NovaFolha();
    void FolhaTermo(bool abertura);
    void Cabecalho();
    void TitulosColunas();
    void Garante(double altura);
    double Largura(const QString &texto, const QFont &fonte) const;
    QStringList Quebra(const QString &texto, const QFont &fonte, double largura) const;
    void Escreve(const QString &texto, const QFont &fonte, double x, double y, double largura, Qt::Alignment a);
    const Medida &MedidaDe(const QFont &fonte) const;

    QPagedPaintDevice *m_dispositivo;
    QPainter *m_pintor;
    EmpresaLivro m_empresa;
    QString m_livro, m_subtitulo;
    QList<int> m_volumesContados;
    Termo m_termo;
    int m_folha = 0;
    int m_volume = 1, m_conteudoVolume = 0; // content sheets of the current volume
    QList<int> m_volumes;                   // sheets of each volume closed so far
    int m_inicioVolume = 1;
    bool m_emTermo = false;
    double m_y = 0, m_largura = 0, m_altura = 0;
    QFont m_fonte, m_negrito, m_titulo;
    QFont m_fonteTabela, m_negritoTabela;
    QList<ColunaLivro> m_colunas;
    QList<double> m_x, m_w; // the columns' left edge and usable width
    mutable QHash<QString, std::shared_ptr<Medida>> m_medidas;
    mutable QHash<quint64, std::shared_ptr<Medida>> m_rapidas; // by size and weight (one family)
    const Medida *m_fontePintor = nullptr; // the painter's font, set only when it changes
};
