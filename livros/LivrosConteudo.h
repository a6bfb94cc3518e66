#pragma once

#include "livros/DocumentosEfd.h"
#include "livros/PaginaLivro.h"

#include <QList>
#include <QString>

#include <functional>

// One book: its name, its file name (without accents) and what goes on its
// pages. `conteudo` lays the book out on the pages it is given, the same
// way whether they are being counted or painted; `termo` draws the opening
// and closing terms of each of its volumes; `subtitulo` names the legal
// model under the book's name.
struct LivroConteudo
{
    QString nome;
    QString nomeArquivo;
    std::function<QString(PaginaLivro &)> conteudo;
    QString subtitulo;
    PaginaLivro::Termo termo;
};

// The books of a file, in order; `resumo` must outlive them.
QList<LivroConteudo> Livros(const ResumoEfd &resumo);
