#pragma once

#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/families/Abertura.h"
#include "generation/families/ApuracaoIcms.h"
#include "generation/families/Bloco1.h"
#include "generation/families/Cadastros.h"
#include "generation/families/Cartoes.h"
#include "generation/families/Compras.h"
#include "generation/families/Ecf.h"
#include "generation/families/Inventario.h"
#include "generation/families/Saidas.h"
#include "generation/families/Transferencias.h"
#include "staging/BancoTrabalho.h"
#include "generation/TGeracaoSped.h"

#include <memory>

// A run opened for driving one register family: its period accepted (the
// 0000 row staged), every progress step reported, and the feedback recorded
// from there on only.
inline std::unique_ptr<TGeracaoSped> AbreRunFamilia(const TOpcoesGeracao &op, RetornoTeste &retorno)
{
    auto run = std::make_unique<TGeracaoSped>(op, retorno);
    run->setIntervaloProgresso(0);
    if (!run->Abertura().GravaREG_0000())
        qFatal("period refused");
    retorno.erros.clear();
    retorno.log.clear();
    return run;
}

// The staged rows of a run's table, in ID order.
inline QList<QVariantMap> LinhasDoRun(TGeracaoSped &run, const QString &tabela)
{
    return LinhasStaging(run.Contexto().Staging().banco(), tabela);
}

// One column of a run's table, as text.
inline QStringList ColunaDoRun(TGeracaoSped &run, const QString &tabela, const char *coluna)
{
    QStringList r;
    for (const QVariantMap &l : LinhasDoRun(run, tabela))
        r << l.value(QLatin1String(coluna)).toString();
    return r;
}
