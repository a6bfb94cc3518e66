#include "app/TPainelResumo.h"

#include "app/TGraficoIcmsCfop.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

const QString kTitulo = QStringLiteral(" Resumo da Geração ");

} // namespace

TPainelResumo::TPainelResumo(QWidget *parent)
    : QGroupBox(kTitulo, parent)
{
    setObjectName(QStringLiteral("grpResumo"));
    auto *l = new QHBoxLayout(this);
    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("tvwResumo"));
    m_lista->setColumnCount(4);
    m_lista->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Qtde"), QStringLiteral("Valor"),
                              QStringLiteral("ICMS")});
    m_lista->setUniformRowHeights(true);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setMinimumWidth(320);
    m_lista->header()->setStretchLastSection(false);
    m_lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm = m_lista->fontMetrics();
    m_lista->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("999.999")) + 12);
    for (int c : {2, 3})
        m_lista->setColumnWidth(c, fm.horizontalAdvance(QStringLiteral("9.999.999,99")) + 12);
    m_lista->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_lista->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_lista->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m_grafico = new TGraficoIcmsCfop(this);
    l->addWidget(m_lista, 5);
    l->addWidget(m_grafico, 3);
}

QString TPainelResumo::NomeSituacao(const QString &codSit)
{
    static const QHash<QString, QString> nomes{
        {QStringLiteral("00"), QStringLiteral("regular")},
        {QStringLiteral("01"), QStringLiteral("extemporâneo")},
        {QStringLiteral("02"), QStringLiteral("cancelado")},
        {QStringLiteral("03"), QStringLiteral("cancelado extemporâneo")},
        {QStringLiteral("04"), QStringLiteral("denegado")},
        {QStringLiteral("05"), QStringLiteral("numeração inutilizada")},
        {QStringLiteral("06"), QStringLiteral("complementar")},
        {QStringLiteral("07"), QStringLiteral("complementar extemporâneo")},
        {QStringLiteral("08"), QStringLiteral("regime especial")},
    };
    return nomes.value(codSit);
}

QString TPainelResumo::NomeModelo(const QString &codMod)
{
    static const QHash<QString, QString> nomes{
        {QStringLiteral("01"), QStringLiteral("NF")},
        {QStringLiteral("1B"), QStringLiteral("NF Avulsa")},
        {QStringLiteral("02"), QStringLiteral("NF Consumidor")},
        {QStringLiteral("2D"), QStringLiteral("Cupom")},
        {QStringLiteral("04"), QStringLiteral("NF Produtor")},
        {QStringLiteral("55"), QStringLiteral("NF-e")},
        {QStringLiteral("65"), QStringLiteral("NFC-e")},
    };
    return nomes.value(codMod);
}

QTreeWidgetItem *TPainelResumo::Linha(QTreeWidgetItem *pai, const QString &item, const QString &quantidade,
                                      const QString &valor, const QString &icms)
{
    auto *no = pai ? new QTreeWidgetItem(pai, {item, quantidade, valor, icms})
                   : new QTreeWidgetItem(m_lista, {item, quantidade, valor, icms});
    for (int c = 1; c < 4; ++c)
        no->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    no->setToolTip(0, item);
    return no;
}

void TPainelResumo::Operacao(const QString &nome, const TResumoGeracao::Operacao &op)
{
    QTreeWidgetItem *no = Linha(nullptr, nome, TResumoGeracao::Inteiro(op.documentos), TResumoGeracao::Valor(op.valorDocumentos),
                                TResumoGeracao::Valor(op.icms));
    for (const TResumoGeracao::Cfop &c : op.porCfop)
        Linha(no, QStringLiteral("CFOP ") + c.cfop, QString(), TResumoGeracao::Valor(c.valor),
              TResumoGeracao::Valor(c.icms));
    no->setExpanded(true);
}

void TPainelResumo::Limpa()
{
    m_lista->clear();
    m_grafico->Limpa();
    setTitle(kTitulo);
}

void TPainelResumo::Mostra(const TResumoGeracao &resumo)
{
    Limpa();
    setTitle(QStringLiteral(" Resumo da Geração: %1 documentos, %2 linhas, em %3 ")
                 .arg(TResumoGeracao::Inteiro(resumo.QtdDocumentos()), TResumoGeracao::Inteiro(resumo.linhas), TResumoGeracao::Tempo(resumo.duracaoMs)));

    QTreeWidgetItem *docs = Linha(nullptr, QStringLiteral("Documentos"), TResumoGeracao::Inteiro(resumo.QtdDocumentos()));
    for (const TResumoGeracao::Documentos &d : resumo.documentos) {
        // "C100 55 NF-e, 00 regular"; the words in full in the tooltip.
        const QString modelo = NomeModelo(d.modelo);
        const QString situacao = NomeSituacao(d.situacao);
        QString curto = d.reg + u' ' + d.modelo;
        QString longo = QStringLiteral("%1 modelo %2").arg(d.reg, d.modelo);
        if (!modelo.isEmpty()) {
            curto += u' ' + modelo;
            longo += QStringLiteral(" (%1)").arg(modelo);
        }
        curto += QStringLiteral(", ") + d.situacao;
        longo += QStringLiteral(", situação ") + d.situacao;
        if (!situacao.isEmpty()) {
            curto += u' ' + situacao;
            longo += QStringLiteral(" (%1)").arg(situacao);
        }
        Linha(docs, curto, TResumoGeracao::Inteiro(d.quantidade))->setToolTip(0, longo);
    }
    docs->setExpanded(true);
    Operacao(QStringLiteral("Saídas"), resumo.saidas);
    Operacao(QStringLiteral("Entradas"), resumo.entradas);
    Linha(nullptr, QStringLiteral("Inventário"), QString(), TResumoGeracao::Valor(resumo.inventario));
    QTreeWidgetItem *regs = Linha(nullptr, QStringLiteral("Registros"), TResumoGeracao::Inteiro(resumo.linhas));
    for (const TResumoGeracao::Registro &r : resumo.registros)
        Linha(regs, r.reg, TResumoGeracao::Inteiro(r.quantidade));
    Linha(nullptr, QStringLiteral("Tempo da geração"), TResumoGeracao::Tempo(resumo.duracaoMs));
    // The amount columns widen to their largest figure (tens of millions
    // included), never below their usual width.
    for (int c = 1; c <= 3; ++c) {
        const int antes = m_lista->columnWidth(c);
        m_lista->resizeColumnToContents(c);
        m_lista->setColumnWidth(c, qMax(antes, m_lista->columnWidth(c)));
    }

    m_grafico->Mostra(resumo);
}
