#include "generation/ResumoGeracao.h"

#include "generation/CalculoIcms.h"
#include "staging/BancoTrabalho.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// Documents that carry no amount: cancelled, denied or numbering not used.
const QStringList kSemValor{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05")};

qint64 Centavos(const QVariant &valor)
{
    return valor.isNull() ? 0 : TCalculoIcms::Centavos(valor.toDouble());
}

void LeDocumentos(TBancoTrabalho &staging, const QString &reg, QList<TResumoGeracao::Documentos> &lista)
{
    QSqlQuery &q = staging.Prepara(QStringLiteral("SELECT COALESCE(COD_MOD,''),COALESCE(COD_SIT,''),COUNT(*) FROM REG_")
                                   + reg + QStringLiteral(" GROUP BY 1,2 ORDER BY 1,2"));
    staging.Executa(q);
    while (TBancoTrabalho::Proximo(q))
        lista.append({reg, q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    q.finish();
}

void Acumula(QMap<QString, TResumoGeracao::Cfop> &mapa, const QString &cfop, qint64 valor, qint64 icms)
{
    TResumoGeracao::Cfop &c = mapa[cfop];
    c.cfop = cfop;
    c.valor += valor;
    c.icms += icms;
}

void Fecha(TResumoGeracao::Operacao &op, const QMap<QString, TResumoGeracao::Cfop> &mapa)
{
    for (const TResumoGeracao::Cfop &c : mapa) {
        op.porCfop.append(c);
        op.icms += c.icms;
    }
}

} // namespace

QString TResumoGeracao::Inteiro(qint64 n)
{
    QString digitos = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, u'.');
    return n < 0 ? u'-' + digitos : digitos;
}

QString TResumoGeracao::Valor(qint64 centavos)
{
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    const QString texto = Inteiro(absoluto / 100) + u',' + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0'));
    return centavos < 0 ? u'-' + texto : texto;
}

QString TResumoGeracao::Tempo(qint64 ms)
{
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

TResumoGeracao TResumoGeracao::Le(TBancoTrabalho &staging)
{
    TResumoGeracao r;
    LeDocumentos(staging, QStringLiteral("C100"), r.documentos);
    LeDocumentos(staging, QStringLiteral("C460"), r.documentos);

    // Amounts are summed row by row, each rounded as the writer rounds it, so
    // the totals are those of the file's lines.
    const auto linhas = [&staging](const QString &sql, const auto &porLinha) {
        QSqlQuery &q = staging.Prepara(sql);
        staging.Executa(q);
        while (TBancoTrabalho::Proximo(q))
            porLinha(q);
        q.finish();
    };
    const auto documento = [](Operacao &op, const QSqlQuery &q) {
        ++op.documentos;
        if (!kSemValor.contains(q.value(0).toString()))
            op.valorDocumentos += Centavos(q.value(1));
    };
    linhas(QStringLiteral("SELECT COD_SIT,VL_DOC,IND_OPER FROM REG_C100"), [&](const QSqlQuery &q) {
        documento(q.value(2).toString() == u"0" ? r.entradas : r.saidas, q);
    });
    linhas(QStringLiteral("SELECT COD_SIT,VL_DOC FROM REG_C460"), [&](const QSqlQuery &q) { documento(r.saidas, q); });

    QMap<QString, Cfop> saidas;
    QMap<QString, Cfop> entradas;
    linhas(QStringLiteral("SELECT COALESCE(A.CFOP,''),A.VL_OPR,A.VL_ICMS,P.IND_OPER\n"
                          "FROM REG_C190 A JOIN REG_C100 P ON P.ID=A.ID_PAI"),
           [&](const QSqlQuery &q) {
               Acumula(q.value(3).toString() == u"0" ? entradas : saidas, q.value(0).toString(), Centavos(q.value(1)),
                       Centavos(q.value(2)));
           });
    linhas(QStringLiteral("SELECT COALESCE(CFOP,''),VL_OPR,VL_ICMS FROM REG_C490"), [&](const QSqlQuery &q) {
        Acumula(saidas, q.value(0).toString(), Centavos(q.value(1)), Centavos(q.value(2)));
    });
    Fecha(r.saidas, saidas);
    Fecha(r.entradas, entradas);
    linhas(QStringLiteral("SELECT VL_INV FROM REG_H005"),
           [&](const QSqlQuery &q) { r.inventario += Centavos(q.value(0)); });
    return r;
}

QStringList TResumoGeracao::Texto() const
{
    QStringList l;
    l << QStringLiteral("Resumo da geração");
    l << QStringLiteral("    Tempo da geração: ") + Tempo(duracaoMs);
    if (!leiaute.isEmpty())
        l << QStringLiteral("    Leiaute do arquivo: ") + leiaute;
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
