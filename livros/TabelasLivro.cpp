// The amount columns and the tables by CFOP that the books share.
#include "livros/CorpoLivros.h"

using namespace FormatoLivro;

QList<ColunaLivro> CorpoLivros::ColunasValores(bool ipi, const QString &amostra, const QString &imposto)
{
    const QString icms = QStringLiteral("ICMS - valores fiscais");
    QList<ColunaLivro> c{{QStringLiteral("Valor contábil"), 1, true, amostra},
                         {QStringLiteral("Base de cálculo"), 1, true, amostra, icms},
                         {imposto, 1, true, amostra, icms},
                         {QStringLiteral("Isentas ou não tributadas"), 1, true, amostra, icms},
                         {QStringLiteral("Outras"), 1, true, amostra, icms}};
    if (ipi) {
        const QString g = QStringLiteral("IPI - valores fiscais");
        c << ColunaLivro{QStringLiteral("Base de cálculo"), 1, true, amostra, g}
          << ColunaLivro{QStringLiteral("IPI"), 1, true, amostra, g}
          << ColunaLivro{QStringLiteral("Isentas ou não tributadas"), 1, true, amostra, g}
          << ColunaLivro{QStringLiteral("Outras"), 1, true, amostra, g};
    }
    return c;
}

QStringList CorpoLivros::Valores(const ValoresLivro &v, bool ipi)
{
    QStringList c{Reais(v.contabil), Reais(v.base), Reais(v.icms), Reais(v.isentas), Reais(v.outras)};
    if (ipi)
        c << Reais(v.baseIpi) << Reais(v.ipi) << Reais(v.isentasIpi) << Reais(v.outrasIpi);
    return c;
}

QString CorpoLivros::GrupoCfop(QChar d)
{
    switch (d.unicode()) {
    case '1': return QStringLiteral("1.000 - Entradas do Estado");
    case '2': return QStringLiteral("2.000 - Entradas de outros Estados");
    case '3': return QStringLiteral("3.000 - Entradas do exterior");
    case '5': return QStringLiteral("5.000 - Saídas para o Estado");
    case '6': return QStringLiteral("6.000 - Saídas para outros Estados");
    case '7': return QStringLiteral("7.000 - Saídas para o exterior");
    default: return QStringLiteral("Sem CFOP");
    }
}

void CorpoLivros::TabelaCfop(PaginaLivro &p, const QMap<QString, ValoresLivro> &porCfop, const ValoresLivro &total,
                             bool ipi, const QString &imposto, const QString &rotuloTotal)
{
    p.Colunas(QList<ColunaLivro>{{QStringLiteral("CFOP"), 1, false, QStringLiteral("Subtotal 0.000")}}
                  + ColunasValores(ipi, QStringLiteral("999.999.999,99"), imposto),
              ipi ? 6.5 : 7);
    if (porCfop.isEmpty())
        p.Linha({QStringLiteral("Sem movimento")});
    ValoresLivro grupo;
    for (auto it = porCfop.cbegin(); it != porCfop.cend(); ++it) {
        const QChar d = it.key().isEmpty() ? QChar() : it.key().front();
        p.Linha(QStringList{it.key().isEmpty() ? QStringLiteral("Sem CFOP") : it.key()} + Valores(it.value(), ipi));
        grupo.Soma(it.value());
        const auto proximo = std::next(it);
        if (proximo == porCfop.cend() || proximo.key().isEmpty() || proximo.key().front() != d) {
            if (!d.isNull())
                p.Linha(QStringList{QStringLiteral("Subtotal %1.000").arg(d)} + Valores(grupo, ipi), true);
            grupo = ValoresLivro{};
        }
    }
    p.Linha(QStringList{rotuloTotal} + Valores(total, ipi), true);
    p.Colunas({});
}
