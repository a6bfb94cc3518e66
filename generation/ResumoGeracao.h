#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBancoTrabalho;

// What a written file holds, for the accountant to check at a glance: the
// lines per register, the documents per model and situation, the amounts of
// the outgoing and incoming documents by CFOP, the inventory and how long the
// run took. Amounts are in cents.
struct TResumoGeracao
{
    struct Registro
    {
        QString reg;
        qint64 quantidade = 0;
    };
    struct Documentos
    {
        QString reg;      // "C100" (NF-e, NFC-e, purchases, transfers) or "C460" (coupons)
        QString modelo;   // COD_MOD
        QString situacao; // COD_SIT
        qint64 quantidade = 0;
    };
    struct Cfop
    {
        QString cfop;
        qint64 valor = 0; // VL_OPR of the analytic rows
        qint64 icms = 0;  // VL_ICMS of the analytic rows
    };
    struct Operacao
    {
        qint64 documentos = 0;
        qint64 valorDocumentos = 0; // VL_DOC
        qint64 icms = 0;            // VL_ICMS of the analytic rows
        QList<Cfop> porCfop;        // in CFOP order
    };

    QList<Registro> registros;     // as the file's 9900 lines count them, in their order
    QList<Documentos> documentos;  // C100 then C460, by model and situation
    Operacao saidas;               // C100 with IND_OPER 1, and the coupons (C460, C490)
    Operacao entradas;             // C100 with IND_OPER 0
    qint64 inventario = 0;         // VL_INV of H005
    qint64 linhas = 0;             // lines of the file (9999)
    QString leiaute;               // COD_VER of the file written ("021")
    qint64 duracaoMs = 0;          // the whole run

    // Every document of the file (C100 and C460 rows).
    qint64 QtdDocumentos() const;

    // The summary as printed by the command line, one line each.
    QStringList Texto() const;

    // Reads the documents, amounts and inventory from a run's staged rows
    // (the register counts come from the writer).
    static TResumoGeracao Le(TBancoTrabalho &staging);

    // 1234567 cents -> "12.345,67"; 1234567 -> "1.234.567"; elapsed time -> "00:01:05".
    static QString Valor(qint64 centavos);
    static QString Inteiro(qint64 n);
    static QString Tempo(qint64 ms);
};
