/*
 * Reads the staged registers back into totals and lays them out as a text report. Le runs grouped
 * queries over the staging tables, gathers amounts by CFOP in two sorted maps, and closes them
 * into the incoming and outgoing sides; Texto then formats the result. Money is held as whole
 * centavos from the SQL onward, so the sums are exact. Le does not fill the duration, the line
 * count or the register list, so these must be set before Texto is called.
 */
#include "ResumoGeracao.h"

#include "TdtmSPED.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// Documents that carry no amount: cancelled, denied or numbering not used.
const QString kSemValor = QStringLiteral("('02','03','04','05')");

// Rounds each row before it is summed: 10.25 becomes 1025. Summing the floating-point amounts
// first would let small binary errors pile up. NULL counts as zero.
QString Centavos(const QString &coluna)
{
    return QStringLiteral("CAST(ROUND(COALESCE(%1,0)*100) AS INTEGER)").arg(coluna);
}

// Appends one entry per model and situation, with NULL shown as an empty text. The register name
// becomes part of the table name, so it must be a known constant.
void LeDocumentos(TdtmSPED &staging, const QString &reg, QList<TResumoGeracao::Documentos> &lista)
{
    QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT COALESCE(COD_MOD,''),COALESCE(COD_SIT,''),COUNT(*) FROM REG_")
                                   + reg + QStringLiteral(" GROUP BY 1,2 ORDER BY 1,2"));
    staging.Executa(q);
    while (TdtmSPED::Proximo(q))
        lista.append({reg, q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    q.finish();
}

void Acumula(QMap<QString, TResumoGeracao::Cfop> &mapa, const QString &cfop, qint64 valor, qint64 icms)
{
    // The index operator creates the entry on first use, so amounts from C190 and C490 under the
    // same CFOP add up in one place.
    TResumoGeracao::Cfop &c = mapa[cfop];
    c.cfop = cfop;
    c.valor += valor;
    c.icms += icms;
}

void Fecha(TResumoGeracao::Operacao &op, const QMap<QString, TResumoGeracao::Cfop> &mapa)
{
    // QMap iterates in key order, which lists the CFOPs ascending. The side's ICMS is the sum of
    // these lines; its document amount comes from VL_DOC instead.
    for (const TResumoGeracao::Cfop &c : mapa) {
        op.porCfop.append(c);
        op.icms += c.icms;
    }
}

} // namespace

QString TResumoGeracao::Inteiro(qint64 n)
{
    QString digitos = QString::number(n < 0 ? -n : n);
    // Works from the right so earlier insertions do not shift later positions: 1234567 gets a dot
    // at 4, then at 1, giving 1.234.567.
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, u'.');
    return n < 0 ? u'-' + digitos : digitos;
}

QString TResumoGeracao::Valor(qint64 centavos)
{
    // The sign is set aside first, because -50 / 100 is 0 and would lose it: -50 gives "-0,50".
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    const QString texto = Inteiro(absoluto / 100) + u',' + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0'));
    return centavos < 0 ? u'-' + texto : texto;
}

QString TResumoGeracao::Tempo(qint64 ms)
{
    // Rounds to the nearest second, so 1499 ms gives 1 and 1500 ms gives 2; negative durations
    // become zero.
    const qint64 s = qMax<qint64>(0, (ms + 500) / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar(u'0'))
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

qint64 TResumoGeracao::QtdDocumentos() const
{
    qint64 n = 0;
    for (const Documentos &d : documentos)
        n += d.quantidade;
    return n;
}

qint64 TResumoGeracao::QtdRegistro(const QString &reg) const
{
    for (const Registro &r : registros)
        if (r.reg == reg)
            return r.quantidade;
    return 0;
}

TResumoGeracao TResumoGeracao::Le(TdtmSPED &staging)
{
    TResumoGeracao r;
    LeDocumentos(staging, QStringLiteral("C100"), r.documentos);
    LeDocumentos(staging, QStringLiteral("C460"), r.documentos);

    {
        // Documents without an amount still count, but add zero. A NULL situation is not in the
        // list and keeps its amount.
        QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT IND_OPER,COUNT(*),SUM(CASE WHEN COD_SIT IN ") + kSemValor
                                       + QStringLiteral(" THEN 0 ELSE ") + Centavos(QStringLiteral("VL_DOC"))
                                       + QStringLiteral(" END) FROM REG_C100 GROUP BY IND_OPER"));
        staging.Executa(q);
        while (TdtmSPED::Proximo(q)) {
            // Whatever is not "0", NULL included, goes to the outgoing side, so several groups may
            // add to it.
            Operacao &op = q.value(0).toString() == u"0" ? r.entradas : r.saidas;
            op.documentos += q.value(1).toLongLong();
            op.valorDocumentos += q.value(2).toLongLong();
        }
        q.finish();
    }
    {
        QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT COUNT(*),SUM(CASE WHEN COD_SIT IN ") + kSemValor
                                       + QStringLiteral(" THEN 0 ELSE ") + Centavos(QStringLiteral("VL_DOC"))
                                       + QStringLiteral(" END) FROM REG_C460"));
        staging.Executa(q);
        // An aggregate without GROUP BY returns a row even for an empty table; its NULL sum then
        // reads as 0.
        if (TdtmSPED::Proximo(q)) {
            r.saidas.documentos += q.value(0).toLongLong();
            r.saidas.valorDocumentos += q.value(1).toLongLong();
        }
        q.finish();
    }

    QMap<QString, Cfop> saidas;
    QMap<QString, Cfop> entradas;
    {
        // The direction is taken from the parent C100, so each C190 row needs a valid ID_PAI to be
        // counted.
        QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT P.IND_OPER,COALESCE(A.CFOP,''),SUM(")
                                       + Centavos(QStringLiteral("A.VL_OPR")) + QStringLiteral("),SUM(")
                                       + Centavos(QStringLiteral("A.VL_ICMS"))
                                       + QStringLiteral(") FROM REG_C190 A JOIN REG_C100 P ON P.ID=A.ID_PAI "
                                                        "GROUP BY 1,2"));
        staging.Executa(q);
        while (TdtmSPED::Proximo(q))
            Acumula(q.value(0).toString() == u"0" ? entradas : saidas, q.value(1).toString(), q.value(2).toLongLong(),
                    q.value(3).toLongLong());
        q.finish();
    }
    {
        QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT COALESCE(CFOP,''),SUM(") + Centavos(QStringLiteral("VL_OPR"))
                                       + QStringLiteral("),SUM(") + Centavos(QStringLiteral("VL_ICMS"))
                                       + QStringLiteral(") FROM REG_C490 GROUP BY 1"));
        staging.Executa(q);
        while (TdtmSPED::Proximo(q))
            Acumula(saidas, q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong());
        q.finish();
    }
    // Must follow both CFOP queries, or the C490 amounts would be left out.
    Fecha(r.saidas, saidas);
    Fecha(r.entradas, entradas);

    r.inventario = staging.ContaLinhas(QStringLiteral("SELECT SUM(") + Centavos(QStringLiteral("VL_INV"))
                                       + QStringLiteral(") FROM REG_H005"));
    return r;
}

QStringList TResumoGeracao::Texto() const
{
    QStringList l;
    l << QStringLiteral("Resumo da geração");
    l << QStringLiteral("    Tempo da geração: ") + Tempo(duracaoMs);
    l << QStringLiteral("    Linhas do arquivo: ") + Inteiro(linhas);
    l << QStringLiteral("    Registros:");
    for (const Registro &r : registros)
        l << QStringLiteral("        %1 %2").arg(r.reg).arg(Inteiro(r.quantidade), 12);
    l << QStringLiteral("    Documentos: ") + Inteiro(QtdDocumentos());
    for (const Documentos &d : documentos)
        l << QStringLiteral("        %1 modelo %2 situação %3 %4")
                 .arg(d.reg, d.modelo.leftJustified(2), d.situacao.leftJustified(2))
                 .arg(Inteiro(d.quantidade), 10);
    const auto operacao = [&l](const QString &nome, const Operacao &op) {
        l << QStringLiteral("    %1: %2 documentos, valor %3, ICMS %4")
                 .arg(nome, Inteiro(op.documentos), Valor(op.valorDocumentos), Valor(op.icms));
        for (const Cfop &c : op.porCfop)
            l << QStringLiteral("        CFOP %1: valor %2, ICMS %3").arg(c.cfop, Valor(c.valor), Valor(c.icms));
    };
    operacao(QStringLiteral("Saídas"), saidas);
    operacao(QStringLiteral("Entradas"), entradas);
    l << QStringLiteral("    Inventário: ") + Valor(inventario);
    return l;
}
