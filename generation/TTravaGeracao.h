#pragma once

#include "generation/TOpcoesGeracao.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

// Keeps a run alone in its output folder and in its company's staging folder:
// one lock file in each (QLockFile), `gerador-sped.lock` in the output folder
// and `<alias>.lock` in DBSPED. Taken before the run touches anything, held
// until the object goes or Libera, whatever happened in between. A lock left
// by a process of this computer that no longer exists is taken over; a lock
// of a run still going is never considered stale, however old.
//
// The folders are created when missing (a lock file needs its folder); Libera
// removes again those it created that are still empty.
class TTravaGeracao
{
public:
    enum class Resultado {
        Travada,       // both locks held
        PastaRecusada, // a folder cannot be created or written (Motivo says why)
        Ocupada,       // another run holds one of them (Motivo names it)
        Parada,        // `parar` asked to stop while waiting
    };

    explicit TTravaGeracao(const TOpcoesGeracao &opcoes);
    ~TTravaGeracao();

    TTravaGeracao(const TTravaGeracao &) = delete;
    TTravaGeracao &operator=(const TTravaGeracao &) = delete;

    // Checks (and creates) both folders as TGeracaoSped::MotivoPasta does,
    // then takes the output folder's lock and the company's. While another
    // run holds one, tries again for up to `esperaSegundos` (0: refuses at once),
    // calling `aguardando` once with what it waits for and `parar` between
    // tries. Whatever it does not end in Travada leaves nothing held.
    Resultado Trava(int esperaSegundos, const std::function<bool()> &parar = {},
                    const std::function<void(const QString &)> &aguardando = {});
    bool Travada() const;
    QString Motivo() const { return m_motivo; }

    // Releases both locks and removes the folders Trava created that are
    // still empty. Safe from another thread (a signal's action) at any time.
    void Libera();

    // The lock files of a run's folders.
    static QString ArquivoPasta(const QString &pastaSaida);
    static QString ArquivoEmpresa(const QString &pastaBase, const QString &alias);

    // Who holds a lock file: "gerador-sped no computador X, processo N, desde
    // DD/MM/AAAA HH:MM:SS" (the time the lock file was written); "outro
    // programa" when the file cannot be read.
    static QString Ocupante(const QString &arquivoTrava);

private:
    struct Parte;
    Resultado TravaUma(Parte &t, int esperaSegundos, qint64 restanteMs, const std::function<bool()> &parar,
                       const std::function<void(const QString &)> &aguardando);

    mutable QMutex m_mutex;
    std::unique_ptr<Parte> m_pasta;
    std::unique_ptr<Parte> m_empresa;
    QStringList m_criadas; // folders created by Trava, in the order created
    QString m_motivo;
};
