#pragma once

#include <QString>

// How a generation run talks to whoever started it: the main window (through
// queued signals, the run being on a worker thread) or the command line.
class IRetornoGeracao
{
public:
    enum class TipoCaixa { Informacao, Aviso, Erro };

    virtual ~IRetornoGeracao() = default;

    // One line of the run log.
    virtual void AdicionarLinhaLog(const QString &AMensagem) = 0;
    // One entry of the error list; aDica is empty when there is no hint line.
    virtual void AdicionarErro(const QString &aMensagem, const QString &aDica) = 0;
    // The progress labels: "Lendo Registro : " / "Gerando Registro : " and the register.
    virtual void MostraProgresso(const QString &aTexto, const QString &aReg) = 0;
    // A message box of the run.
    virtual void MostraMensagem(TipoCaixa aTipo, const QString &aTexto) = 0;
    // The generate button's caption and state while the run goes on.
    virtual void EstadoBotao(const QString &aCaption, bool aHabilitado) = 0;
};
