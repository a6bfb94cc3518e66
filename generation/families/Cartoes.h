#pragma once

#include <QList>
#include <QString>

class TContextoRun;

// Card totals per administrator (register 1600), accumulated sale by sale.
class TCartoes
{
public:
    struct Parcela
    {
        double valor = 0;
        QString administradora; // ADMIN_CARTAO of the payment kind, "" for none
        QString tipo;           // TPMOEDA_SPED, upper case
    };

    explicit TCartoes(TContextoRun &ctx) : m_ctx(ctx) {}

    // Whether the run declares 1600 at all (option chosen, layout up to 015).
    bool Ativo() const;
    // Adds the card installments of one sale (read by the caller with the
    // sale's other installments) to their administrators' rows.
    void GravaREG_1600(int venda, const QList<Parcela> &parcelas);
    // Loads the administrators the payment kinds name, for the registrations.
    void CarregaAdministradoras();

private:
    TContextoRun &m_ctx;
};
