#pragma once

#include "livros/LeituraEfd.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// What the fiscal books read from an EFD ICMS/IPI file: the book lines of
// the documents, their totals, the ICMS assessment and the inventory.

// The columns of amounts of the entry and exit books, in centavos.
struct ValoresLivro
{
    qint64 contabil = 0, base = 0, icms = 0, isentas = 0, outras = 0;
    void Soma(const ValoresLivro &v)
    {
        contabil += v.contabil;
        base += v.base;
        icms += v.icms;
        isentas += v.isentas;
        outras += v.outras;
    }
};

// Splits an analytic row (C190, C490, C590, C850, D190, D590) into the book's
// columns: valor contábil = VL_OPR, base = VL_BC_ICMS, ICMS = VL_ICMS; what
// of VL_OPR is not in the base goes to "isentas ou não tributadas" when the
// CST's table B code (its last two digits) is 30, 40 or 41, and to "outras"
// for every other code (50, 51, 60, 90, and the untaxed part of 00, 10, 20
// and 70, such as IPI and tax substitution inside VL_OPR).
ValoresLivro ValoresPorCst(QByteArrayView cst, qint64 vlOpr, qint64 vlBc, qint64 vlIcms);

// One line of the entry or exit book: one analytic row of a document (its
// CFOP and rate), or the document itself when it has no analytic row.
struct LinhaLivro
{
    bool saida = true;
    QDate data;
    QString modelo, serie, numero;
    QString documento; // CNPJ or CPF of the other party (entries)
    QString uf;
    QString cfop;
    int aliquota = 0; // hundredths of a percent: 1800 = 18,00%
    ValoresLivro valores;
    QString observacao; // "Cancelado", "Sem registro analítico", ...
    bool comValores = true; // false: cancelled and the like, no amounts
};

// The header every page carries: from 0000.
struct EmpresaLivro
{
    QString nome, cnpj, ie, uf;
    QDate inicio, fim;
    int versao = 0;
};

struct TotaisLivro
{
    QMap<QString, ValoresLivro> porCfop;
    QMap<int, ValoresLivro> porAliquota;
    ValoresLivro total;
    qint64 linhas = 0;
    void Soma(const LinhaLivro &l);
};

// One assessment of own ICMS (E100 with its E110, E111 and E116).
struct ApuracaoIcms
{
    QDate inicio, fim;
    QList<QPair<QByteArray, qint64>> valores; // E110's fields, in the version's order
    struct Ajuste { QString codigo, descricao; qint64 valor = 0; };
    QList<Ajuste> ajustes;
    struct Obrigacao { QString codigo, receita, mesReferencia; qint64 valor = 0; QDate vencimento; };
    QList<Obrigacao> obrigacoes;
};

// One inventory (H005) and what its items (H010) add up to.
struct InventarioLivro
{
    QDate data;
    qint64 valorInformado = 0; // VL_INV
    QString motivo;            // MOT_INV
    qint64 itens = 0;
    qint64 total = 0;          // the sum of VL_ITEM
};

// Follows the lines of a file and gives the book lines of its documents as
// they close: only the document being read is kept, with the participants
// (0150: CNPJ/CPF and state) and the fiscal printer (C400) in use.
class DocumentosEfd
{
public:
    explicit DocumentosEfd(std::function<void(const LinhaLivro &)> saida) : m_saida(std::move(saida)) {}

    void Linha(const LinhaEfd &l);
    void Fim()
    {
        if (m_aberto)
            Fecha();
    }

    const EmpresaLivro &Empresa() const { return m_empresa; }

private:
    struct Participante { QString documento, uf; };
    void Fecha();
    void Abre(const LinhaEfd &l);
    void Analitico(const LinhaEfd &l);

    std::function<void(const LinhaLivro &)> m_saida;
    EmpresaLivro m_empresa;
    QHash<QByteArray, Participante> m_participantes;
    QString m_ecfModelo, m_ecfCaixa;

    // The document being read.
    bool m_aberto = false;
    QByteArray m_reg;          // C100, C405, ...
    QByteArray m_analitico;    // its analytic register
    LinhaLivro m_doc;          // identity of the document
    ValoresLivro m_totalDoc;   // from the document line
    int m_analiticos = 0;
};

// Pass over a whole file for the totals: both books, the assessments, the inventories.
struct ResumoEfd
{
    EmpresaLivro empresa;
    TotaisLivro saidas, entradas;
    QList<ApuracaoIcms> apuracoes;
    QList<InventarioLivro> inventarios;
};
// Empty on success, else the reason the file cannot be read.
QString LeResumo(const QString &arquivo, ResumoEfd &resumo);
