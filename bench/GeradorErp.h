#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A synthetic ERP at a chosen scale, built with the test ERP's tables: a
// company, customers, card administrators and payment kinds, and a month of
// NF-e and NFC-e sales with items and receivable installments, optionally a
// month of purchases with items and payable installments, incoming transfers
// from the company's other stores, and fiscal printers with their reductions,
// coupons and coupon items.
struct TEscalaErp
{
    int nfe = 20000;       // model 55 sales
    int nfce = 30000;      // model 65 sales
    int itensPorNota = 3;
    int clientes = 2000;
    int compras = 0;            // supplier invoices (models 55 and 01, a third on credit)
    int itensPorCompra = 10;
    int fornecedores = 200;
    int produtos = 2000;
    int transferencias = 0;    // incoming transfers from 5 other stores
    int itensPorTransferencia = 5;
    int ano = 2021;        // the month generated is January of this year
    int mes = 1;
    // Fiscal printers: terminals with a printer, each with one Z reduction a
    // day, and the month's coupons spread over them (items per coupon as for
    // the notes). 0 printers: no printer rows at all.
    int ecfs = 0;
    int cupons = 0;
    int produtosCupom = 500; // products the coupon items name (codes 700001 on)
};

// Creates `arquivo` (replacing it) and fills it. Returns the number of rows written.
qint64 GeraErpSintetico(const QString &arquivo, const TEscalaErp &escala);

// One prepared INSERT into a table of the synthetic ERP, executed per row;
// raises on failure. Counts the rows written.
class Insercao
{
public:
    Insercao(QSqlDatabase db, const QString &tabela, const QStringList &colunas);
    void operator()(const QVariantList &valores);
    qint64 linhas = 0;

private:
    QSqlQuery m_q;
};
