#pragma once

// A file-system layer for the tests: the operating system's calls, except
// that one chosen call fails with a chosen error number. The call is chosen by
// its operation ("Cria", "Grava", "Sincroniza", "Fecha", "SincronizaPasta",
// "Renomeia", "RenomeiaSemSubstituir", "Remove"), a pattern that the path must match ("de > para" for a
// rename; the file's path for the calls on an open file) and which matching
// call it is (1 = the first; -n: the n-th and every one after it). Every call is recorded. Installed for the
// lifetime of the object.
#include "common/TSistemaArquivos.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

class SistemaComFalha : public TSistemaArquivos
{
public:
    SistemaComFalha(QString operacao = QString(), QString padrao = QString(), int vez = 1, int erro = 0)
        : m_operacao(std::move(operacao)), m_padrao(padrao), m_vez(vez), m_erro(erro)
    {
        TSistemaArquivos::Define(this);
    }
    ~SistemaComFalha() override { TSistemaArquivos::Define(nullptr); }

    QStringList chamadas; // "Operacao caminho", in order
    bool falhou = false;  // the chosen call was reached

    int Cria(const QString &caminho, int &descritor) override
    {
        if (const int e = Passo(QStringLiteral("Cria"), caminho))
            return e;
        const int e = TSistemaArquivos::Cria(caminho, descritor);
        if (e == 0)
            m_caminhos.insert(descritor, caminho);
        return e;
    }
    int Grava(int descritor, const char *dados, qint64 tamanho) override
    {
        if (const int e = Passo(QStringLiteral("Grava"), m_caminhos.value(descritor)))
            return e;
        return TSistemaArquivos::Grava(descritor, dados, tamanho);
    }
    int Sincroniza(int descritor) override
    {
        if (const int e = Passo(QStringLiteral("Sincroniza"), m_caminhos.value(descritor)))
            return e;
        return TSistemaArquivos::Sincroniza(descritor);
    }
    int Fecha(int descritor) override
    {
        const QString caminho = m_caminhos.take(descritor);
        const int e = Passo(QStringLiteral("Fecha"), caminho);
        TSistemaArquivos::Fecha(descritor); // released in any case, as the system does
        return e;
    }
    int SincronizaPasta(const QString &pasta) override
    {
        if (const int e = Passo(QStringLiteral("SincronizaPasta"), pasta))
            return e;
        return TSistemaArquivos::SincronizaPasta(pasta);
    }
    int Renomeia(const QString &de, const QString &para) override
    {
        if (const int e = Passo(QStringLiteral("Renomeia"), de + QStringLiteral(" > ") + para))
            return e;
        return TSistemaArquivos::Renomeia(de, para);
    }
    int RenomeiaSemSubstituir(const QString &de, const QString &para) override
    {
        if (const int e = Passo(QStringLiteral("RenomeiaSemSubstituir"), de + QStringLiteral(" > ") + para))
            return e;
        return TSistemaArquivos::RenomeiaSemSubstituir(de, para);
    }
    int Remove(const QString &caminho) override
    {
        if (const int e = Passo(QStringLiteral("Remove"), caminho))
            return e;
        return TSistemaArquivos::Remove(caminho);
    }

    // Position of the first recorded call that starts with `inicio` (-1: none).
    qsizetype Posicao(const QString &inicio) const
    {
        for (qsizetype i = 0; i < chamadas.size(); ++i)
            if (chamadas.at(i).startsWith(inicio))
                return i;
        return -1;
    }

private:
    int Passo(const QString &operacao, const QString &caminho)
    {
        chamadas << operacao + u' ' + caminho;
        if (operacao != m_operacao || !m_padrao.match(caminho).hasMatch())
            return 0;
        ++m_contadas;
        if (m_vez >= 0 ? m_contadas != m_vez : m_contadas < -m_vez)
            return 0;
        falhou = true;
        return m_erro;
    }

    QString m_operacao;
    QRegularExpression m_padrao;
    int m_vez;
    int m_erro;
    int m_contadas = 0;
    QHash<int, QString> m_caminhos;
};
