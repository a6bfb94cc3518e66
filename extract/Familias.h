#pragma once

class TContextoRun;

// Register families whose extraction is not built yet: each writes its log
// line only.
class TInventario
{
public:
    explicit TInventario(TContextoRun &ctx) : m_ctx(ctx) {}
    void GravaREG_H005();

private:
    TContextoRun &m_ctx;
};
