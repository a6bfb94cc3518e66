#include "generation/CalculoIcms.h"
#include "generation/RegistrosStaging.h"

#include "generation/ResumoGeracao.h"

#include "common/ErroSped.h"
#include "tax/RegrasIcms.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The analytic rows of the documents the file carries in full: cancelled
// (02, 03), denied (04) and voided (05) numbers count nothing.
const QString kSqlC190 = QStringLiteral(
    "SELECT C190.CFOP, C190.VL_ICMS FROM REG_C190 C190\n"
    "INNER JOIN REG_C100 C100 ON C100.ID = C190.ID_PAI\n"
    "WHERE COALESCE(TRIM(C100.COD_SIT),'') NOT IN ('02','03','04','05')");

// The day summaries of the fiscal printers written under their reductions.
const QString kSqlC490 = QStringLiteral(
    "SELECT C490.VL_ICMS FROM REG_C490 C490\n"
    "INNER JOIN REG_C405 C405 ON C405.ID = C490.ID_PAI\n"
    "INNER JOIN REG_C400 C400 ON C400.ID = C405.ID_PAI");

// Reads every row; a cursor that stops on an error is not the end of the rows.
template <typename F>
void LeTudo(TBancoTrabalho &dtm, const QString &sql, F porLinha)
{
    QSqlQuery &q = dtm.Prepara(sql);
    dtm.Executa(q);
    while (TBancoTrabalho::Proximo(q))
        porLinha(q);
    const QSqlError erro = q.lastError();
    q.finish();
    if (erro.isValid())
        throw ESpedErro(QStringLiteral("%1\n%2").arg(erro.text(), sql));
}

} // namespace

TCalculoIcms::Totais TCalculoIcms::Totais::Calcula(qint64 debitos, qint64 creditos, qint64 saldoCredorAnterior)
{
    Totais t;
    t.Debitos = debitos;
    t.Creditos = creditos;
    t.SaldoCredorAnterior = saldoCredorAnterior;
    const qint64 saldo = debitos - creditos - saldoCredorAnterior;
    t.SaldoApurado = qMax<qint64>(0, saldo);
    t.SaldoCredorTransportar = qMax<qint64>(0, -saldo);
    t.IcmsRecolher = t.SaldoApurado;
    return t;
}

QStringList TCalculoIcms::Totais::Resumo() const
{
    // For reading: with the thousands grouped ("1.808.761,48").
    const auto valor = [](qint64 centavos) { return TResumoGeracao::Valor(centavos); };
    return {QStringLiteral("Débitos: ") + valor(Debitos), QStringLiteral("Créditos: ") + valor(Creditos),
            QStringLiteral("Saldo credor anterior: ") + valor(SaldoCredorAnterior),
            QStringLiteral("Saldo credor a transportar: ") + valor(SaldoCredorTransportar),
            QStringLiteral("ICMS a recolher: ") + valor(IcmsRecolher)};
}

TCalculoIcms::TCalculoIcms(TBancoTrabalho &dtm, const TOpcoesGeracao &opcoes) : m_dtm(dtm), m_opcoes(opcoes)
{
}

TCalculoIcms::Totais TCalculoIcms::Apura()
{
    qint64 debitos = 0;
    qint64 creditos = 0;
    LeTudo(m_dtm, kSqlC190, [&](QSqlQuery &q) {
        const qint64 icms = Centavos(q.value(1).toDouble());
        switch (RegrasIcms::DoCfop(q.value(0).toString())) {
        case RegrasIcms::Natureza::Debito:
            debitos += icms;
            break;
        case RegrasIcms::Natureza::Credito:
            creditos += icms;
            break;
        case RegrasIcms::Natureza::Nenhuma:
            break;
        }
    });
    if (m_opcoes.Perfil == u'A')
        LeTudo(m_dtm, kSqlC490, [&](QSqlQuery &q) { debitos += Centavos(q.value(0).toDouble()); });
    m_totais = Totais::Calcula(debitos, creditos, m_opcoes.SaldoCredorAnterior);
    return m_totais;
}

QList<TCalculoIcms::Erro> TCalculoIcms::Grava(const QDate &fimPeriodo)
{
    Apura();
    const auto reais = [](qint64 centavos) { return QVariant(double(centavos) / 100.0); };
    const qint64 idE110 = m_dtm.ProximoID(QStringLiteral("REG_E110"));
    TLinhaE110{
        .VL_TOT_DEBITOS = reais(m_totais.Debitos),
        .VL_AJ_DEBITOS = 0.0,
        .VL_TOT_AJ_DEBITOS = 0.0,
        .VL_ESTORNOS_CRED = 0.0,
        .VL_TOT_CREDITOS = reais(m_totais.Creditos),
        .VL_AJ_CREDITOS = 0.0,
        .VL_TOT_AJ_CREDITOS = 0.0,
        .VL_ESTORNOS_DEB = 0.0,
        .VL_SLD_CREDOR_ANT = reais(m_totais.SaldoCredorAnterior),
        .VL_SLD_APURADO = reais(m_totais.SaldoApurado),
        .VL_TOT_DED = 0.0,
        .VL_ICMS_RECOLHER = reais(m_totais.IcmsRecolher),
        .VL_SLD_CREDOR_TRANSPORTAR = reais(m_totais.SaldoCredorTransportar),
        .DEB_ESP = 0.0,
    }.Grava(m_dtm, idE110, QVariant());

    QList<Erro> erros;
    if (m_totais.IcmsRecolher <= 0)
        return erros;

    const int dia = m_opcoes.DiaVencimentoIcms;
    const QString receita = m_opcoes.CodigoReceitaIcms.trimmed();
    // The two company settings the program cannot know: named where to fill them.
    const QString onde = QStringLiteral("Preencha \"%1\" no quadro \"Apuração do ICMS\" da janela principal "
                                        "(linha de comando: %2)");
    QDate vencimento = fimPeriodo;
    if (dia >= 1 && dia <= 31)
        vencimento = Vencimento(fimPeriodo, dia);
    else
        erros.append({QStringLiteral("[ERRO E116.04] Dia de vencimento do ICMS não informado: vencimento "
                                     "gravado como o último dia do período"),
                      onde.arg(QStringLiteral("Dia de vencimento"), QStringLiteral("--vencimento-icms DIA"))});
    if (receita.isEmpty())
        erros.append({QStringLiteral("[ERRO E116.05] Código de receita do ICMS não informado"),
                      onde.arg(QStringLiteral("Código de receita"), QStringLiteral("--receita-icms CODIGO"))});

    TLinhaE116{
        .COD_OR = QStringLiteral("000"),
        .VL_OR = reais(m_totais.IcmsRecolher),
        .DT_VCTO = vencimento,
        .COD_REC = receita,
        .NUM_PROC = QString(),
        .IND_PROC = QString(),
        .PROC = QString(),
        .TXT_COMPL = QString(),
        .MES_REF = fimPeriodo.toString(QStringLiteral("MMyyyy")),
    }.Grava(m_dtm, m_dtm.ProximoID(QStringLiteral("REG_E116")), idE110);
    return erros;
}

QDate TCalculoIcms::Vencimento(const QDate &fimPeriodo, int dia)
{
    const QDate seguinte = QDate(fimPeriodo.year(), fimPeriodo.month(), 1).addMonths(1);
    return QDate(seguinte.year(), seguinte.month(), qBound(1, dia, seguinte.daysInMonth()));
}

QString TCalculoIcms::Valor(qint64 centavos)
{
    return RegrasIcms::Valor(centavos);
}

qint64 TCalculoIcms::Centavos(double valor)
{
    return RegrasIcms::Centavos(valor);
}
