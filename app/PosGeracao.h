#pragma once

#include "generation/CalculoIcms.h"
#include "validation/TValidadorSped.h"

#include <QDate>
#include <QString>

// The steps after a run that wrote the file, the same for the window and the
// command line.
namespace PosGeracao {

// The file just written, checked as the tax authority's validator would;
// without `opcoes.anterior` the same company's file of the month before is
// looked for in its folder (TComparacaoPeriodos::ProcuraAnterior).
TResultadoValidacao Valida(const QString &arquivo, TOpcoesValidacao opcoes = {});

// Keeps the ICMS the run assessed (the credit balance it carries on) as the
// company's, for the next month's run; empty, or why it could not be kept.
QString GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais);

} // namespace PosGeracao
