// Block 1.
#include "generation/families/Bloco1.h"

#include "generation/ContextoRun.h"
#include "staging/BancoTrabalho.h"

void TBloco1::GravaREG_1010()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1010"));
    m_ctx.DefineReg(QStringLiteral("1010"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    const TOpcoesGeracao &opcoes = m_ctx.Opcoes();
    TBancoTrabalho &dtm = m_ctx.Staging();
    // A table holds a row when its next ID is above 1.
    auto temLinha = [&dtm](const char *tabela) { return dtm.ProximoID(QLatin1String(tabela)) > 1; };
    auto sn = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };

    const bool pe = m_ctx.UfEmpresa() == u"PE";
    const bool cartao = TemLinhaCartao();
    dtm.Insere(QStringLiteral("REG_1010"),
               {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_1010"))},
                {QStringLiteral("REG"), QStringLiteral("1010")},
                {QStringLiteral("IND_EXP"), sn(opcoes.Cb1100)},
                {QStringLiteral("IND_CCRF"), sn(opcoes.Cb1200)},
                {QStringLiteral("IND_COMB"), sn(opcoes.Cb1300)},
                {QStringLiteral("IND_USINA"), sn(false)},
                {QStringLiteral("IND_VA"), sn(opcoes.Cb1400)},
                {QStringLiteral("IND_EE"), sn(opcoes.Cb1500)},
                {QStringLiteral("IND_CART"), sn(cartao)},
                {QStringLiteral("IND_FORM"), sn(opcoes.Cb1700)},
                {QStringLiteral("IND_AER"), sn(opcoes.Cb1800)},
                {QStringLiteral("IND_GIAF1"), sn(pe && temLinha("REG_1960"))},
                {QStringLiteral("IND_GIAF3"), sn(pe && temLinha("REG_1970"))},
                {QStringLiteral("IND_GIAF4"), sn(pe && temLinha("REG_1980"))},
                {QStringLiteral("IND_REST_RESSARC_COMPL_ICMS"), sn(temLinha("REG_C180") || temLinha("REG_C185"))}});
}

bool TBloco1::TemLinhaCartao()
{
    // The indicator declares the lines the writer will write: a participant
    // whose totals are all zero has a row but no line.
    QString sql;
    if (m_ctx.VersaoLeiaute() >= 16)
        sql = QStringLiteral("SELECT COUNT(*) FROM REG_1601\nWHERE TOT_VS>0 OR TOT_ISS>0 OR TOT_OUTROS>0");
    else if (m_ctx.Opcoes().Cb1600)
        sql = QStringLiteral("SELECT COUNT(*) FROM REG_1600\nWHERE TOT_CREDITO>0 OR TOT_DEBITO>0");
    else
        return false;
    return m_ctx.Staging().ContaLinhas(sql) > 0;
}
