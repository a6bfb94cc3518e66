// Registro de Entradas (models 1 and 1-A) and Registro de Saídas (models 2
// and 2-A): the document lines in chronological order, then the totals by
// CFOP (with the groups' subtotals) and by rate.
#include "livros/CorpoLivros.h"
#include "livros/OrdemLivro.h"

using namespace FormatoLivro;

namespace {

QList<ColunaLivro> Colunas(bool saida, bool ipi)
{
    const QString doc = QStringLiteral("Documento fiscal");
    const QString parte = saida ? QStringLiteral("Destinatário") : QStringLiteral("Emitente");
    const QString data = QStringLiteral("00/00/0000");
    QList<ColunaLivro> c;
    if (!saida)
        c << ColunaLivro{QStringLiteral("Data da entrada"), 1, false, data};
    c << ColunaLivro{QStringLiteral("Espécie (mod.)"), 1, false, QStringLiteral("99"), doc}
      << ColunaLivro{QStringLiteral("Série"), 1, false, QStringLiteral("999999999"), doc}
      << ColunaLivro{saida ? QStringLiteral("Números") : QStringLiteral("Número"), 1, false,
                     saida ? QStringLiteral("999999 a 999999") : QStringLiteral("999999999"), doc}
      << ColunaLivro{saida ? QStringLiteral("Data") : QStringLiteral("Data do documento"), 1, false, data, doc}
      << ColunaLivro{QStringLiteral("Nome"), 3, false, QString(), parte}
      << ColunaLivro{QStringLiteral("CNPJ/CPF e IE"), 1, false, QStringLiteral("00.000.000/0000-00"), parte}
      << ColunaLivro{QStringLiteral("UF"), 1, false, QStringLiteral("UF"), parte};
    QList<ColunaLivro> valores = CorpoLivros::ColunasValores(ipi, QStringLiteral("9.999.999,99"),
                                                             saida ? QStringLiteral("Imposto debitado")
                                                                   : QStringLiteral("Imposto creditado"));
    c << valores.takeFirst() << ColunaLivro{QStringLiteral("CFOP"), 1, false, QStringLiteral("9999")};
    valores.insert(1, ColunaLivro{QStringLiteral("Alíq. (%)"), 1, true, QStringLiteral("00,00"),
                                  QStringLiteral("ICMS - valores fiscais")});
    c << valores << ColunaLivro{QStringLiteral("Observações"), saida ? 4.0 : 3.0};
    return c;
}

QString Observacoes(const LinhaLivro &l)
{
    QStringList o;
    if (!l.observacao.isEmpty())
        o << l.observacao;
    if (l.comValores && l.valores.st != 0)
        o << (l.saida ? QStringLiteral("ICMS ST retido: %1") : QStringLiteral("ICMS ST: %1")).arg(Reais(l.valores.st));
    return o.join(QStringLiteral("; "));
}

QStringList Celulas(const LinhaLivro &l, bool ipi)
{
    QStringList c;
    if (!l.saida)
        c << Data(l.data);
    const QString numero = l.numeroFinal.isEmpty() || l.numeroFinal == l.numero
                               ? l.numero
                               : l.numero.isEmpty() ? QStringLiteral("até %1").arg(l.numeroFinal)
                                                    : QStringLiteral("%1 a %2").arg(l.numero, l.numeroFinal);
    QString identificacao = Documento(l.documento);
    if (!l.ie.isEmpty())
        identificacao += (identificacao.isEmpty() ? QStringLiteral("IE ") : QStringLiteral("\nIE ")) + l.ie;
    c << l.modelo << l.serie << numero << Data(l.dataDocumento.isValid() ? l.dataDocumento : l.data) << l.nome
      << identificacao << l.uf;
    if (l.comValores) {
        const QStringList v = CorpoLivros::Valores(l.valores, ipi);
        c << v.first() << l.cfop << v.at(1) << Aliquota(l.aliquota) << v.mid(2);
    } else {
        c << QString() << l.cfop;
        for (int i = 0; i < (ipi ? 9 : 5); ++i)
            c << QString();
    }
    c << Observacoes(l);
    return c;
}

} // namespace

QString CorpoLivros::Documentos(PaginaLivro &p, bool saida, const ResumoEfd &r)
{
    const TotaisLivro &t = saida ? r.saidas : r.entradas;
    const bool ipi = r.empresa.industrial;
    const double pontos = ipi ? 6 : 6.5;
    p.Titulo(QStringLiteral("Documentos fiscais"));
    if (t.linhas == 0) {
        p.Texto(QStringLiteral("Sem movimento no período."));
    } else {
        p.Colunas(Colunas(saida, ipi), pontos);
        const QString erro = r.ordem->Documentos(saida, [&](const LinhaLivro &l) { p.Linha(Celulas(l, ipi)); });
        if (!erro.isEmpty())
            return erro;
        p.Colunas({});
    }
    p.Espaco();
    const QString imposto = saida ? QStringLiteral("Imposto debitado") : QStringLiteral("Imposto creditado");
    p.Titulo(QStringLiteral("Totais por CFOP"));
    TabelaCfop(p, t.porCfop, t.total, ipi, imposto, QStringLiteral("Total"));
    p.Espaco();
    p.Titulo(QStringLiteral("Totais por alíquota"));
    p.Colunas(QList<ColunaLivro>{{QStringLiteral("Alíquota (%)"), 1, false, QStringLiteral("Subtotal 0.000")}}
                  + ColunasValores(ipi, QStringLiteral("999.999.999,99"), imposto),
              ipi ? 6.5 : 7);
    if (t.porAliquota.isEmpty())
        p.Linha({QStringLiteral("Sem movimento")});
    for (auto it = t.porAliquota.cbegin(); it != t.porAliquota.cend(); ++it)
        p.Linha(QStringList{Aliquota(it.key())} + Valores(it.value(), ipi));
    p.Colunas({});
    p.Espaco();
    p.Titulo(QStringLiteral("Total do período"), 1);
    p.Colunas(QList<ColunaLivro>{{QString(), 1, false, QStringLiteral("Total do período")}}
                  + ColunasValores(ipi, QStringLiteral("999.999.999,99"), imposto),
              ipi ? 6.5 : 7);
    p.Linha(QStringList{QStringLiteral("Total do período")} + Valores(t.total, ipi), true);
    p.Colunas({});
    if (t.total.st != 0) {
        p.Espaco();
        p.Texto((saida ? QStringLiteral("Observações: ICMS retido por substituição tributária nas saídas do período: %1.")
                       : QStringLiteral("Observações: ICMS de substituição tributária nas entradas do período: %1."))
                    .arg(Reais(t.total.st)));
    }
    return {};
}
