#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TContextoRun;

// Block 1: payment-institution totals (1601) and the indicators of 1010.
//
// The receipts of the period are read once per run, whatever their number:
// the paid installments with one ordered statement, and which of them belong
// to sales with an NF-e or with an NFS-e with one statement each. Each
// installment is given to exactly one of the three totals: sales with an
// NF-e or NFC-e first, then sales with an NFS-e, then all the others.
class TBloco1
{
public:
    explicit TBloco1(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_1601_NFE();
    void GravaREG_1601_NFSE();
    void GravaREG_1601_OUTROS();
    void GravaREG_1010();

private:
    enum class Total { Vendas, Servicos, Outros };
    struct Recebimento
    {
        Total total = Total::Outros;
        double valor = 0;
        QString administradora; // ADMIN_CARTAO as text, "" for none
        bool comAdministradora = false;
        QString tipo;  // means-of-payment kind: first two characters of TPMOEDA_NCFE
        QString moeda; // MOEDA_PAGTO
    };

    void Grava1601(Total total, const QString &coluna);
    void CarregaRecebimentos();
    // Whether the file will carry a line of the card or payment-institution register.
    bool TemLinhaCartao();

    TContextoRun &m_ctx;
    bool m_recebimentosLidos = false;
    QList<Recebimento> m_recebimentos; // in payment-kind order
};
