// ICMS assessment: E100 (the period), E110 (all zero) and E116 (nothing due);
// with the assessment asked for, E110 and E116 come from TCalculoIcms.
#include "ApuracaoIcms.h"

#include "ContextoRun.h"
#include "TdtmSPED.h"

void TApuracaoIcms::GravaREG_E100()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_E100"));
    const QDate inicio = m_ctx.Inicio();
    const QDate fim = m_ctx.Fim();
    TdtmSPED &dtm = m_ctx.Staging();

    dtm.Insere(QStringLiteral("REG_E100"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_E100"))},
                                            {QStringLiteral("REG"), QStringLiteral("E100")},
                                            {QStringLiteral("DT_INI"), inicio},
                                            {QStringLiteral("DT_FIN"), fim}});

    // With the assessment asked for, E110 and E116 come from the documents.
    if (m_ctx.Opcoes().ApurarIcms) {
        TCalculoIcms apuracao(dtm, m_ctx.Opcoes());
        const QList<TCalculoIcms::Erro> erros = apuracao.Grava(fim);
        m_ctx.DefineReg(QStringLiteral("E116"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        for (const TCalculoIcms::Erro &e : erros)
            m_ctx.AdicionarErro(e.mensagem, e.dica);
        m_resultado = apuracao.Resultado();
        return;
    }

    const qint64 idE110 = dtm.ProximoID(QStringLiteral("REG_E110"));
    QList<TdtmSPED::Campo> e110{{QStringLiteral("ID"), idE110}, {QStringLiteral("REG"), QStringLiteral("E110")}};
    for (const char *coluna : {"VL_TOT_DEBITOS", "VL_AJ_DEBITOS", "VL_TOT_AJ_DEBITOS", "VL_ESTORNOS_CRED",
                               "VL_TOT_CREDITOS", "VL_AJ_CREDITOS", "VL_TOT_AJ_CREDITOS", "VL_ESTORNOS_DEB",
                               "VL_SLD_CREDOR_ANT", "VL_SLD_APURADO", "VL_TOT_DED", "VL_ICMS_RECOLHER",
                               "VL_SLD_CREDOR_TRANSPORTAR", "DEB_ESP"})
        e110.append({QString::fromLatin1(coluna), 0.0});
    dtm.Insere(QStringLiteral("REG_E110"), e110);

    m_ctx.DefineReg(QStringLiteral("E116"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    dtm.Insere(QStringLiteral("REG_E116"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_E116"))},
                                            {QStringLiteral("ID_PAI"), idE110},
                                            {QStringLiteral("REG"), QStringLiteral("E116")},
                                            {QStringLiteral("COD_OR"), QStringLiteral("000")},
                                            {QStringLiteral("VL_OR"), 0.0},
                                            {QStringLiteral("DT_VCTO"), fim},
                                            {QStringLiteral("COD_REC"), QStringLiteral("0")},
                                            {QStringLiteral("NUM_PROC"), QString()},
                                            {QStringLiteral("IND_PROC"), QString()},
                                            {QStringLiteral("PROC"), QString()},
                                            {QStringLiteral("TXT_COMPL"), QString()},
                                            {QStringLiteral("MES_REF"), fim.toString(QStringLiteral("MMyyyy"))}});
}
