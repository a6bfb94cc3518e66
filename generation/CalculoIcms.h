#pragma once

#include "generation/TOpcoesGeracao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TBancoTrabalho;

// The company's own ICMS of the period, assessed from the documents the run
// staged: debits and credits from the C190 rows (and the C490 rows of profile
// A), the credit balance carried in, the balance carried on and the amount to
// pay. Stages E110 with the result and, when something is due, its E116.
class TCalculoIcms
{
public:
    // Every amount in cents, so the written lines add up exactly.
    struct Totais
    {
        qint64 Debitos = 0;
        qint64 Creditos = 0;
        qint64 SaldoCredorAnterior = 0;
        qint64 SaldoApurado = 0;
        qint64 SaldoCredorTransportar = 0;
        qint64 IcmsRecolher = 0;

        // The balances from the three amounts given.
        static Totais Calcula(qint64 debitos, qint64 creditos, qint64 saldoCredorAnterior);
        // A few lines for the window and the command line.
        QStringList Resumo() const;
        bool operator==(const Totais &) const = default;
    };

    struct Erro
    {
        QString mensagem;
        QString dica;
    };

    TCalculoIcms(TBancoTrabalho &dtm, const TOpcoesGeracao &opcoes);

    // Sums the staged rows.
    Totais Apura();
    // Stages E110 and, when ICMS is due, its E116; gives the error-list
    // entries for the company settings that are missing.
    QList<Erro> Grava(const QDate &fimPeriodo);
    const Totais &Resultado() const { return m_totais; }

    // The due date: that day of the month after the period, or that month's
    // last day when it is shorter.
    static QDate Vencimento(const QDate &fimPeriodo, int dia);

    // The amounts' forms of RegrasIcms, for the windows and the command line
    // (an amount typed is read by Dinheiro::LeCentavos).
    static QString Valor(qint64 centavos);
    static qint64 Centavos(double valor);

private:
    TBancoTrabalho &m_dtm;
    const TOpcoesGeracao &m_opcoes;
    Totais m_totais;
};
