#pragma once

#include "generation/CalculoIcms.h"

#include <optional>

class TContextoRun;

// ICMS assessment: E100 (the period), E110 and E116.
class TApuracaoIcms
{
public:
    explicit TApuracaoIcms(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_E100();
    // The assessment computed from the documents, when it was asked for.
    const std::optional<TCalculoIcms::Totais> &Resultado() const { return m_resultado; }

private:
    TContextoRun &m_ctx;
    std::optional<TCalculoIcms::Totais> m_resultado;
};
