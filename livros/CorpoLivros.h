#pragma once

#include "livros/DocumentosEfd.h"
#include "livros/PaginaLivro.h"

#include <QList>
#include <QString>
#include <QStringList>

// The bodies of the books and what they share; each lays its book out the
// same way whether its sheets are being counted or painted.
namespace CorpoLivros {

// Registro de Entradas (models 1 and 1-A) and Registro de Saídas (2 and 2-A).
QString Documentos(PaginaLivro &p, bool saida, const ResumoEfd &r);
// Registro de Apuração do ICMS (model 9).
QString ApuracaoIcms(PaginaLivro &p, const ResumoEfd &r);
// Registro de Apuração do IPI (model 8).
QString ApuracaoIpi(PaginaLivro &p, const ResumoEfd &r);
// Registro de Inventário (model 7).
QString Inventario(PaginaLivro &p, const ResumoEfd &r);

// The opening and closing terms of the volumes of a book: `referencia` says
// what the book covers ("referente ao período de ...").
PaginaLivro::Termo Termos(const QString &livro, const ResumoEfd &r, const QString &referencia);

// The amount columns of the books: ICMS (valor contábil, base, tax, isentas,
// outras) and, for an IPI taxpayer, IPI (base, tax, isentas, outras).
QList<ColunaLivro> ColunasValores(bool ipi, const QString &amostra, const QString &imposto);
QStringList Valores(const ValoresLivro &v, bool ipi);

// A table by CFOP with a subtotal per group of the first digit (1, 2 and 3
// or 5, 6 and 7) and the total; `rotuloTotal` names the last line.
void TabelaCfop(PaginaLivro &p, const QMap<QString, ValoresLivro> &porCfop, const ValoresLivro &total, bool ipi,
                const QString &imposto, const QString &rotuloTotal);
// "1.000 - Entradas do Estado" and the like.
QString GrupoCfop(QChar digito);

} // namespace CorpoLivros
