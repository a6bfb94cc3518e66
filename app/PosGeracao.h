#pragma once

#include "generation/CalculoIcms.h"
#include "validation/TValidadorSped.h"

#include <QDate>
#include <QString>

// The steps after a run that wrote the file, the same for the window and the
// command line.
namespace PosGeracao {

// Keeps the ICMS the run assessed (the credit balance it carries on) as the
// company's, for the next month's run; empty, or why it could not be kept.
QString GuardaApuracao(const QString &cnpj, const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais);

} // namespace PosGeracao
