#pragma once

#include "app/janela/TModeloLista.h"

#include <QList>
#include <QMultiHash>
#include <QTimer>

// The error list of a run: the ERP data to correct, each entry with its hint.
// An entry the run reports again (same message, same hint) is one row with
// its count. Entries arrive one at a time during the run and reach the list
// in batches.
class TModeloErros : public TModeloLista
{
    Q_OBJECT

public:
    explicit TModeloErros(QObject *parent = nullptr);

    struct Entrada
    {
        QString codigo;   // "0150.03", from "[ERRO 0150.03] ..."; empty when the message has none
        QString mensagem;
        QString dica;
        int vezes = 1;
    };

    enum Coluna { ColCodigo, ColMensagem, ColDica, ColVezes };

    void Limpa();
    // One entry reported by the run; shown with the next batch.
    void Acrescenta(const QString &mensagem, const QString &dica);
    // The entries waiting for their batch are shown now.
    void Descarrega();

    const Entrada &EntradaDoItem(int item) const { return m_entradas.at(item); }
    int QtdItens() const override { return int(m_entradas.size()); }
    // Every report, the repeated ones counted.
    int QtdOcorrencias() const { return m_ocorrencias; }

    // "[ERRO 0150.03] ..." gives "0150.03".
    static QString Codigo(const QString &mensagem);
    // The entry whole: the message, the count when repeated, the hint.
    static QString TextoInteiro(const Entrada &e);

protected:
    const QStringList &Titulos() const override;
    QString Texto(int item, int coluna) const override;
    QVariant Dado(int item, int coluna, int papel) const override;
    QString Grupo(int item) const override;
    bool Antes(int a, int b, int coluna) const override;

private:
    QList<Entrada> m_entradas;
    QMultiHash<QString, int> m_porMensagem; // to find a repeated entry
    QList<int> m_repetidas;                 // entries counted again since the last batch
    int m_mostradas = 0;                    // entries already in the list
    int m_ocorrencias = 0;
    QTimer m_lote;
};
