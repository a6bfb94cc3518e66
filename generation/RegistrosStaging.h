#pragma once

#include "staging/BancoTrabalho.h"

#include <QVariant>

// Typed staging rows of the registers several families stage: one member per
// column of the staging table, named as the column; a member left unset is
// stored as NULL. Grava inserts the row with the given ID and parent (one
// statement for every row of the register, whoever stages it).

struct TLinhaC100
{
    QVariant IND_OPER{}, IND_EMIT{}, COD_PART{}, COD_MOD{}, COD_SIT{}, SER{};
    QVariant NUM_DOC{}, CHV_NFE{}, DT_DOC{}, DT_E_S{}, VL_DOC{}, IND_PGTO{};
    QVariant VL_DESC{}, VL_ABAT_NT{}, VL_MERC{}, IND_FRT{}, VL_FRT{}, VL_SEG{};
    QVariant VL_OUT_DA{}, VL_BC_ICMS{}, VL_ICMS{}, VL_BC_ICMS_ST{}, VL_ICMS_ST{}, VL_IPI{};
    QVariant VL_PIS{}, VL_COFINS{}, VL_PIS_ST{}, VL_COFINS_ST{};

    void Grava(TBancoTrabalho &dtm, qint64 id, const QVariant &idPai) const
    {
        dtm.Insere(QStringLiteral("REG_C100"), {{QStringLiteral("ID"), id},
                                             {QStringLiteral("ID_PAI"), idPai},
                                             {QStringLiteral("REG"), QStringLiteral("C100")},
                                             {QStringLiteral("IND_OPER"), IND_OPER},
                                             {QStringLiteral("IND_EMIT"), IND_EMIT},
                                             {QStringLiteral("COD_PART"), COD_PART},
                                             {QStringLiteral("COD_MOD"), COD_MOD},
                                             {QStringLiteral("COD_SIT"), COD_SIT},
                                             {QStringLiteral("SER"), SER},
                                             {QStringLiteral("NUM_DOC"), NUM_DOC},
                                             {QStringLiteral("CHV_NFE"), CHV_NFE},
                                             {QStringLiteral("DT_DOC"), DT_DOC},
                                             {QStringLiteral("DT_E_S"), DT_E_S},
                                             {QStringLiteral("VL_DOC"), VL_DOC},
                                             {QStringLiteral("IND_PGTO"), IND_PGTO},
                                             {QStringLiteral("VL_DESC"), VL_DESC},
                                             {QStringLiteral("VL_ABAT_NT"), VL_ABAT_NT},
                                             {QStringLiteral("VL_MERC"), VL_MERC},
                                             {QStringLiteral("IND_FRT"), IND_FRT},
                                             {QStringLiteral("VL_FRT"), VL_FRT},
                                             {QStringLiteral("VL_SEG"), VL_SEG},
                                             {QStringLiteral("VL_OUT_DA"), VL_OUT_DA},
                                             {QStringLiteral("VL_BC_ICMS"), VL_BC_ICMS},
                                             {QStringLiteral("VL_ICMS"), VL_ICMS},
                                             {QStringLiteral("VL_BC_ICMS_ST"), VL_BC_ICMS_ST},
                                             {QStringLiteral("VL_ICMS_ST"), VL_ICMS_ST},
                                             {QStringLiteral("VL_IPI"), VL_IPI},
                                             {QStringLiteral("VL_PIS"), VL_PIS},
                                             {QStringLiteral("VL_COFINS"), VL_COFINS},
                                             {QStringLiteral("VL_PIS_ST"), VL_PIS_ST},
                                             {QStringLiteral("VL_COFINS_ST"), VL_COFINS_ST}});
    }
};

struct TLinhaC170
{
    QVariant NUM_ITEM{}, COD_ITEM{}, DESCR_COMPL{}, QTD{}, UNID{}, VL_ITEM{};
    QVariant VL_DESC{}, IND_MOV{}, CST_ICMS{}, CFOP{}, COD_NAT{}, VL_BC_ICMS{};
    QVariant ALIQ_ICMS{}, VL_ICMS{}, VL_BC_ICMS_ST{}, ALIQ_ST{}, VL_ICMS_ST{}, IND_APUR{};
    QVariant CST_IPI{}, COD_ENQ{}, VL_BC_IPI{}, ALIQ_IPI{}, VL_IPI{}, CST_PIS{};
    QVariant VL_BC_PIS{}, ALIQ_PIS_PERC{}, QUANT_BC_PIS{}, ALIQ_PIS_REAIS{}, VL_PIS{}, CST_COFINS{};
    QVariant VL_BC_COFINS{}, ALIQ_COFINS_PERC{}, QUANT_BC_COFINS{}, ALIQ_COFINS_REAIS{}, VL_COFINS{}, COD_CTA{};
    QVariant VL_ABAT_NT{};

    void Grava(TBancoTrabalho &dtm, qint64 id, const QVariant &idPai) const
    {
        dtm.Insere(QStringLiteral("REG_C170"), {{QStringLiteral("ID"), id},
                                             {QStringLiteral("ID_PAI"), idPai},
                                             {QStringLiteral("REG"), QStringLiteral("C170")},
                                             {QStringLiteral("NUM_ITEM"), NUM_ITEM},
                                             {QStringLiteral("COD_ITEM"), COD_ITEM},
                                             {QStringLiteral("DESCR_COMPL"), DESCR_COMPL},
                                             {QStringLiteral("QTD"), QTD},
                                             {QStringLiteral("UNID"), UNID},
                                             {QStringLiteral("VL_ITEM"), VL_ITEM},
                                             {QStringLiteral("VL_DESC"), VL_DESC},
                                             {QStringLiteral("IND_MOV"), IND_MOV},
                                             {QStringLiteral("CST_ICMS"), CST_ICMS},
                                             {QStringLiteral("CFOP"), CFOP},
                                             {QStringLiteral("COD_NAT"), COD_NAT},
                                             {QStringLiteral("VL_BC_ICMS"), VL_BC_ICMS},
                                             {QStringLiteral("ALIQ_ICMS"), ALIQ_ICMS},
                                             {QStringLiteral("VL_ICMS"), VL_ICMS},
                                             {QStringLiteral("VL_BC_ICMS_ST"), VL_BC_ICMS_ST},
                                             {QStringLiteral("ALIQ_ST"), ALIQ_ST},
                                             {QStringLiteral("VL_ICMS_ST"), VL_ICMS_ST},
                                             {QStringLiteral("IND_APUR"), IND_APUR},
                                             {QStringLiteral("CST_IPI"), CST_IPI},
                                             {QStringLiteral("COD_ENQ"), COD_ENQ},
                                             {QStringLiteral("VL_BC_IPI"), VL_BC_IPI},
                                             {QStringLiteral("ALIQ_IPI"), ALIQ_IPI},
                                             {QStringLiteral("VL_IPI"), VL_IPI},
                                             {QStringLiteral("CST_PIS"), CST_PIS},
                                             {QStringLiteral("VL_BC_PIS"), VL_BC_PIS},
                                             {QStringLiteral("ALIQ_PIS_PERC"), ALIQ_PIS_PERC},
                                             {QStringLiteral("QUANT_BC_PIS"), QUANT_BC_PIS},
                                             {QStringLiteral("ALIQ_PIS_REAIS"), ALIQ_PIS_REAIS},
                                             {QStringLiteral("VL_PIS"), VL_PIS},
                                             {QStringLiteral("CST_COFINS"), CST_COFINS},
                                             {QStringLiteral("VL_BC_COFINS"), VL_BC_COFINS},
                                             {QStringLiteral("ALIQ_COFINS_PERC"), ALIQ_COFINS_PERC},
                                             {QStringLiteral("QUANT_BC_COFINS"), QUANT_BC_COFINS},
                                             {QStringLiteral("ALIQ_COFINS_REAIS"), ALIQ_COFINS_REAIS},
                                             {QStringLiteral("VL_COFINS"), VL_COFINS},
                                             {QStringLiteral("COD_CTA"), COD_CTA},
                                             {QStringLiteral("VL_ABAT_NT"), VL_ABAT_NT}});
    }
};

struct TLinhaE110
{
    QVariant VL_TOT_DEBITOS{}, VL_AJ_DEBITOS{}, VL_TOT_AJ_DEBITOS{}, VL_ESTORNOS_CRED{}, VL_TOT_CREDITOS{}, VL_AJ_CREDITOS{};
    QVariant VL_TOT_AJ_CREDITOS{}, VL_ESTORNOS_DEB{}, VL_SLD_CREDOR_ANT{}, VL_SLD_APURADO{}, VL_TOT_DED{}, VL_ICMS_RECOLHER{};
    QVariant VL_SLD_CREDOR_TRANSPORTAR{}, DEB_ESP{};

    void Grava(TBancoTrabalho &dtm, qint64 id, const QVariant &idPai) const
    {
        dtm.Insere(QStringLiteral("REG_E110"), {{QStringLiteral("ID"), id},
                                             {QStringLiteral("ID_PAI"), idPai},
                                             {QStringLiteral("REG"), QStringLiteral("E110")},
                                             {QStringLiteral("VL_TOT_DEBITOS"), VL_TOT_DEBITOS},
                                             {QStringLiteral("VL_AJ_DEBITOS"), VL_AJ_DEBITOS},
                                             {QStringLiteral("VL_TOT_AJ_DEBITOS"), VL_TOT_AJ_DEBITOS},
                                             {QStringLiteral("VL_ESTORNOS_CRED"), VL_ESTORNOS_CRED},
                                             {QStringLiteral("VL_TOT_CREDITOS"), VL_TOT_CREDITOS},
                                             {QStringLiteral("VL_AJ_CREDITOS"), VL_AJ_CREDITOS},
                                             {QStringLiteral("VL_TOT_AJ_CREDITOS"), VL_TOT_AJ_CREDITOS},
                                             {QStringLiteral("VL_ESTORNOS_DEB"), VL_ESTORNOS_DEB},
                                             {QStringLiteral("VL_SLD_CREDOR_ANT"), VL_SLD_CREDOR_ANT},
                                             {QStringLiteral("VL_SLD_APURADO"), VL_SLD_APURADO},
                                             {QStringLiteral("VL_TOT_DED"), VL_TOT_DED},
                                             {QStringLiteral("VL_ICMS_RECOLHER"), VL_ICMS_RECOLHER},
                                             {QStringLiteral("VL_SLD_CREDOR_TRANSPORTAR"), VL_SLD_CREDOR_TRANSPORTAR},
                                             {QStringLiteral("DEB_ESP"), DEB_ESP}});
    }
};

struct TLinhaE116
{
    QVariant COD_OR{}, VL_OR{}, DT_VCTO{}, COD_REC{}, NUM_PROC{}, IND_PROC{};
    QVariant PROC{}, TXT_COMPL{}, MES_REF{};

    void Grava(TBancoTrabalho &dtm, qint64 id, const QVariant &idPai) const
    {
        dtm.Insere(QStringLiteral("REG_E116"), {{QStringLiteral("ID"), id},
                                             {QStringLiteral("ID_PAI"), idPai},
                                             {QStringLiteral("REG"), QStringLiteral("E116")},
                                             {QStringLiteral("COD_OR"), COD_OR},
                                             {QStringLiteral("VL_OR"), VL_OR},
                                             {QStringLiteral("DT_VCTO"), DT_VCTO},
                                             {QStringLiteral("COD_REC"), COD_REC},
                                             {QStringLiteral("NUM_PROC"), NUM_PROC},
                                             {QStringLiteral("IND_PROC"), IND_PROC},
                                             {QStringLiteral("PROC"), PROC},
                                             {QStringLiteral("TXT_COMPL"), TXT_COMPL},
                                             {QStringLiteral("MES_REF"), MES_REF}});
    }
};
