#pragma once

#include "generation/ResumoGeracao.h"

#include <QGroupBox>

class QTreeWidget;
class QTreeWidgetItem;
class TGraficoIcmsCfop;

// What the file just written holds, beside the error list: the run's time,
// the documents per model and situation, the outgoing and incoming amounts by
// CFOP, the inventory and the lines per register; and the chart of the ICMS
// by CFOP. Empty until a run writes a file.
class TPainelResumo : public QGroupBox
{
    Q_OBJECT

public:
    explicit TPainelResumo(QWidget *parent = nullptr);

    void Limpa();
    void Mostra(const TResumoGeracao &resumo);


    // "regular", "NF-e"...: the names shown beside the codes (empty when unknown).
    static QString NomeSituacao(const QString &codSit);
    static QString NomeModelo(const QString &codMod);

private:
    QTreeWidgetItem *Linha(QTreeWidgetItem *pai, const QString &item, const QString &quantidade = QString(),
                           const QString &valor = QString(), const QString &icms = QString());
    void Operacao(const QString &nome, const TResumoGeracao::Operacao &op);

    QTreeWidget *m_lista = nullptr;
    TGraficoIcmsCfop *m_grafico = nullptr;
};
