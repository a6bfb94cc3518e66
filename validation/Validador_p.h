#pragma once

// Internal to the validator's sources: the state of one pass over a file and
// the rule groups, one source file each.

#include "layout/Leiaute.h"
#include "validation/TValidadorSped.h"

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVarLengthArray>

#include <bitset>

namespace Validacao {

using Bytes = QByteArrayView;

// One line split at its bars: f(1) is REG, f(2) the first field, as the
// guide numbers them.
struct Linha
{
    qint64 num = 0;
    QVarLengthArray<Bytes, 48> partes; // partes[0] is the empty text before the first bar
    QByteArray reg;

    int QtdCampos() const { return int(partes.size()) - 2; }
    Bytes f(int i) const { return i >= 1 && i < partes.size() - 1 ? partes[i] : Bytes(); }
};

// Splits a line that starts and ends with "|" (without its line break) at its bars.
void Divide(Bytes t, Linha &l);

// Amounts in hundredths (cents) for the sums; quantities and rates as double.
qint64 Centavos(Bytes v);
double Numero(Bytes v);
bool EhNumero(Bytes v);
bool SoDigitos(Bytes v);
QDate Data(Bytes v); // invalid when not a real ddmmaaaa date
QString Texto(Bytes v); // Windows-1252 to text
QString Reais(qint64 centavos); // 1234,56
// A unit as the validator tells units apart: without regard to case, the
// accented letters of Windows-1252 included ("pç" and "PÇ" are one unit).
QByteArray Unid(Bytes v);

bool CnpjValido(Bytes v);
bool CpfValido(Bytes v);
int DigitoChave(Bytes chave43);
int CodigoUf(Bytes uf); // IBGE code of a state abbreviation, 0 when unknown
bool CodigoBarraValido(Bytes v, bool &verificavel);

struct Participante
{
    qint64 linha = 0;
    QByteArray cnpj, cpf, codMun;
    bool usado = false;
};
struct Unidade
{
    qint64 linha = 0;
    bool usada = false;
};
struct Item
{
    qint64 linha = 0;
    QByteArray unid;
    bool usado = false;
};

// C190 (or C170 group) totals of one CST + CFOP + rate.
struct Somas
{
    qint64 linha = 0;
    qint64 bc = 0, icms = 0, bcSt = 0, icmsSt = 0, ipi = 0, opr = 0;
};

struct Documento
{
    bool aberto = false;
    qint64 linha = 0;
    QByteArray indOper, indEmit, codPart, codMod, codSit, ser, numDoc, chave;
    QDate dtDoc, dtEs;
    qint64 vlDoc = 0, vlDesc = 0, vlAbat = 0, vlMerc = 0, vlBc = 0, vlIcms = 0, vlBcSt = 0, vlIcmsSt = 0, vlIpi = 0;
    bool camposValidos = false; // the C100 line had the right field count
    // A complementary document (06, 07), which may carry tax only.
    bool Complementar() const { return codSit == "06" || codSit == "07"; }
    int qtdC190 = 0, qtdC170 = 0;
    QMap<QByteArray, Somas> c190, c170;
    qint64 somaItem = 0, somaDescItem = 0, somaAbatItem = 0;
    QSet<QByteArray> numItens;
    // C140 being read
    qint64 linhaC140 = 0;
    int qtdParc = -1, qtdC141 = 0;
    QSet<QByteArray> numParc;
};

struct Reducao // C405 and its children
{
    bool aberta = false;
    qint64 linha = 0;
    QDate data;
    qint64 vlBrt = 0, somaC420Brt = 0;
    bool temC490 = false, temCancelamento = false, temC420 = false, cupomCancelado = false;
    QMap<QByteArray, qint64> c420PorAliq, c490PorAliq; // rate "1800" -> amount
    QMap<QByteArray, qint64> c490Linha;
    QSet<QByteArray> c490Chaves, c420Codigos;
    QMap<QByteArray, qint64> c470PorChave; // CST+CFOP+rate -> sum of VL_ITEM
    // C420 being read
    qint64 linhaC420 = 0;
    QByteArray codTot;
    qint64 vlC420 = 0, somaC425 = 0;
    int qtdC425 = 0;
    QSet<QByteArray> itensC425;
    // C460 being read
    qint64 linhaC460 = 0;
    QByteArray sitC460;
    int qtdC460 = 0;
    qint64 vlDocC460 = 0, somaC470 = 0;
};

struct Apuracao // per day of documents: the amounts of E110 that come from them
{
    qint64 debitos = 0, creditos = 0;
    qint64 ajDebitos = 0, ajCreditos = 0, deducoes = 0; // document adjustments (C197, C597 …)
};

// What the validator needs of a register, found once per register and version.
struct InfoRegistro
{
    const Leiaute::Registro *def = nullptr;
    const QList<Leiaute::Campo> *campos = nullptr; // null: not in the file's version
    int posSit = 0;                  // COD_SIT
    // Fields naming a participant, an item or a unit of block 0.
    QVarLengthArray<QPair<int, char>, 4> referencias; // position, 'P' / 'I' / 'U'
    // A document whose date places its analytic rows in the assessment.
    int posData = 0, posDataDoc = 0; // the date used, and DT_DOC when it is empty
    // An analytic row: its ICMS goes to the debits (and credits) of E110.
    bool debito = false, credito = false;
    int posCfop = 0, posIcms = 0;
    // A document adjustment (C197 …): COD_AJ and VL_ICMS.
    int posCodAj = 0;
};

class Validador
{
public:
    Validador();
    void Processa(Linha &l);
    void Fim(qint64 qtdLinhas, bool terminouComQuebra);
    TResultadoValidacao resultado;

    // Findings.
    void Erro(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado = {});
    void Adv(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado = {});
    void Aponta(TOcorrencia::Gravidade g, const char *regra, const Linha &l, int campo, const QString &msg,
                const QString &esperado = {});
    void Ocorre(TOcorrencia::Gravidade g, const char *regra, qint64 linha, const QByteArray &reg, const QString &campo,
                const QString &valor, const QString &esperado, const QString &msg);
    QString NomeCampo(const QByteArray &reg, int campo) const;
    // One finding per fault: a field already found empty or malformed on
    // this line is not pointed out again by the rules that read it.
    bool JaApontado(const char *regra, const Linha &l, int campo);
    qint64 linhaMalFormada = 0;
    std::bitset<64> camposMalFormados;

    TOpcoesValidacao opcoes;

    // File state.
    int versao = 18;
    QByteArray codVer, uf, cnpj, perfil, indAtiv;
    QDate dtIni, dtFin;
    bool temAbertura = false;

    // Structure.
    QHash<QByteArray, qint64> qtdPorReg;
    QByteArray blocoAtual;     // "" outside any block
    qint64 linhasBloco = 0;
    qint64 linhaAbertura = 0;
    QByteArray indMovBloco;
    QByteArray blocoAnterior;
    QSet<QByteArray> blocosVistos;
    char blocoInexistente = 0; // the block of the file's version that the layout lacks
    // The registers open above the current line, each with the layout position
    // of its last child (to check the children's order).
    struct Aberto
    {
        QByteArray reg;
        int ordemFilho = -1;  // layout position of its last child
        QByteArray ultimoFilho;
    };
    QVarLengthArray<Aberto, 8> pilha;
    QHash<QByteArray, QPair<qint64, qint64>> qtd9900; // REG_BLC -> (count, line)
    qint64 linha9990 = 0, valor9990 = -1, linha9999 = 0, valor9999 = -1;

    // Registrations and references.
    QHash<QByteArray, Participante> participantes;
    QHash<QByteArray, Unidade> unidades;
    QHash<QByteArray, Item> itens;
    QByteArray ultimoItem;      // the last 0200, for its 0205/0220/0221
    QSet<QByteArray> observacoes; // 0460 codes
    void UsaParticipante(const Linha &l, int campo, bool obrigatorio);
    void UsaItem(const Linha &l, int campoItem, int campoUnid);
    void UsaUnidade(const Linha &l, int campo);

    // Documents.
    Documento doc;
    QSet<QByteArray> chavesDoc, chavesDocFracas;
    QMap<int, Apuracao> apuracaoPorDia; // julian day -> amounts
    qint64 debEspTotal = 0, creditosExtemporaneos = 0, stSaidas = 0;
    bool temC180C185 = false;
    qint64 linhaC180C185 = 0;
    QSet<QByteArray> motivosC185;
    qint64 linhaMotivoC185 = 0;
    qint64 linhaC101 = 0;
    qint64 linhaC400 = 0;
    int qtdC405 = 0;

    // Fiscal printers.
    QSet<QByteArray> ecfs;
    Reducao red;
    QSet<QByteArray> cuponsC460;

    // Block E, H, 1.
    QList<QPair<QDate, QDate>> periodosE100;
    qint64 linhaE100 = 0; // the first
    qint64 linhaE001 = 0, linhaH001 = 0, linha0015 = 0;
    QDate e100Ini, e100Fim;
    qint64 linhaE110 = 0, recolherMaisDebEsp = -1, somaE116 = 0;
    qint64 e110[16] = {};
    bool blocoENaoApurado = false; // this system's own file, block E left at zero
    Apuracao e110Documentos; // what the documents give the E110 being read
    qint64 linhaH005 = 0, vlInv = 0, somaH010 = 0;
    int qtdH010 = 0;
    bool h005Fevereiro = false, h005Motivo06 = false;
    qint64 linha1010 = 0;
    QByteArray indCart;

    // The catalogue's view of each register in the file's version.
    QHash<QByteArray, InfoRegistro> infoRegistros;
    const InfoRegistro &Info(const QByteArray &reg);
    void Referencias(const Linha &l, const InfoRegistro &info);
    void SomasApuracao(const Linha &l, const InfoRegistro &info);
    QDate dataApuracao; // of the document the analytic rows are under
    bool extemporaneo = false;
    qint64 ajCreditosExtemporaneos = 0, deducoesExtemporaneas = 0, debEspAjustes = 0;
    qint64 e111[10] = {}; // E111 sums by the fourth character of COD_AJ_APUR (third "0")

    // Rule groups.
    void Estrutura(const Linha &l);
    void Formatos(const Linha &l, const InfoRegistro &info);
    void Hierarquia(const Linha &l, const Leiaute::Registro &def);
    void Bloco9(const Linha &l);
    void FimEstrutura(qint64 qtdLinhas);

    void Abertura(const Linha &l);
    void VersaoDoArquivo(const Linha &l); // COD_VER and the period of 0000
    void Cadastros(const Linha &l);
    void FimCadastros();

    void Documentos(const Linha &l);
    void FechaDocumento();
    void FechaC140();

    void Ecf(const Linha &l);
    void FechaReducao();
    void FechaC420();
    void FechaC460();

    void Apuracoes(const Linha &l);
    void FechaH005();
    void FechaE110();
    void FimApuracoes();
};

} // namespace Validacao
