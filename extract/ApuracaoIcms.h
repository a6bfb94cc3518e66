#pragma once

class TContextoRun;

// ICMS assessment: E100 (the period), E110 and E116.
class TApuracaoIcms
{
public:
    explicit TApuracaoIcms(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_E100();

private:
    TContextoRun &m_ctx;
};
