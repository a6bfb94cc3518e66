#include "generation/families/LoteC173.h"

#include "generation/ContextoRun.h"
#include "staging/BancoTrabalho.h"

void TLoteC173::Grava(TContextoRun &ctx, qint64 idC170) const
{
    if (lote.isEmpty())
        return;
    ctx.DefineReg(QStringLiteral("C173"));
    ctx.MostraProgresso(QStringLiteral("L"));
    TBancoTrabalho &dtm = ctx.Staging();
    dtm.Insere(QStringLiteral("REG_C173"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_C173"))},
                                            {QStringLiteral("ID_PAI"), idC170},
                                            {QStringLiteral("REG"), QStringLiteral("C173")},
                                            {QStringLiteral("LOTE_MED"), lote},
                                            {QStringLiteral("QTD_ITEM"), quantidade},
                                            {QStringLiteral("DT_FAB"), fabricacao},
                                            {QStringLiteral("DT_VAL"), validade},
                                            {QStringLiteral("IND_MED"), indMed},
                                            {QStringLiteral("TP_PROD"), tpProd},
                                            {QStringLiteral("VL_TAB_MAX"), precoTabela}});
}
