#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// How far the run is: the stage being read or written, counted in its
// documents (or lines, for the file), with the time spent and the time the
// stage still needs at the pace it has gone so far.
struct TAndamento
{
    QString etapa;          // "Notas de saída", "Gravação do arquivo" ...
    qint64 feitos = 0;      // documents read / lines written so far
    qint64 total = 0;       // counted before the stage; 0 when it has nothing
    qint64 decorridoMs = 0; // since the run started
    qint64 restanteMs = -1; // of this stage; -1 while there is no pace yet

    // 0 to 100; a stage with nothing to do is complete.
    int Percentual() const
    {
        if (total <= 0)
            return 100;
        return int(qBound(qint64(0), feitos * 100 / total, qint64(100)));
    }
    bool Concluido() const { return feitos >= total; }
};
Q_DECLARE_METATYPE(TAndamento)

// How a generation run talks to whoever started it: the main window (through
// queued signals, the run being on a worker thread) or the command line.
class IRetornoGeracao
{
public:
    enum class Gravidade { Informacao, Aviso, Erro };

    virtual ~IRetornoGeracao() = default;

    // One line of the run log.
    virtual void AdicionarLinhaLog(const QString &AMensagem) = 0;
    // One entry of the error list; aDica is empty when there is no hint line.
    virtual void AdicionarErro(const QString &aMensagem, const QString &aDica) = 0;
    // The progress labels: "Lendo Registro : " / "Gerando Registro : " and the register.
    virtual void MostraProgresso(const QString &aTexto, const QString &aReg) = 0;
    // How far the run is; the first report of a stage has feitos 0 and the
    // last one the stage's whole count. Reported a few times a second at most.
    virtual void MostraAndamento(const TAndamento &aAndamento) { Q_UNUSED(aAndamento); }
    // A message of the run with its severity; the window shows it in a box,
    // the command line prints it.
    virtual void MostraMensagem(Gravidade aGravidade, const QString &aTexto) = 0;
    // The period was accepted and the run goes on until its result: whoever
    // started it shows that it is running (the window's button waits).
    virtual void ExecucaoIniciada() = 0;
};
