// Block C: documents (C100 and children) and fiscal printers (C400 and children).
#include "writer/TEscritorSped.h"

#include "layout/Leiaute.h"


void TEscritorSped::GravaBlocoC()
{
    AbreBloco(QStringLiteral("C"));
    m_c.Qtd_Lin_C = 1;

    {
        TCursor c100 = Abre(QStringLiteral("REG_C100"));
        while (c100.Proximo())
            GravaC100(c100);
    }
    {
        TCursor c400 = Abre(QStringLiteral("REG_C400"));
        while (c400.Proximo())
            GravaC400(c400);
    }

    ++m_c.Qtd_Lin_C;
    FechaBloco(QStringLiteral("C"), m_c.Qtd_Lin_C);
}

void TEscritorSped::GravaC100(TCursor &c)
{
    const int versao = VersaoLeiaute();
    const QString codSit = c.T("COD_SIT");
    const QString codMod = c.T("COD_MOD");
    // The series of an NF-e or NFC-e has three digits in the file ("1" is "001").
    const QString ser = codMod == u"55" || codMod == u"65" ? c.T("SER").rightJustified(3, u'0') : c.T("SER");
    QStringList campos;
    campos.reserve(28);
    if (codSit == u"02" || codSit == u"04") {
        campos << c.T("IND_OPER") << c.T("IND_EMIT") << QString() << codMod << codSit << ser
               << c.T("NUM_DOC") << c.T("CHV_NFE");
    } else if (codSit == u"05") {
        campos << c.T("IND_OPER") << c.T("IND_EMIT") << QString() << codMod << codSit << ser
               << c.T("NUM_DOC");
    } else {
        const bool nfce = codMod == u"65";
        campos << c.T("IND_OPER") << c.T("IND_EMIT") << (nfce ? QString() : c.T("COD_PART")) << codMod << codSit
               << ser << c.T("NUM_DOC") << c.T("CHV_NFE") << c.D("DT_DOC") << c.D("DT_E_S")
               << c.V("VL_DOC", 2) << c.T("IND_PGTO") << c.V("VL_DESC", 2) << c.V("VL_ABAT_NT", 2)
               << c.V("VL_MERC", 2) << c.T("IND_FRT") << c.V("VL_FRT", 2) << c.V("VL_SEG", 2)
               << c.V("VL_OUT_DA", 2) << c.V("VL_BC_ICMS", 2) << c.V("VL_ICMS", 2);
        if (!nfce)
            campos << c.V("VL_BC_ICMS_ST", 2) << c.V("VL_ICMS_ST", 2) << c.V("VL_IPI", 2) << c.V("VL_PIS", 2)
                   << c.V("VL_COFINS", 2) << c.V("VL_PIS_ST", 2) << c.V("VL_COFINS_ST", 2);
    }
    while (campos.size() < 28)
        campos << QString();
    GravaLinha("C100", m_c.Qtd_Lin_C, campos);

    const qint64 id = c.ID();
    {
        TCursor c101 = Abre(QStringLiteral("REG_C101"), id);
        while (c101.Proximo())
            GravaLinha("C101", m_c.Qtd_Lin_C,
                       {c101.V("VL_FCP_UF_DEST", 2), c101.V("VL_ICMS_UF_DEST", 2), c101.V("VL_ICMS_UF_REM", 2)});
    }
    {
        TCursor c140 = Abre(QStringLiteral("REG_C140"), id);
        while (c140.Proximo()) {
            GravaLinha("C140", m_c.Qtd_Lin_C,
                       {c140.T("IND_EMIT"), c140.T("IND_TIT"), c140.T("DESC_TIT"), c140.T("NUM_TIT"),
                        c140.T("QTD_PARC"), c140.V("VL_TIT", 2)});
            TCursor c141 = Abre(QStringLiteral("REG_C141"), c140.ID());
            while (c141.Proximo())
                GravaLinha("C141", m_c.Qtd_Lin_C,
                           {c141.T("NUM_PARC"), c141.D("DT_VCTO"), c141.V("VL_PARC", 2)});
        }
    }
    {
        TCursor c170 = Abre(QStringLiteral("REG_C170"), id);
        while (c170.Proximo()) {
            QStringList f{c170.T("NUM_ITEM"),       c170.T("COD_ITEM"),         c170.T("DESCR_COMPL"),
                          c170.V("QTD", 5),         c170.T("UNID"),             c170.V("VL_ITEM", 2),
                          c170.V("VL_DESC", 2),     c170.T("IND_MOV"),          c170.T("CST_ICMS"),
                          c170.T("CFOP"),           c170.T("COD_NAT"),          c170.V("VL_BC_ICMS", 2),
                          c170.V("ALIQ_ICMS", 2),   c170.V("VL_ICMS", 2),       c170.V("VL_BC_ICMS_ST", 2),
                          c170.V("ALIQ_ST", 2),     c170.V("VL_ICMS_ST", 2),    c170.T("IND_APUR"),
                          c170.T("CST_IPI"),        c170.T("COD_ENQ"),          c170.V("VL_BC_IPI", 2),
                          c170.V("ALIQ_IPI", 2),    c170.V("VL_IPI", 2),        c170.T("CST_PIS"),
                          c170.V("VL_BC_PIS", 2),   c170.V("ALIQ_PIS_PERC", 2), c170.V("QUANT_BC_PIS", 3),
                          c170.V("ALIQ_PIS_REAIS", 4), c170.V("VL_PIS", 2),    c170.T("CST_COFINS"),
                          c170.V("VL_BC_COFINS", 2), c170.V("ALIQ_COFINS_PERC", 2), c170.V("QUANT_BC_COFINS", 3),
                          c170.V("ALIQ_COFINS_REAIS", 4), c170.V("VL_COFINS", 2), c170.T("COD_CTA"),
                          QStringLiteral("0,00")};
            GravaLinha("C170", m_c.Qtd_Lin_C, f);

            const qint64 idItem = c170.ID();
            {
                TCursor c173 = Abre(QStringLiteral("REG_C173"), idItem);
                while (c173.Proximo())
                    GravaLinha("C173", m_c.Qtd_Lin_C,
                               {c173.T("LOTE_MED"), c173.V("QTD_ITEM", 3), c173.D("DT_FAB"), c173.D("DT_VAL"),
                                c173.T("IND_MED"), c173.T("TP_PROD"), c173.V("VL_TAB_MAX", 2)});
            }
            if (Leiaute::Existe("C180", versao)) {
                TCursor c180 = Abre(QStringLiteral("REG_C180"), idItem);
                while (c180.Proximo())
                    GravaLinha("C180", m_c.Qtd_Lin_C,
                               {c180.T("COD_RESP_RET"), c180.NT("QUANT_CONV"), c180.T("UNID"),
                                c180.NT("VL_UNIT_CONV"), c180.NT("VL_UNIT_ICMS_OP_CONV"),
                                c180.NT("VL_UNIT_BC_ICMS_ST_CONV"), c180.NT("VL_UNIT_ICMS_ST_CONV"),
                                c180.NT("VL_UNIT_FCP_ST_CONV"), c180.T("COD_DA"), c180.T("NUM_DA")});
            }
        }
    }
    if (Leiaute::Existe("C185", versao)) {
        TCursor c185 = Abre(QStringLiteral("REG_C185"), id);
        while (c185.Proximo())
            GravaLinha("C185", m_c.Qtd_Lin_C,
                       {c185.T("NUM_ITEM"), c185.T("COD_ITEM"), c185.T("CST_ICMS"), c185.T("CFOP"),
                        c185.T("COD_MOT_REST_COMPL"), c185.NT("QUANT_CONV"), c185.T("UNID"),
                        c185.NT("VL_UNIT_CONV"), c185.NT("VL_UNIT_ICMS_NA_OPERACAO_CONV"),
                        c185.NT("VL_UNIT_ICMS_OP_CONV"), c185.NT("VL_UNIT_ICMS_OP_ESTOQUE_CONV"),
                        c185.NT("VL_UNIT_ICMS_ST_ESTOQUE_CONV"), c185.NT("VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV"),
                        c185.NT("VL_UNIT_ICMS_ST_CONV_REST"), c185.NT("VL_UNIT_FCP_ST_CONV_REST"),
                        c185.NT("VL_UNIT_ICMS_ST_CONV_COMPL"), c185.NT("VL_UNIT_FCP_ST_CONV_COMPL")});
    }
    {
        TCursor c190 = Abre(QStringLiteral("REG_C190"), id);
        while (c190.Proximo()) {
            const bool semAliquota = c190.N("ALIQ_ICMS") <= 0;
            GravaLinha("C190", m_c.Qtd_Lin_C,
                       {c190.T("CST_ICMS").rightJustified(3, u'0'), c190.T("CFOP"), c190.V("ALIQ_ICMS", 2),
                        c190.V("VL_OPR", 2), semAliquota ? QStringLiteral("0,00") : c190.V("VL_BC_ICMS", 2),
                        c190.V("VL_ICMS", 2), c190.V("VL_BC_ICMS_ST", 2), c190.V("VL_ICMS_ST", 2),
                        c190.V("VL_RED_BC", 2), c190.V("VL_IPI", 2), c190.T("COD_OBS")});
        }
    }
}

void TEscritorSped::GravaC400(TCursor &c400)
{
    const QChar perfil = m_ctx.Perfil;
    GravaLinha("C400", m_c.Qtd_Lin_C,
               {c400.T("COD_MOD"), c400.T("ECF_MOD"), c400.T("ECF_FAB"), c400.T("ECF_CX")});

    TCursor c405 = Abre(QStringLiteral("REG_C405"), c400.ID());
    while (c405.Proximo()) {
        GravaLinha("C405", m_c.Qtd_Lin_C,
                   {c405.D("DT_DOC"), c405.T("CRO"), c405.T("CRZ"), c405.T("NUM_COO_FIN"), c405.V("GT_FIN", 2),
                    c405.V("VL_BRT", 2)});
        const qint64 id405 = c405.ID();
        {
            TCursor c420 = Abre(QStringLiteral("REG_C420"), id405);
            while (c420.Proximo()) {
                GravaLinha("C420", m_c.Qtd_Lin_C,
                           {c420.T("COD_TOT_PAR"), c420.V("VLR_ACUM_TOT", 2), c420.T("NR_TOT"),
                            c420.T("DESCR_NR_TOT")});
                if (perfil == u'B') {
                    TCursor c425 = Abre(QStringLiteral("REG_C425"), c420.ID());
                    while (c425.Proximo())
                        GravaLinha("C425", m_c.Qtd_Lin_C,
                                   {c425.T("COD_ITEM"), c425.V("QTD", 3), c425.T("UNID"), c425.V("VL_ITEM", 2),
                                    c425.V("VL_PIS", 2), c425.V("VL_COFINS", 2)});
                }
            }
        }
        if (perfil == u'A') {
            TCursor c460 = Abre(QStringLiteral("REG_C460"), id405);
            while (c460.Proximo()) {
                if (c460.T("COD_SIT") == u"02") {
                    QStringList f{c460.T("COD_MOD"), c460.T("COD_SIT"), c460.T("NUM_DOC")};
                    for (int i = 0; i < 6; ++i)
                        f << QString();
                    GravaLinha("C460", m_c.Qtd_Lin_C, f);
                    continue;
                }
                GravaLinha("C460", m_c.Qtd_Lin_C,
                           {c460.T("COD_MOD"), c460.T("COD_SIT"), c460.T("NUM_DOC"), c460.D("DT_DOC"),
                            c460.V("VL_DOC", 2), c460.V("VL_PIS", 2), c460.V("VL_COFINS", 2), c460.T("CPF_CNPJ"),
                            c460.T("NOME_ADQ")});
                TCursor c470 = Abre(QStringLiteral("REG_C470"), c460.ID());
                while (c470.Proximo())
                    GravaLinha("C470", m_c.Qtd_Lin_C,
                               {c470.T("COD_ITEM"), c470.V("QTD", 3), c470.V("QTD_CANC", 3), c470.T("UNID"),
                                c470.V("VL_ITEM", 2), c470.T("CST_ICMS"), c470.T("CFOP"), c470.V("ALIQ_ICMS", 2),
                                c470.V("VL_PIS", 2), c470.V("VL_COFINS", 2)});
            }
        }
        {
            TCursor c490 = Abre(QStringLiteral("REG_C490"), id405);
            while (c490.Proximo())
                GravaLinha("C490", m_c.Qtd_Lin_C,
                           {c490.T("CST_ICMS"), c490.T("CFOP"), c490.V("ALIQ_ICMS", 2), c490.V("VL_OPR", 2),
                            c490.V("VL_BC_ICMS", 2), c490.V("VL_ICMS", 2), c490.T("COD_OBS")});
        }
    }
}
