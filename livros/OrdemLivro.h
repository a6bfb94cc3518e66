#pragma once

#include "livros/DocumentosEfd.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSqlError;

// One item of an inventory as the book prints it: H010 with its 0200.
struct ItemInventario
{
    int propriedade = 0;  // IND_PROP
    QString ncm, codigo, descricao, unidade;
    QString participante; // the third party (0150), for IND_PROP 1 and 2
    QString observacao;   // TXT_COMPL
    qint64 quantidade = 0; // thousandths
    QByteArray valorUnitario; // as the file has it
    qint64 valor = 0;     // VL_ITEM, centavos
};

// The books' lines put in the order the books print them, through a
// temporary SQLite file that spills to disk: the documents by date, model,
// series and number (art. 70 of the 1970 SINIEF agreement: entries and
// exits in chronological order), and the inventory items by ownership and
// NCM. Nothing of the file is kept in memory besides SQLite's own cache.
class OrdemLivro
{
public:
    OrdemLivro();
    ~OrdemLivro();
    OrdemLivro(const OrdemLivro &) = delete;
    OrdemLivro &operator=(const OrdemLivro &) = delete;

    // Empty, or why the temporary file could not be made.
    QString Abre();

    void Documento(const LinhaLivro &l);
    void Produto(QByteArrayView codigo, const QString &descricao, const QString &ncm); // 0200
    void Inventario(int inventario, const ItemInventario &item, const QByteArray &codigoItem);
    // Ends the writing; empty or the reason.
    QString Conclui();

    // Hands the book lines of one book in order; empty or the reason.
    QString Documentos(bool saida, const std::function<void(const LinhaLivro &)> &linha) const;
    // The items of inventory `inventario` (0 is the first H005), by ownership, NCM and code.
    QString Itens(int inventario, const std::function<void(const ItemInventario &)> &item) const;

private:
    static QString Falha(const QSqlError &e);

    QTemporaryDir m_dir;
    QString m_conexao;
    std::unique_ptr<QSqlQuery> m_documento, m_produto, m_inventario;
    QString m_erro;
    qint64 m_itens = 0;
};
