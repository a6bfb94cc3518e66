#pragma once

class TContextoRun;

// Block 1: payment-institution totals (1601) and the indicators of 1010.
class TBloco1
{
public:
    explicit TBloco1(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_1601_NFE();
    void GravaREG_1601_NFSE();
    void GravaREG_1601_OUTROS();
    void GravaREG_1010();

private:
    TContextoRun &m_ctx;
};
