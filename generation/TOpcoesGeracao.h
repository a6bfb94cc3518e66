#pragma once

#include "erp/ParametrosConexao.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Every choice a generation run reads. Filled by the main window or by the
// command line; the run never looks at a widget.
struct TOpcoesGeracao
{
    // "Periodo a Gerar", as typed: dd/MM/yyyy
    QString DataInicial;
    QString DataFinal;

    QChar Perfil = u'A';        // "Perfil A" / "Perfil B" ("Perfil C" is never offered)
    bool Substituto = false;    // "Tipo de Remesa": Substituto instead of Original
    bool Industrial = false;    // "Tipo de Atividade": Industrial instead of Outros
    bool Inventario = false;    // "Inventário Físico": Considerar
    bool Medicamentos = false;  // "Operações com Medicamentos": Considerar Registro

    // "Obrigatoriedade de registros do BLOCO 1"
    bool Cb1100 = false;
    bool Cb1200 = false;
    bool Cb1300 = false;
    bool Cb1400 = false;
    bool Cb1500 = false;
    bool Cb1600 = true;
    bool Cb1700 = false;
    bool Cb1800 = false;

    // "Apurar o ICMS (E110 e E116)": block E assessed from the staged
    // documents; off, E110 is all zeros and no E116 is written.
    bool ApurarIcms = false;
    qint64 SaldoCredorAnterior = 0; // "Saldo credor anterior", in cents
    int DiaVencimentoIcms = 0;      // the company's due day (1 to 31; 0: not set)
    QString CodigoReceitaIcms;      // the company's state revenue code (empty: not set)

    QString PastaSaida;        // receives SPED.TXT and SPED_.TXT
    QString PastaBase;         // receives DBSPED/
    // A run that writes the file keeps in DBSPED/ only this many of the
    // company's staging files (the newest, its own included) with their logs.
    int StagingsGuardados = 10;
    // ... and at most this many megabytes of them (the oldest go first; the
    // newest always stays).
    int StagingsMaximoMb = 1024;
    // How long a run waits for another run of the same output folder or
    // company to end (0: it refuses at once).
    int EsperaSegundos = 0;
    QString TelefoneSuporte;   // shown after the hint of entry 000.11

    TParametrosConexao Erp;

    // Accountant fields edited on the window (PARAMETRO2 column, value),
    // saved by the run once the period is accepted.
    QList<QPair<QString, QVariant>> DadosContador;
};
