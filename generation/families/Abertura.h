#pragma once

#include <QDate>
#include <QString>

class TContextoRun;

// Opening registers 0000, 0005, 0015 and 0100: the period and its layout
// version, the company and its accountant.
class TAbertura
{
public:
    explicit TAbertura(TContextoRun &ctx) : m_ctx(ctx) {}

    // False when the period was refused (its box already shown).
    bool GravaREG_0000();
    void GravaREG_0005();
    void GravaREG_0015();
    void GravaREG_0100();

    // The layout code of a period, empty when no version fits it.
    static QString CodigoVersao(const QDate &inicio, const QDate &fim);

    // Why a period cannot have a file, empty when it can: a start before
    // 01/06/2013, an end before the start, a period crossing years or with
    // no layout version, start and end in different months of one year.
    static QString MotivoRecusaPeriodo(const QDate &inicio, const QDate &fim);

private:
    // What the run writes to the ERP, before its first read (the reads see
    // the ERP at one instant, which begins then): the accountant's data and
    // the default goods origin.
    void GravaNoErp();
    // Saves the accountant fields the window changed to PARAMETRO2.
    void SalvaContador();
    // Products without a goods origin get '0', which the transfers and the
    // fiscal printers' items compose their CST with.
    void PreencheOrigem();

    TContextoRun &m_ctx;
};
