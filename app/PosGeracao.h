#pragma once

#include "generation/CalculoIcms.h"
#include "validation/TValidadorSped.h"

#include <QDate>
#include <QString>

// The steps after a run that wrote the file, the same for the window and the
// command line.
namespace PosGeracao {

// The file just written, checked as the tax authority's validator would;
// `apurouIcms` false: block E was left for the accountant to complete. The
// same company's file of the month before, when its folder has it
// (TComparacaoPeriodos::ProcuraAnterior), is compared with it.
TResultadoValidacao Valida(const QString &arquivo, bool apurouIcms);

// Keeps the ICMS the run assessed (the credit balance it carries on) as the
// company's, for the next month's run; empty, or why it could not be kept.
QString GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais);

} // namespace PosGeracao
