#pragma once

#include "generation/CalculoIcms.h"
#include "generation/TOpcoesGeracao.h"

#include <QDate>
#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

// The main window's "Apuração do ICMS" group: the option, the previous credit
// balance and the company's due day and revenue code; and the line that shows
// the last assessment, which the window places under the generate button.
// The option, the day and the code are remembered per company as they change;
// the balance proposes what the month before the period carried on.
class TPainelApuracaoIcms : public QGroupBox
{
    Q_OBJECT

public:
    explicit TPainelApuracaoIcms(QWidget *parent = nullptr);

    // The connected company (its CNPJ as the ERP holds it) and the period's
    // first day; the choices are reloaded from the company's settings.
    void setEmpresa(const QString &cnpj, const QDate &inicioPeriodo);
    // The period's first day changed: another month proposes its own balance.
    void setPeriodo(const QDate &inicioPeriodo);

    // Whether the balance typed can be read (always, with the option off;
    // an empty field is zero). What cannot is refused beside the field.
    bool Valido() const;
    // The assessment's fields of the run's options.
    void Preenche(TOpcoesGeracao &opcoes) const;

    // A run of the period beginning on that day starts: the last assessment
    // is no longer shown.
    void ExecucaoIniciada(const QDate &inicioPeriodo);
    // The run assessed its period: shown, and kept as the next month's default.
    void MostraResultado(const TCalculoIcms::Totais &totais);
    // The one-line display of the last assessment, placed by the window.
    QLabel *Resultado() const { return lblApuracaoIcms; }

private:
    void CarregaSaldo();
    void Habilita();
    // Why the balance typed is refused; empty when it is not.
    QString MotivoRecusaSaldo() const;
    void MostraRecusa();

    QString m_cnpj;
    QDate m_inicio;
    QDate m_inicioExecucao;
    bool m_carregando = false;

    QCheckBox *CbApurarIcms = nullptr;
    QLineEdit *txtSaldoCredorAnterior = nullptr;
    QLabel *lblSaldoRecusado = nullptr;
    QLineEdit *txtDiaVencimentoIcms = nullptr;
    QLineEdit *txtCodigoReceitaIcms = nullptr;
    QLabel *lblApuracaoIcms = nullptr;
};
