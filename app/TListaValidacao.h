#pragma once

#include "app/janela/TModeloLista.h"
#include "app/janela/TVistaLista.h"
#include "validation/TValidadorSped.h"

class QTreeView;

// The findings of a validation as rows of a table, read from the findings
// themselves when the view asks: no item is kept per row, so a file with
// hundreds of thousands of findings costs only the findings.
class TModeloValidacao : public TModeloLista
{
    Q_OBJECT

public:
    using TModeloLista::TModeloLista;

    enum Coluna { ColLinha, ColRegra, ColRegistro, ColOcorrencia };

    void Define(TResultadoValidacao resultado);
    const TResultadoValidacao &Resultado() const { return m_resultado; }
    int QtdItens() const override;
    // The highest line number of the findings (0 when none has one).
    qint64 MaiorLinha() const { return m_maiorLinha; }

    QStringList CabecalhoCsv() const override;
    QStringList CamposCsv(int item) const override;

protected:
    const QStringList &Titulos() const override;
    QString Texto(int item, int coluna) const override;
    QVariant Dado(int item, int coluna, int papel) const override;
    QString Grupo(int item) const override;
    bool Antes(int a, int b, int coluna) const override;

private:
    TResultadoValidacao m_resultado;
    qint64 m_maiorLinha = 0;
};

// The findings of a validation (the file just written, or any file chosen),
// beside the error list: one row per finding (errors first); a double click
// shows the file's line.
class TListaValidacao : public TVistaLista
{
    Q_OBJECT

public:
    explicit TListaValidacao(QWidget *parent = nullptr);

    void Limpa();
    // `resumo`: the title's counts when the findings are not a validation's
    // ("Conferência com os XMLs: …"); empty: the validation's own.
    void Mostra(TResultadoValidacao resultado, const QString &arquivo, const QString &resumo = {});
    // Opens the window with the file's line of a row, as the double click does.
    void MostraLinha(int linhaDaLista);
    QString Arquivo() const { return m_arquivo; }

    const TModeloValidacao *Modelo() const { return m_modelo; }

protected:
    QString TextoCopia(int item) const override;
    QString NomeExportacao() const override;
    void AcrescentaAoMenu(QMenu &menu, int item) override;
    void AjustaColunas() override;

private:
    void MostraItem(int item);

    TModeloValidacao *m_modelo = nullptr;
    QString m_arquivo;
};
