#pragma once

#include "livros/DocumentosEfd.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// Amounts and identifiers as the books show them.
namespace FormatoLivro {
QString Reais(qint64 centavos);           // 123456 -> "1.234,56"
QString Aliquota(int centesimos);         // 1800 -> "18,00"
QString Decimal(QByteArrayView valor);    // "1234,5" -> "1.234,5" (the file's decimals)
QString Documento(const QString &digitos); // CNPJ "11.222.333/0001-81", CPF "529.982.247-25"
QString Data(const QDate &d);             // "31/01/2026"
QString Periodo(const EmpresaLivro &e);   // "01/01/2026 a 31/01/2026"
} // namespace FormatoLivro

// A column of a table: its title, its share of the page's width and whether
// it holds a number (right-aligned).
struct ColunaLivro
{
    QString titulo;
    double largura = 1;
    bool numero = false;
};

// Lays out the pages of one book, landscape A4: every page starts with the
// company's header, the book's name and "Folha N de M", then the current
// table's column titles. Without a painter it only counts the pages, by the
// same rules, so the count goes before the painting.
class PaginaLivro
{
public:
    PaginaLivro(QPagedPaintDevice *dispositivo, QPainter *pintor, const EmpresaLivro &empresa, const QString &livro,
                int totalFolhas);

    // The table of the lines that follow (its titles on every new page); an empty list ends it.
    void Colunas(const QList<ColunaLivro> &colunas);
    void Linha(const QStringList &celulas, bool negrito = false);
    // A paragraph over the whole width, broken into lines as needed.
    void Texto(const QString &texto, bool negrito = false);
    // A section title; starts a page when less than `linhasJuntas` lines fit below it.
    void Titulo(const QString &texto, int linhasJuntas = 3);
    void Espaco();

    int Folhas() const { return m_folha; }
    int TotalFolhas() const { return m_total; }

private:
    void NovaFolha();
    void Cabecalho();
    void TitulosColunas();
    void Garante(double altura);
    QStringList Quebra(const QString &texto, const QFont &fonte) const;

    QPagedPaintDevice *m_dispositivo;
    QPainter *m_pintor;
    EmpresaLivro m_empresa;
    QString m_livro;
    int m_total;
    int m_folha = 0;
    double m_y = 0, m_largura = 0, m_altura = 0;
    QFont m_fonte, m_negrito, m_titulo;
    QList<ColunaLivro> m_colunas;
};
