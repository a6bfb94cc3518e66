#include "CalculoIcms.h"

#include "ResumoGeracao.h"

#include "ErroSped.h"
#include "TStr.h"
#include "TdtmSPED.h"

#include <QRegularExpression>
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
void LeTudo(TdtmSPED &dtm, const QString &sql, F porLinha)
{
    QSqlQuery &q = dtm.Prepara(sql);
    dtm.Executa(q);
    while (TdtmSPED::Proximo(q))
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

TCalculoIcms::TCalculoIcms(TdtmSPED &dtm, const TOpcoesGeracao &opcoes) : m_dtm(dtm), m_opcoes(opcoes)
{
}

TCalculoIcms::Totais TCalculoIcms::Apura()
{
    qint64 debitos = 0;
    qint64 creditos = 0;
    LeTudo(m_dtm, kSqlC190, [&](QSqlQuery &q) {
        const QString cfop = q.value(0).toString().trimmed();
        const qint64 icms = Centavos(q.value(1).toDouble());
        // Credit reversals (5605) are credits and debit transfers (1605) debits.
        if (cfop == u"5605")
            creditos += icms;
        else if (cfop == u"1605")
            debitos += icms;
        else if (cfop.startsWith(u'5') || cfop.startsWith(u'6') || cfop.startsWith(u'7'))
            debitos += icms;
        else if (cfop.startsWith(u'1') || cfop.startsWith(u'2') || cfop.startsWith(u'3'))
            creditos += icms;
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
    m_dtm.Insere(QStringLiteral("REG_E110"),
                 {{QStringLiteral("ID"), idE110},
                  {QStringLiteral("REG"), QStringLiteral("E110")},
                  {QStringLiteral("VL_TOT_DEBITOS"), reais(m_totais.Debitos)},
                  {QStringLiteral("VL_AJ_DEBITOS"), 0.0},
                  {QStringLiteral("VL_TOT_AJ_DEBITOS"), 0.0},
                  {QStringLiteral("VL_ESTORNOS_CRED"), 0.0},
                  {QStringLiteral("VL_TOT_CREDITOS"), reais(m_totais.Creditos)},
                  {QStringLiteral("VL_AJ_CREDITOS"), 0.0},
                  {QStringLiteral("VL_TOT_AJ_CREDITOS"), 0.0},
                  {QStringLiteral("VL_ESTORNOS_DEB"), 0.0},
                  {QStringLiteral("VL_SLD_CREDOR_ANT"), reais(m_totais.SaldoCredorAnterior)},
                  {QStringLiteral("VL_SLD_APURADO"), reais(m_totais.SaldoApurado)},
                  {QStringLiteral("VL_TOT_DED"), 0.0},
                  {QStringLiteral("VL_ICMS_RECOLHER"), reais(m_totais.IcmsRecolher)},
                  {QStringLiteral("VL_SLD_CREDOR_TRANSPORTAR"), reais(m_totais.SaldoCredorTransportar)},
                  {QStringLiteral("DEB_ESP"), 0.0}});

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

    m_dtm.Insere(QStringLiteral("REG_E116"), {{QStringLiteral("ID"), m_dtm.ProximoID(QStringLiteral("REG_E116"))},
                                              {QStringLiteral("ID_PAI"), idE110},
                                              {QStringLiteral("REG"), QStringLiteral("E116")},
                                              {QStringLiteral("COD_OR"), QStringLiteral("000")},
                                              {QStringLiteral("VL_OR"), reais(m_totais.IcmsRecolher)},
                                              {QStringLiteral("DT_VCTO"), vencimento},
                                              {QStringLiteral("COD_REC"), receita},
                                              {QStringLiteral("NUM_PROC"), QString()},
                                              {QStringLiteral("IND_PROC"), QString()},
                                              {QStringLiteral("PROC"), QString()},
                                              {QStringLiteral("TXT_COMPL"), QString()},
                                              {QStringLiteral("MES_REF"), fimPeriodo.toString(QStringLiteral("MMyyyy"))}});
    return erros;
}

QDate TCalculoIcms::Vencimento(const QDate &fimPeriodo, int dia)
{
    const QDate seguinte = QDate(fimPeriodo.year(), fimPeriodo.month(), 1).addMonths(1);
    return QDate(seguinte.year(), seguinte.month(), qBound(1, dia, seguinte.daysInMonth()));
}

QString TCalculoIcms::Valor(qint64 centavos)
{
    return TStr::FormataValor(double(centavos) / 100.0, 2);
}

std::optional<qint64> TCalculoIcms::LeValor(const QString &texto)
{
    // Plain digits with "," or "." before the cents, or thousands grouped by
    // "." with "," before the cents. A comma that groups ("1,234.56") is
    // refused: read the Brazilian way it would be a decimal comma.
    static const QRegularExpression simples(QStringLiteral("^(\\d{1,13})(?:[.,](\\d{0,2}))?$"));
    static const QRegularExpression agrupado(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+)(?:,(\\d{0,2}))?$"));
    const QString t = texto.trimmed();
    QRegularExpressionMatch m = simples.match(t);
    if (!m.hasMatch())
        m = agrupado.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString inteiro = m.captured(1).remove(u'.');
    if (inteiro.size() > 13)
        return std::nullopt;
    const QString decimais = m.captured(2).leftJustified(2, u'0');
    return inteiro.toLongLong() * 100 + decimais.toLongLong();
}

qint64 TCalculoIcms::Centavos(double valor)
{
    // The digits the writer puts in the file, so the sums are those of the lines.
    QString t = TStr::FormataValor(valor, 2);
    t.remove(u',');
    return t.toLongLong();
}
