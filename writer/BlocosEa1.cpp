// Blocks E, H and 1 (D, G and K never have data).
#include "writer/TEscritorSped.h"

#include "staging/BancoTrabalho.h"

void TEscritorSped::GravaBlocoE()
{
    AbreBloco(QStringLiteral("E"));
    m_c.Qtd_Lin_E = 1;
    {
        TCursor c = Abre(QStringLiteral("REG_E100"));
        while (c.Proximo())
            GravaLinha("E100", m_c.Qtd_Lin_E, {c.D("DT_INI"), c.D("DT_FIN")});
    }
    // The E116 rows are written under their E110 only when the assessment
    // was asked for; otherwise the one staged with nothing due stays out.
    const bool comE116 = m_ctx.ComE116;
    {
        TCursor c = Abre(QStringLiteral("REG_E110"));
        while (c.Proximo()) {
            GravaLinha("E110", m_c.Qtd_Lin_E,
                       {c.V("VL_TOT_DEBITOS", 2), c.V("VL_AJ_DEBITOS", 2), c.V("VL_TOT_AJ_DEBITOS", 2),
                        c.V("VL_ESTORNOS_CRED", 2), c.V("VL_TOT_CREDITOS", 2), c.V("VL_AJ_CREDITOS", 2),
                        c.V("VL_TOT_AJ_CREDITOS", 2), c.V("VL_ESTORNOS_DEB", 2), c.V("VL_SLD_CREDOR_ANT", 2),
                        c.V("VL_SLD_APURADO", 2), c.V("VL_TOT_DED", 2), c.V("VL_ICMS_RECOLHER", 2),
                        c.V("VL_SLD_CREDOR_TRANSPORTAR", 2), c.V("DEB_ESP", 2)});
            if (!comE116)
                continue;
            TCursor e116 = Abre(QStringLiteral("REG_E116"), c.ID());
            while (e116.Proximo())
                GravaLinha("E116", m_c.Qtd_Lin_E,
                           {e116.T("COD_OR"), e116.V("VL_OR", 2), e116.D("DT_VCTO"), e116.T("COD_REC"),
                            e116.T("NUM_PROC"), e116.T("IND_PROC"), e116.T("PROC"), e116.T("TXT_COMPL"),
                            e116.T("MES_REF")});
        }
    }
    ++m_c.Qtd_Lin_E;
    FechaBloco(QStringLiteral("E"), m_c.Qtd_Lin_E);
}

void TEscritorSped::GravaBlocoH()
{
    AbreBloco(QStringLiteral("H"));
    m_c.Qtd_Lin_H = 1;
    {
        TCursor c = Abre(QStringLiteral("REG_H005"));
        while (c.Proximo())
            GravaLinha("H005", m_c.Qtd_Lin_H, {c.D("DT_INV"), c.V("VL_INV", 2), QStringLiteral("01")});
    }
    {
        QSqlQuery &unidade = m_dtm.Prepara(QStringLiteral("SELECT UNID_INV FROM REG_0200\nWHERE COD_ITEM=:COD_ITE"));
        TCursor c = Abre(QStringLiteral("REG_H010"));
        while (c.Proximo()) {
            const QString item = c.T("COD_ITEM");
            unidade.bindValue(QStringLiteral(":COD_ITE"), item);
            m_dtm.Executa(unidade);
            const QString unid = TBancoTrabalho::Proximo(unidade) ? unidade.value(0).toString() : QString();
            unidade.finish();
            GravaLinha("H010", m_c.Qtd_Lin_H,
                       {item, unid, c.V("QTD", 3), c.V("VL_UNIT", 6), c.V("VL_ITEM", 2), c.T("IND_PROP"),
                        c.T("COD_PART"), QString(), QStringLiteral("0"), c.V("VL_ITEM_IR", 2)});
        }
    }
    ++m_c.Qtd_Lin_H;
    FechaBloco(QStringLiteral("H"), m_c.Qtd_Lin_H);
}

void TEscritorSped::GravaBloco1()
{
    const int versao = VersaoLeiaute();
    const bool com1600 = m_ctx.Cb1600 && versao <= 15;
    const bool com1601 = versao > 15;

    // The block has data when one of its lines will be written: a total of
    // nothing is not (LinhasAEscrever).
    AbreBloco(QStringLiteral("1"));
    m_c.Qtd_Lin_1 = 1;

    {
        TCursor c = Abre(QStringLiteral("REG_1010"));
        while (c.Proximo()) {
            GravaLinha("1010", m_c.Qtd_Lin_1,
                       {c.T("IND_EXP"), c.T("IND_CCRF"), c.T("IND_COMB"), c.T("IND_USINA"), c.T("IND_VA"), c.T("IND_EE"),
                        c.T("IND_CART"), c.T("IND_FORM"), c.T("IND_AER"), c.T("IND_GIAF1"), c.T("IND_GIAF3"),
                        c.T("IND_GIAF4"), c.T("IND_REST_RESSARC_COMPL_ICMS")});
        }
    }
    if (com1600) {
        TCursor c = Abre(QStringLiteral("REG_1600"));
        while (c.Proximo()) {
            if (c.N("TOT_CREDITO") <= 0 && c.N("TOT_DEBITO") <= 0)
                continue;
            GravaLinha("1600", m_c.Qtd_Lin_1,
                       {c.T("COD_PART"), c.V("TOT_CREDITO", 2), c.V("TOT_DEBITO", 2)});
        }
    }
    if (com1601) {
        TCursor c = Abre(QStringLiteral("REG_1601"));
        while (c.Proximo()) {
            if (c.N("TOT_VS") <= 0 && c.N("TOT_ISS") <= 0 && c.N("TOT_OUTROS") <= 0)
                continue;
            GravaLinha("1601", m_c.Qtd_Lin_1,
                       {c.T("COD_PART_IP"), c.T("COD_PART_IT"), c.V("TOT_VS", 2), c.V("TOT_ISS", 2),
                        c.V("TOT_OUTROS", 2)});
        }
    }
    ++m_c.Qtd_Lin_1;
    FechaBloco(QStringLiteral("1"), m_c.Qtd_Lin_1);
}
