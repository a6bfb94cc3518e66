#pragma once

#include "livros/DocumentosEfd.h"

#include <QList>
#include <QString>

#include <functional>

class PaginaLivro;

// One book: its name, its file name (without accents) and what goes on its
// pages. `conteudo` lays the book out on the pages it is given; counting, it
// takes the document and inventory lines as counted in the summary instead
// of reading them from the file again (every such line is one line high).
struct LivroConteudo
{
    QString nome;
    QString nomeArquivo;
    std::function<QString(PaginaLivro &, bool contando)> conteudo;
};

// The books of a file, in order; `resumo` must outlive them.
QList<LivroConteudo> Livros(const QString &arquivo, const ResumoEfd &resumo);
