// The comparison's findings and summary as text.
#include "conferencia/TConferenciaXml.h"
#include "common/TStr.h"

#include "tax/RegrasIcms.h"

namespace {

QString Reais(qint64 centavos)
{
    return QStringLiteral("R$ ") + RegrasIcms::Valor(centavos);
}

QString Grupo(const char *titulo, const TGrupoConferencia &g)
{
    return QStringLiteral("%1: %2 (valor %3, ICMS %4)")
        .arg(QString::fromUtf8(titulo), TStr::Quantidade(g.qtd, "nota", "notas"), Reais(g.valor), Reais(g.icms));
}

// What identifies the note of a finding: "chave ..., emitente ..., 10/01/2024, R$ 1,00, nota.xml".
QString Identificacao(const TAchadoXml &a, bool comChave)
{
    QStringList nota;
    if (comChave && !a.chave.isEmpty())
        nota << QStringLiteral("chave ") + a.chave;
    if (!a.participante.isEmpty())
        nota << a.papel + u' ' + a.participante;
    if (a.data.isValid())
        nota << a.data.toString(QStringLiteral("dd/MM/yyyy"));
    if (a.valor >= 0)
        nota << Reais(a.valor);
    if ((a.ocorrencia.linha > 0 || !a.chave.isEmpty()) && !a.origem.isEmpty())
        nota << a.origem;
    return nota.join(QStringLiteral(", "));
}

} // namespace

QString TAchadoXml::Texto() const
{
    const TOcorrencia &o = ocorrencia;
    QString t = (o.Erro() ? QStringLiteral("[ERRO ") : QStringLiteral("[ADVE ")) + o.regra + QStringLiteral("] ");
    if (o.linha > 0) {
        t += QStringLiteral("Linha ") + QString::number(o.linha) + QStringLiteral(", ") + o.registro;
        if (!o.campo.isEmpty())
            t += u' ' + o.campo;
    } else if (!chave.isEmpty()) {
        t += QStringLiteral("Chave ") + chave;
    } else {
        t += origem;
    }
    t += QStringLiteral(": ") + o.mensagem;
    if (!o.valor.isEmpty() || !o.esperado.isEmpty()) {
        t += QStringLiteral(" (encontrado: \"") + o.valor + u'"';
        if (!o.esperado.isEmpty())
            t += QStringLiteral("; esperado: \"") + o.esperado + u'"';
        t += u')';
    }
    if (const QString nota = Identificacao(*this, o.linha > 0); !nota.isEmpty())
        t += QStringLiteral(" — ") + nota;
    return t;
}

QStringList TResumoConferencia::Texto() const
{
    QStringList l;
    l << QStringLiteral("XMLs lidos: %1; recusados: %2; outros documentos: %3; outros arquivos: %4")
             .arg(xmlsLidos)
             .arg(xmlsRecusados)
             .arg(outrosDocumentos)
             .arg(outrosArquivos);
    l << QStringLiteral("Notas lidas: %1; da empresa: %2; de outras empresas (deixadas de fora): %3; eventos de "
                        "cancelamento: %4")
             .arg(notasLidas)
             .arg(daEmpresa)
             .arg(deOutrasEmpresas)
             .arg(eventosLidos);
    if (foraDoPeriodo > 0 || homologacao > 0)
        l << QStringLiteral("Notas da empresa de outros períodos, não escrituradas: %1; do ambiente de homologação: %2")
                 .arg(foraDoPeriodo)
                 .arg(homologacao);
    l << QStringLiteral("NF-e e NFC-e no arquivo (C100 com chave): %1").arg(documentosNoArquivo);
    l << Grupo("Escrituradas e conferem", conferem);
    l << Grupo("Escrituradas com divergência", divergentes);
    l << Grupo("Entradas autorizadas e não escrituradas", entradasNaoEscrituradas);
    l << Grupo("Saídas autorizadas e não escrituradas", saidasNaoEscrituradas);
    l << Grupo("Canceladas ou denegadas na SEFAZ", canceladas);
    l << Grupo("Escrituradas sem XML na pasta", semXml);
    return l;
}

QString TResultadoConferencia::Resumo() const
{
    return QStringLiteral("Conferência com os XMLs: %1 erros, %2 advertências").arg(qtdErros).arg(qtdAdvertencias);
}

TResultadoValidacao TResultadoConferencia::ComoValidacao() const
{
    TResultadoValidacao v;
    v.lido = lido;
    v.falha = falha;
    v.ocorrencias.reserve(achados.size());
    for (const TAchadoXml &a : achados) {
        TOcorrencia o = a.ocorrencia;
        // What identifies the note goes with the message: the list has no column for it.
        if (const QString nota = Identificacao(a, true); !nota.isEmpty())
            o.mensagem += QStringLiteral(" — ") + nota;
        else if (!a.origem.isEmpty())
            o.mensagem = a.origem + QStringLiteral(": ") + o.mensagem;
        v.ocorrencias.append(std::move(o));
    }
    v.qtdErros = qtdErros;
    v.qtdAdvertencias = qtdAdvertencias;
    return v;
}
