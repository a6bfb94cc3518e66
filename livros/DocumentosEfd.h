#pragma once

#include "livros/LeituraEfd.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// What the fiscal books read from an EFD ICMS/IPI file: the book lines of
// the documents, their totals, the assessments and the inventory.

// The columns of amounts of the entry and exit books, in centavos: the ICMS
// ones, the IPI ones (for an IPI taxpayer) and the ICMS withheld by tax
// substitution, which goes to the observations.
struct ValoresLivro
{
    qint64 contabil = 0, base = 0, icms = 0, isentas = 0, outras = 0;
    qint64 baseIpi = 0, ipi = 0, isentasIpi = 0, outrasIpi = 0;
    qint64 st = 0;
    void Soma(const ValoresLivro &v)
    {
        contabil += v.contabil;
        base += v.base;
        icms += v.icms;
        isentas += v.isentas;
        outras += v.outras;
        baseIpi += v.baseIpi;
        ipi += v.ipi;
        isentasIpi += v.isentasIpi;
        outrasIpi += v.outrasIpi;
        st += v.st;
    }
};

// Splits an analytic row (C190, C390, C490, C590, C690, C790, C850, C890,
// D190, D390, D410, D590, D696) into the book's ICMS columns: valor contábil
// = VL_OPR, base = VL_BC_ICMS, ICMS = VL_ICMS; what of VL_OPR is not in the
// base goes to "isentas ou não tributadas" when the CST's table B code (its
// last two digits) is 30, 40 or 41, and to "outras" for every other code
// (50, 51, 60, 90, and the untaxed part of 00, 10, 20 and 70, such as IPI
// and tax substitution inside VL_OPR). A base above VL_OPR leaves nothing
// to either: the book never shows a negative amount there.
ValoresLivro ValoresPorCst(QByteArrayView cst, qint64 vlOpr, qint64 vlBc, qint64 vlIcms);

// The IPI columns of an analytic row: the tax as the row gives it, the base
// from its items (C170 of the same CST, CFOP and rate) when the document
// has them; what of VL_OPR is in neither goes to "isentas ou não
// tributadas" when the items' CST_IPI is of an exempt, untaxed, zero-rated
// or immune operation (01 to 04, 51 to 54) and to "outras" otherwise.
void ValoresIpi(ValoresLivro &v, qint64 vlOpr, qint64 baseIpi, qint64 vlIpi, bool isentaIpi);

// One line of the entry or exit book: one analytic row of a document (its
// CFOP and rate), or the document itself when it has no analytic row.
struct LinhaLivro
{
    bool saida = true;
    QDate data;          // entry date (entries) or the document's date (exits)
    QDate dataDocumento; // the document's own date
    QString modelo, serie, numero, numeroFinal; // numeroFinal: the last of a range (ECF COO, consolidations)
    QString nome, ie;    // the other party (0150)
    QString documento;   // its CNPJ or CPF
    QString uf;
    QString cfop;
    int aliquota = 0; // hundredths of a percent: 1800 = 18,00%
    ValoresLivro valores;
    QString observacao; // "Cancelado", "ICMS ST retido: ...", ...
    bool comValores = true; // false: cancelled and the like, no amounts
    qint64 ordem = 0;       // its place in the file, to keep a document's rows together
};

// The header every page carries and what the terms say: from 0000, 0005 and 0100.
struct EmpresaLivro
{
    QString nome, cnpj, ie, uf, codMun;
    QDate inicio, fim;
    int versao = 0;
    bool industrial = false; // IND_ATIV 0: an IPI taxpayer (models 1, 2 and 8)
    QString endereco;        // 0005: street, number, complement, district, CEP
    QString contador, crcContador, cpfContador; // 0100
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
    qint64 Valor(QByteArrayView campo) const
    {
        for (const auto &[c, v] : valores)
            if (c == campo)
                return v;
        return 0;
    }
    struct Ajuste { QString codigo, descricao; qint64 valor = 0; };
    QList<Ajuste> ajustes;
    struct Obrigacao { QString codigo, receita, mesReferencia; qint64 valor = 0; QDate vencimento; };
    QList<Obrigacao> obrigacoes;
};

// An assessment by state: ICMS ST (E200 with E210, E220, E250) or the rate
// difference and FCP (E300 with E310, E311, E316).
struct ApuracaoUf
{
    QString uf;
    QDate inicio, fim;
    QList<QPair<QByteArray, qint64>> valores; // E210 / E310's amounts, in the version's order
    QList<ApuracaoIcms::Ajuste> ajustes;
    QList<ApuracaoIcms::Obrigacao> obrigacoes;
};

// One IPI assessment (E500 with E510, E520 and E530).
struct ApuracaoIpi
{
    QDate inicio, fim;
    QString periodicidade; // IND_APUR: 0 monthly, 1 ten days
    struct PorCfop { QString cfop, cst; qint64 contabil = 0, base = 0, ipi = 0; };
    QList<PorCfop> porCfop; // E510
    QList<QPair<QByteArray, qint64>> valores; // E520
    qint64 Valor(QByteArrayView campo) const
    {
        for (const auto &[c, v] : valores)
            if (c == campo)
                return v;
        return 0;
    }
    struct Ajuste { bool credito = false; QString codigo, documento, descricao; qint64 valor = 0; };
    QList<Ajuste> ajustes; // E530
};

// One inventory (H005) and what its items (H010) add up to, by ownership.
struct InventarioLivro
{
    QDate data;
    qint64 valorInformado = 0; // VL_INV
    QString motivo;            // MOT_INV
    qint64 itens = 0;
    qint64 total = 0;          // the sum of VL_ITEM
    qint64 porPropriedade[3] = {0, 0, 0}; // IND_PROP 0, 1, 2
    int casasUnitario = 2;     // the most decimals of its VL_UNIT, for one alignment
};

// Follows the lines of a file and gives the book lines of its documents as
// they close: only the document being read is kept, with the participants
// (0150: name, IE, CNPJ/CPF and state) and the fiscal printer (C400, D350)
// in use.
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
    // The name and CNPJ/CPF of a participant, for the inventory's third parties.
    QString Participante(QByteArrayView codigo) const;

private:
    struct Parte { QString nome, ie, documento, uf; };
    struct Itens { qint64 baseIpi = 0; bool isentaIpi = false; bool algum = false; };
    void Fecha();
    void Abre(const LinhaEfd &l);
    void Analitico(const LinhaEfd &l);
    void Item(const LinhaEfd &l);
    void Cadastro(const LinhaEfd &l);
    void Emite(LinhaLivro &linha);

    std::function<void(const LinhaLivro &)> m_saida;
    EmpresaLivro m_empresa;
    QHash<QByteArray, Parte> m_participantes;
    QString m_ecfModelo, m_ecfCaixa; // C400 / D350
    QString m_cooAnterior;           // the last COO of the printer's previous reduction
    qint64 m_ordem = 0;

    // The document being read.
    bool m_aberto = false;
    QByteArray m_reg;          // C100, C405, ...
    QByteArray m_analitico;    // its analytic register
    LinhaLivro m_doc;          // identity of the document
    ValoresLivro m_totalDoc;   // from the document line
    int m_analiticos = 0;
    qint64 m_primeiroCupom = -1; // the first COO of the day's coupons (C460)
    QHash<QByteArray, Itens> m_itens; // C170 by CST, CFOP and rate
};

class OrdemLivro;

// Pass over a whole file for the totals: both books, the assessments, the
// inventories; the document lines and the inventory items go to `ordem`, a
// temporary file, to be read back in the books' order.
struct ResumoEfd
{
    EmpresaLivro empresa;
    TotaisLivro saidas, entradas;
    QList<ApuracaoIcms> apuracoes;
    QList<ApuracaoUf> substituicoes; // E200
    QList<ApuracaoUf> difal;         // E300
    QList<ApuracaoIpi> ipi;          // E500
    QList<InventarioLivro> inventarios;
    int numeroLivro = 1; // --numero-livro: the number the terms give the books
    std::shared_ptr<OrdemLivro> ordem;
};
// Empty on success, else the reason the file cannot be read.
QString LeResumo(const QString &arquivo, ResumoEfd &resumo);
