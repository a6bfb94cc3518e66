// ICMS assessment: E100 (the period), E110 (all zero) and E116 (nothing due);
// with the assessment asked for, E110 and E116 come from TCalculoIcms.
#include "generation/families/ApuracaoIcms.h"
#include "generation/RegistrosStaging.h"

#include "generation/ContextoRun.h"
#include "staging/BancoTrabalho.h"

void TApuracaoIcms::GravaREG_E100()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_E100"));
    const QDate inicio = m_ctx.Inicio();
    const QDate fim = m_ctx.Fim();
    TBancoTrabalho &dtm = m_ctx.Staging();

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
    // Nothing assessed: every amount zero.
    TLinhaE110{.VL_TOT_DEBITOS = 0.0, .VL_AJ_DEBITOS = 0.0, .VL_TOT_AJ_DEBITOS = 0.0, .VL_ESTORNOS_CRED = 0.0,
               .VL_TOT_CREDITOS = 0.0, .VL_AJ_CREDITOS = 0.0, .VL_TOT_AJ_CREDITOS = 0.0, .VL_ESTORNOS_DEB = 0.0,
               .VL_SLD_CREDOR_ANT = 0.0, .VL_SLD_APURADO = 0.0, .VL_TOT_DED = 0.0, .VL_ICMS_RECOLHER = 0.0,
               .VL_SLD_CREDOR_TRANSPORTAR = 0.0, .DEB_ESP = 0.0}
        .Grava(dtm, idE110, QVariant());

    m_ctx.DefineReg(QStringLiteral("E116"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    TLinhaE116{
        .COD_OR = QStringLiteral("000"),
        .VL_OR = 0.0,
        .DT_VCTO = fim,
        .COD_REC = QStringLiteral("0"),
        .NUM_PROC = QString(),
        .IND_PROC = QString(),
        .PROC = QString(),
        .TXT_COMPL = QString(),
        .MES_REF = fim.toString(QStringLiteral("MMyyyy")),
    }.Grava(dtm, dtm.ProximoID(QStringLiteral("REG_E116")), idE110);
}
