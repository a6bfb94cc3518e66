#pragma once

#include "app/janela/TVistaLista.h"

class QLabel;
class TModeloErros;

// " Lista de Erros ": the ERP data the run found to correct, one row per
// entry with its code, its message, the hint and how many times the run met
// it; the row under the cursor is shown whole below the list.
class TListaErros : public TVistaLista
{
    Q_OBJECT

public:
    explicit TListaErros(QWidget *parent = nullptr);

    TModeloErros *Modelo() const { return m_modelo; }
    void Limpa();
    void Acrescenta(const QString &mensagem, const QString &dica);
    // Every entry reported so far is in the list.
    void Descarrega();

protected:
    QString TextoCopia(int item) const override;
    QString NomeExportacao() const override;
    void AjustaColunas() override;

private:
    void MostraDetalhe();

    TModeloErros *m_modelo = nullptr;
    QLabel *m_detalhe = nullptr;
};
