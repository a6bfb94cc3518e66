#pragma once

class TContextoRun;

// Register families whose extraction is not built yet: each writes its log
// line only.
class TCompras
{
public:
    explicit TCompras(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_C100_COMPRA();

private:
    TContextoRun &m_ctx;
};

class TTransferencias
{
public:
    explicit TTransferencias(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_C100_TRANSFENTRA();

private:
    TContextoRun &m_ctx;
};

class TEcf
{
public:
    explicit TEcf(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_C400();

private:
    TContextoRun &m_ctx;
};
