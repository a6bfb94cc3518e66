#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One thing the tax authority's validator would refuse or point out.
struct TOcorrencia
{
    enum class Gravidade { Erro, Advertencia };

    QString regra;     // rule identifier, "DOC-08"
    Gravidade gravidade = Gravidade::Erro;
    qint64 linha = 0;  // 1-based line of the file; 0 for the file as a whole
    QString registro;  // "C100"
    QString campo;     // "CHV_NFE", empty when the finding is about the whole line
    QString valor;     // the value found, when there is one
    QString esperado;  // the value expected, when there is one
    QString mensagem;  // what is wrong and what to fix, in Portuguese

    bool Erro() const { return gravidade == Gravidade::Erro; }
    // The finding on one line: "[ERRO DOC-08] Linha 15, C100 CHV_NFE: ... (encontrado: ...; esperado: ...)".
    QString Texto() const;
};

struct TResultadoValidacao
{
    bool lido = false;  // false: the file could not be read (see falha)
    QString falha;
    QString versao;     // COD_VER of 0000
    qint64 qtdLinhas = 0;
    QList<TOcorrencia> ocorrencias; // errors first, then warnings, each in line order
    int qtdErros = 0;
    int qtdAdvertencias = 0;

    // The official validator's signature after the 9999 line: none, one whose
    // digest is that of the bytes before it (the certificate is not judged:
    // no chain of trust is checked here), or a damaged one (see defeitoAssinatura).
    enum class Assinatura { Nenhuma, Confere, Danificada };
    Assinatura assinatura = Assinatura::Nenhuma;
    QString defeitoAssinatura;

    // "Validação: N erros, M advertências"
    QString Resumo() const;
    // "Assinatura do PVA: confere com o conteúdo do arquivo" or
    // "Assinatura do PVA: danificada (...)"; empty when the file has none.
    QString TextoAssinatura() const;
};

// What the caller knows of the file beyond its bytes.
struct TOpcoesValidacao
{
    // This system's own file, written without "Apurar o ICMS": block E
    // carries zeros for the accountant to complete.
    bool semApuracao = false;
    // The same company's file of the month before, to compare the balances
    // carried from one period to the next; empty: no comparison.
    QString anterior;
};

// Pre-validation of an EFD ICMS/IPI file (Windows-1252, CR LF), written by
// this system or by any other program: the validator's rules for the
// registers this system writes, in one pass over the file.
class TValidadorSped
{
public:
    TValidadorSped() = delete;

    static TResultadoValidacao ValidaArquivo(const QString &caminho, const TOpcoesValidacao &opcoes = {});
    static TResultadoValidacao ValidaConteudo(const QByteArray &conteudo, const TOpcoesValidacao &opcoes = {});

    // Line `numero` (1-based) of a file, without its line break; empty when
    // the file or the line does not exist.
    static QString LinhaDoArquivo(const QString &caminho, qint64 numero);
    // The position (2 = first field after REG) of a field of a register; 0 when unknown.
    static int PosicaoCampo(const QString &registro, const QString &campo, const QString &versao);
};
