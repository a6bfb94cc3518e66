#pragma once

class TContextoRun;

// Register families whose extraction is not built yet: each writes its log
// line only.
class TEcf
{
public:
    explicit TEcf(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_C400();

private:
    TContextoRun &m_ctx;
};

class TInventario
{
public:
    explicit TInventario(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_H005();

private:
    TContextoRun &m_ctx;
};
