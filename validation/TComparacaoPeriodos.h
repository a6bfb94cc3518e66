#pragma once

#include "validation/TValidadorSped.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace Validacao {
struct Linha;
}

// The balances one period carries on to the next, checked against the same
// company's file of the month before: the credit balance of E110 and, per
// state, the ST credit balance of E210. The previous file may be any
// program's, signed or not; only its 0000 and block E are read.
class TComparacaoPeriodos
{
public:
    // What a file says of its taxpayer, its period and the balances.
    struct Saldos
    {
        bool abertura = false; // a 0000 line was read
        int versao = 0;        // of its COD_VER, within the versions the catalogue knows
        QByteArray cnpj, cpf;
        QDate inicio, fim;
        qint64 linhaE001 = 0;
        qint64 linhaE110 = 0;
        qint64 credorAnterior = 0, credorTransportar = 0; // E110, in cents
        struct St
        {
            qint64 linhaE210 = 0;
            qint64 credorAnterior = 0, credorTransportar = 0; // E210, in cents
        };
        QMap<QByteArray, St> porUf; // E200 UF -> its E210
        // With several E200 of one state, the current file is compared by its
        // first (the start of the month) and the previous one by its last.
        bool ultimoPorUf = false;
        QByteArray ufAberta; // the UF of the E200 the next E210 belongs to

        void Le(const Validacao::Linha &l);
        // "CNPJ 11222333000181" or "CPF 52998224725"
        QString Contribuinte() const;
    };

    // `anterior`: the file of the month before.
    explicit TComparacaoPeriodos(const QString &anterior);

    // A line of the file being validated (0000 and block E are kept).
    void Atual(const Validacao::Linha &l);
    // Reads the previous file and compares: PER-01 another taxpayer, PER-02
    // periods that do not follow, PER-03 the E110 balance, PER-04 the E210
    // balance of a state, PER-05 the previous file cannot be read.
    // `semE110`: the current file's E110 was left at zero for the accountant
    // to complete (this system's own file without the assessment): a balance
    // not carried on is a warning.
    QList<TOcorrencia> Ocorrencias(bool semE110 = false) const;

    // The same taxpayer's file of the month before in the folder of
    // `arquivo`: any *.txt there but `arquivo` itself (SPED_.TXT included),
    // judged by its first line only; empty when none is. Several: the one
    // ending the day before `arquivo` starts, then the newest.
    static QString ProcuraAnterior(const QString &arquivo);

private:
    QString m_anterior;
    Saldos m_atual;
};
