#pragma once

#include "generation/CalculoIcms.h"

#include <QDate>
#include <QString>

#include <optional>

// One company's own settings, kept in the program's settings file under the
// company's CNPJ: the ICMS assessment option, the due day and revenue code of
// its ICMS, and the credit balance each assessed month carried on. Without a
// CNPJ nothing is read or kept.
class TConfiguracaoEmpresa
{
public:
    // cnpj as the ERP holds it; only its digits count.
    explicit TConfiguracaoEmpresa(const QString &cnpj);

    bool Identificada() const { return !m_chave.isEmpty(); }

    bool ApurarIcms() const;
    void setApurarIcms(bool apurar);

    int DiaVencimentoIcms() const; // 0: not set
    void setDiaVencimentoIcms(int dia);

    QString CodigoReceitaIcms() const;
    void setCodigoReceitaIcms(const QString &codigo);

    // The balance this program carried on from the month of `data`, when it
    // assessed that month.
    std::optional<qint64> SaldoCredorTransportar(const QDate &data) const;
    // The default previous balance of a period: what the month before its
    // first day carried on, else 0.
    qint64 SaldoCredorAnteriorPadrao(const QDate &inicioPeriodo) const;
    // Keeps what an assessed period carries on to the next month; the
    // failure, empty when it was kept.
    QString GuardaApuracao(const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais);

private:
    QString Chave(const QString &nome) const;

    QString m_chave;
};
