#pragma once

#include "generation/families/Cartoes.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class TContextoRun;

// The fiscal-printer movement of a period, read from the ERP with one
// statement per kind of row and held per printer (serial number) and day.
// Serial numbers, totaliser codes and situations are compared as the ERP
// compares them: trailing blanks do not count.
class TMovimentoEcf
{
public:
    struct Terminal
    {
        bool temImpressora = false;
        QString modeloEcf, serie, caixa; // trimmed
    };

    // The partial totalisers of a reduction, in the order they are declared.
    static constexpr int kTotalizadores = 10;
    static const char *const kCodigos[kTotalizadores];

    struct Reducao
    {
        QDate dataMovimento;
        QDate data; // the day whose items the item summaries (C425) cover
        QString cro, crz, cooFin;
        qint64 linha = 0; // CRZ as a number
        double gtFin = 0, vlBrt = 0;
        double totais[kTotalizadores] = {};
    };

    struct ResumoItem // one C425 group
    {
        qint64 produto = 0;
        QString unidade;
        double qtd = 0, valor = 0;
    };

    struct Item
    {
        qint64 produto = 0;
        double qtd = 0, valor = 0;
        QString cst;      // composed: origin digit + tax code
        QString cfop;     // digits only
        double aliquota = 0;
        QString unidade;  // the product's
        bool declarado = false; // a registered product that is not a service: C470
    };

    struct Cupom
    {
        int venda = 0;
        QString numero;  // COO as text
        QString situacao; // trimmed
        bool regular = false; // situation "00" (the analytic summary's coupons)
        QDate data;
        double total = 0;
        QString cpf, cgc, nome;
    };

    explicit TMovimentoEcf(TContextoRun &ctx) : m_ctx(ctx) {}

    // Every terminal in the ERP's order; true when one has a fiscal printer.
    bool LeTerminais();
    const QList<Terminal> &Terminais() const { return m_terminais; }

    // The period's reductions and item summaries and, with `cupons`, its
    // coupons, items and (with `cartoes`) card installments; the products
    // they name are loaded for their registration.
    void Carrega(bool cupons, bool cartoes);

    const QList<Reducao> Reducoes(const QString &serie) const { return m_reducoes.value(Chave(serie)); }
    QList<ResumoItem> Resumo(const QString &serie, const QDate &dia, const QString &totalizador) const;
    QList<Cupom> Cupons(const QString &serie, const QDate &dia) const { return m_cupons.value({Chave(serie), dia}); }
    QList<Item> Itens(int venda) const { return m_itens.value(venda); }
    QList<TCartoes::Parcela> Parcelas(int venda) const { return m_parcelas.value(venda); }

    // The CST of a coupon item: the tax code's digits, with the product's
    // origin in front when the code has fewer than three characters (an
    // empty origin counts as 0).
    static QString CstComposto(const QString &codStrib, const QString &origem);

private:
    static QString Chave(const QString &texto); // without trailing blanks
    QString Unico(const QString &texto);        // one copy of repeated texts

    void LeReducoes();
    void LeResumos();
    void LeCupons();
    void LeItens();
    void LeParcelas();
    void CarregaProdutos(bool cupons);

    TContextoRun &m_ctx;
    QList<Terminal> m_terminais;
    QHash<QString, QList<Reducao>> m_reducoes;
    QHash<QPair<QString, QDate>, QHash<QString, QList<ResumoItem>>> m_resumos;
    QHash<QPair<QString, QDate>, QList<Cupom>> m_cupons;
    QHash<int, QList<Item>> m_itens;
    QHash<int, QList<TCartoes::Parcela>> m_parcelas;
    QSet<QString> m_textos;
};
