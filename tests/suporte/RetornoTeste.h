#pragma once

#include "generation/IRetornoGeracao.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Records everything a run reports.
class RetornoTeste : public IRetornoGeracao
{
public:
    QStringList log;
    QList<QPair<QString, QString>> erros;
    QList<QPair<QString, QString>> progresso;
    QList<QPair<Gravidade, QString>> mensagens;
    int iniciada = 0; // the run said it started (period accepted)
    QList<TAndamento> andamentos;

    void AdicionarLinhaLog(const QString &AMensagem) override { log << AMensagem; }
    void AdicionarErro(const QString &aMensagem, const QString &aDica) override { erros.append({aMensagem, aDica}); }
    void MostraProgresso(const QString &aTexto, const QString &aReg) override { progresso.append({aTexto, aReg}); }
    void MostraAndamento(const TAndamento &a) override { andamentos.append(a); }
    void MostraMensagem(Gravidade aTipo, const QString &aTexto) override { mensagens.append({aTipo, aTexto}); }
    void ExecucaoIniciada() override { ++iniciada; }

    QStringList textosMensagens() const
    {
        QStringList r;
        for (const auto &m : mensagens)
            r << m.second;
        return r;
    }
};
