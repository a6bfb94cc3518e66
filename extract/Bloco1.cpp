// Block 1.
#include "TGeracaoSped.h"
#include "TdtmSPED.h"

void TGeracaoSped::GravaREG_1601_NFE()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFE"));
}

void TGeracaoSped::GravaREG_1601_NFSE()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_NFSE"));
}

void TGeracaoSped::GravaREG_1601_OUTROS()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1601_OUTROS"));
}

void TGeracaoSped::GravaREG_1010()
{
    AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1010"));
    Reg = QStringLiteral("1010");
    MostraProgresso(QStringLiteral("L"));
    TdtmSPED &dtm = dtmSPED();
    // A table holds a row when its next ID is above 1.
    auto temLinha = [&dtm](const char *tabela) { return dtm.ProximoID(QLatin1String(tabela)) > 1; };
    auto sn = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };

    const bool pe = UfEmpresa() == u"PE";
    const bool cartao = VersaoLeiaute() >= 16 ? temLinha("REG_1601") : (m_opcoes.Cb1600 && temLinha("REG_1600"));
    dtm.Insere(QStringLiteral("REG_1010"),
               {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_1010"))},
                {QStringLiteral("REG"), QStringLiteral("1010")},
                {QStringLiteral("IND_EXP"), sn(m_opcoes.Cb1100)},
                {QStringLiteral("IND_CCRF"), sn(m_opcoes.Cb1200)},
                {QStringLiteral("IND_COMB"), sn(m_opcoes.Cb1300)},
                {QStringLiteral("IND_USINA"), sn(false)},
                {QStringLiteral("IND_VA"), sn(m_opcoes.Cb1400)},
                {QStringLiteral("IND_EE"), sn(m_opcoes.Cb1500)},
                {QStringLiteral("IND_CART"), sn(cartao)},
                {QStringLiteral("IND_FORM"), sn(m_opcoes.Cb1700)},
                {QStringLiteral("IND_AER"), sn(m_opcoes.Cb1800)},
                {QStringLiteral("IND_GIAF1"), sn(pe && temLinha("REG_1960"))},
                {QStringLiteral("IND_GIAF3"), sn(pe && temLinha("REG_1970"))},
                {QStringLiteral("IND_GIAF4"), sn(pe && temLinha("REG_1980"))},
                {QStringLiteral("IND_REST_RESSARC_COMPL_ICMS"), sn(temLinha("REG_C180") || temLinha("REG_C185"))}});
}

