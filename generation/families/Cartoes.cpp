// Card totals per administrator (register 1600), accumulated sale by sale.
#include "generation/families/Cartoes.h"

#include "generation/families/Cadastros.h"
#include "generation/ContextoRun.h"
#include "staging/BancoTrabalho.h"

bool TCartoes::Ativo() const
{
    return m_ctx.Opcoes().Cb1600 && m_ctx.VersaoLeiaute() <= 15;
}

void TCartoes::CarregaAdministradoras()
{
    m_ctx.Cadastros().CarregaParticipantes(u'F', QStringLiteral("SELECT ADMIN_CARTAO FROM TPMOEDAS"));
}

void TCartoes::GravaREG_1600(int venda, const QList<Parcela> &parcelas)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_1600"));
    if (!Ativo())
        return;

    TBancoTrabalho &dtm = m_ctx.Staging();
    for (const Parcela &p : parcelas) {
        if (p.tipo != u"CC" && p.tipo != u"CD")
            continue;
        // A card installment whose payment kind names no administrator has no
        // participant to be declared under: it is reported and left out.
        if (p.administradora.toLongLong() <= 0) {
            m_ctx.AdicionarErro(
                QStringLiteral("[ERRO 1600.01] Parcela de cartão sem administradora (Venda= %1)").arg(venda),
                QStringLiteral("Entrar no cadastro de Moedas e informar a administradora do cartão na "
                               "forma de pagamento da venda:\"%1\"")
                    .arg(venda));
            continue;
        }
        const QString codPart = QStringLiteral("F") + p.administradora;
        m_ctx.Cadastros().Grava0150(codPart);
        const double credito = p.tipo == u"CC" ? p.valor : 0.0;
        const double debito = p.tipo == u"CD" ? p.valor : 0.0;

        QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART FROM REG_1600\nWHERE COD_PART=:COD_PAR"));
        existe.bindValue(QStringLiteral(":COD_PAR"), codPart);
        dtm.Executa(existe);
        const bool temLinha = TBancoTrabalho::Proximo(existe);
        existe.finish();
        if (temLinha) {
            QSqlQuery &soma = dtm.Prepara(QStringLiteral("UPDATE REG_1600 SET\n"
                                                         "TOT_CREDITO=TOT_CREDITO+:TOT_CREDIT,\n"
                                                         "TOT_DEBITO=TOT_DEBITO+:TOT_DEBIT\n"
                                                         "WHERE COD_PART=:COD_PAR"));
            soma.bindValue(QStringLiteral(":TOT_CREDIT"), credito);
            soma.bindValue(QStringLiteral(":TOT_DEBIT"), debito);
            soma.bindValue(QStringLiteral(":COD_PAR"), codPart);
            dtm.Executa(soma);
        } else {
            dtm.Insere(QStringLiteral("REG_1600"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_1600"))},
                                                    {QStringLiteral("REG"), QStringLiteral("1600")},
                                                    {QStringLiteral("COD_PART"), codPart},
                                                    {QStringLiteral("TOT_CREDITO"), credito},
                                                    {QStringLiteral("TOT_DEBITO"), debito}});
        }
    }
}
