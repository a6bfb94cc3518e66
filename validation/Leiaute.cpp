#include "Leiaute.h"

#include "Abertura.h"

#include <QHash>

namespace {

using Leiaute::Campo;
using Leiaute::Presenca;
using Leiaute::Tipo;

// One register: its code and its fields after REG, as NAME:TYPE[SIZE][O|V]
// (O: mandatory, V: always empty).
struct Definicao
{
    const char *reg;
    const char *pai;
    const char *campos;
};

const Definicao kRegistros[] = {
    {"0000", "", "COD_VER:X3O COD_FIN:I1O DT_INI:DO DT_FIN:DO NOME:C100O CNPJ:X14 CPF:X11 UF:C2O IE:C14O COD_MUN:X7O "
                 "IM:C SUFRAMA:C9 IND_PERFIL:C1O IND_ATIV:I1O"},
    {"0001", "", "IND_MOV:I1O"},
    {"0002", "0001", "CLAS_ESTAB_IND:C2O"},
    {"0005", "0001", "FANTASIA:C60O CEP:X8O END:C60O NUM:C10 COMPL:C60 BAIRRO:C60O FONE:C11 FAX:C11 EMAIL:C"},
    {"0015", "0001", "UF_ST:C2O IE_ST:C14O"},
    {"0100", "0001", "NOME:C100O CPF:X11O CRC:C15O CNPJ:X14 CEP:X8 END:C60 NUM:C10 COMPL:C60 BAIRRO:C60 FONE:C11 "
                     "FAX:C11 EMAIL:CO COD_MUN:X7O"},
    {"0150", "0001", "COD_PART:C60O NOME:C100O COD_PAIS:C5O CNPJ:X14 CPF:X11 IE:C14 COD_MUN:X7 SUFRAMA:C9 END:C60O "
                     "NUM:C10 COMPL:C60 BAIRRO:C60"},
    {"0190", "0001", "UNID:C6O DESCR:CO"},
    {"0200", "0001", "COD_ITEM:C60O DESCR_ITEM:CO COD_BARRA:C COD_ANT_ITEM:CV UNID_INV:C6O TIPO_ITEM:X2O COD_NCM:X8 "
                     "EX_IPI:C3 COD_GEN:X2 COD_LST:C5 ALIQ_ICMS:N2 CEST:X7"},
    {"0400", "0001", "COD_NAT:C10O DESCR_NAT:CO"},
    {"0460", "0001", "COD_OBS:C6O TXT:CO"},
    {"0990", "", "QTD_LIN_0:IO"},
    {"B001", "", "IND_MOV:I1O"},
    {"B990", "", "QTD_LIN_B:IO"},
    {"C001", "", "IND_MOV:I1O"},
    {"C100", "C001", "IND_OPER:I1O IND_EMIT:I1O COD_PART:C60 COD_MOD:C2O COD_SIT:X2O SER:C3 NUM_DOC:I9O CHV_NFE:X44 "
                     "DT_DOC:D DT_E_S:D VL_DOC:N2 IND_PGTO:I1 VL_DESC:N2 VL_ABAT_NT:N2 VL_MERC:N2 IND_FRT:I1 VL_FRT:N2 "
                     "VL_SEG:N2 VL_OUT_DA:N2 VL_BC_ICMS:N2 VL_ICMS:N2 VL_BC_ICMS_ST:N2 VL_ICMS_ST:N2 VL_IPI:N2 "
                     "VL_PIS:N2 VL_COFINS:N2 VL_PIS_ST:N2 VL_COFINS_ST:N2"},
    {"C101", "C100", "VL_FCP_UF_DEST:N2O VL_ICMS_UF_DEST:N2O VL_ICMS_UF_REM:N2O"},
    {"C140", "C100", "IND_EMIT:I1O IND_TIT:C2O DESC_TIT:C NUM_TIT:CO QTD_PARC:I2O VL_TIT:N2O"},
    {"C141", "C140", "NUM_PARC:I2O DT_VCTO:DO VL_PARC:N2O"},
    {"C170", "C100", "NUM_ITEM:I3O COD_ITEM:C60O DESCR_COMPL:C QTD:N5O UNID:C6O VL_ITEM:N2O VL_DESC:N2 IND_MOV:I1O "
                     "CST_ICMS:X3O CFOP:X4O COD_NAT:C10 VL_BC_ICMS:N2 ALIQ_ICMS:N2 VL_ICMS:N2 VL_BC_ICMS_ST:N2 "
                     "ALIQ_ST:N2 VL_ICMS_ST:N2 IND_APUR:I1 CST_IPI:X2 COD_ENQ:C3 VL_BC_IPI:N2 ALIQ_IPI:N2 VL_IPI:N2 "
                     "CST_PIS:X2 VL_BC_PIS:N2 ALIQ_PIS:N4 QUANT_BC_PIS:N3 ALIQ_PIS_QUANT:N4 VL_PIS:N2 CST_COFINS:X2 "
                     "VL_BC_COFINS:N2 ALIQ_COFINS:N4 QUANT_BC_COFINS:N3 ALIQ_COFINS_QUANT:N4 VL_COFINS:N2 COD_CTA:C "
                     "VL_ABAT_NT:N2"},
    {"C173", "C170", "LOTE_MED:CO QTD_ITEM:N3O DT_FAB:DO DT_VAL:DO IND_MED:I1O TP_PROD:I1O VL_TAB_MAX:N2O"},
    {"C180", "C170", "COD_RESP_RET:I1O QUANT_CONV:N6O UNID:C6O VL_UNIT_CONV:N6O VL_UNIT_ICMS_OP_CONV:N6 "
                     "VL_UNIT_BC_ICMS_ST_CONV:N6 VL_UNIT_ICMS_ST_CONV:N6 VL_UNIT_FCP_ST_CONV:N6 COD_DA:C1 NUM_DA:C"},
    {"C185", "C100", "NUM_ITEM:I3O COD_ITEM:C60O CST_ICMS:X3O CFOP:X4O COD_MOT_REST_COMPL:C5 QUANT_CONV:N6O UNID:C6O "
                     "VL_UNIT_CONV:N6O VL_UNIT_ICMS_NA_OPERACAO_CONV:N6 VL_UNIT_ICMS_OP_CONV:N6 "
                     "VL_UNIT_ICMS_OP_ESTOQUE_CONV:N6 VL_UNIT_ICMS_ST_ESTOQUE_CONV:N6 "
                     "VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV:N6 VL_UNIT_ICMS_ST_CONV_REST:N6 VL_UNIT_FCP_ST_CONV_REST:N6 "
                     "VL_UNIT_ICMS_ST_CONV_COMPL:N6 VL_UNIT_FCP_ST_CONV_COMPL:N6"},
    {"C190", "C100", "CST_ICMS:X3O CFOP:X4O ALIQ_ICMS:N2 VL_OPR:N2O VL_BC_ICMS:N2O VL_ICMS:N2O VL_BC_ICMS_ST:N2O "
                     "VL_ICMS_ST:N2O VL_RED_BC:N2O VL_IPI:N2O COD_OBS:C6"},
    {"C400", "C001", "COD_MOD:C2O ECF_MOD:C20O ECF_FAB:C21O ECF_CX:I3O"},
    {"C405", "C400", "DT_DOC:DO CRO:I3O CRZ:I6O NUM_COO_FIN:I9O GT_FIN:N2O VL_BRT:N2O"},
    {"C420", "C405", "COD_TOT_PAR:C7O VLR_ACUM_TOT:N2O NR_TOT:I2 DESCR_NR_TOT:C"},
    {"C425", "C420", "COD_ITEM:C60O QTD:N3O UNID:C6O VL_ITEM:N2O VL_PIS:N2 VL_COFINS:N2"},
    {"C460", "C405", "COD_MOD:C2O COD_SIT:X2O NUM_DOC:I9O DT_DOC:D VL_DOC:N2 VL_PIS:N2 VL_COFINS:N2 CPF_CNPJ:C14 "
                     "NOM_ADQ:C60"},
    {"C470", "C460", "COD_ITEM:C60O QTD:N3O QTD_CANC:N3 UNID:C6O VL_ITEM:N2O CST_ICMS:X3O CFOP:X4O ALIQ_ICMS:N2 "
                     "VL_PIS:N2 VL_COFINS:N2"},
    {"C490", "C405", "CST_ICMS:X3O CFOP:X4O ALIQ_ICMS:N2 VL_OPR:N2O VL_BC_ICMS:N2O VL_ICMS:N2O COD_OBS:C6"},
    {"C990", "", "QTD_LIN_C:IO"},
    {"D001", "", "IND_MOV:I1O"},
    {"D990", "", "QTD_LIN_D:IO"},
    {"E001", "", "IND_MOV:I1O"},
    {"E100", "E001", "DT_INI:DO DT_FIN:DO"},
    {"E110", "E100", "VL_TOT_DEBITOS:N2O VL_AJ_DEBITOS:N2O VL_TOT_AJ_DEBITOS:N2O VL_ESTORNOS_CRED:N2O "
                     "VL_TOT_CREDITOS:N2O VL_AJ_CREDITOS:N2O VL_TOT_AJ_CREDITOS:N2O VL_ESTORNOS_DEB:N2O "
                     "VL_SLD_CREDOR_ANT:N2O VL_SLD_APURADO:N2O VL_TOT_DED:N2O VL_ICMS_RECOLHER:N2O "
                     "VL_SLD_CREDOR_TRANSPORTAR:N2O DEB_ESP:N2O"},
    {"E116", "E110", "COD_OR:X3O VL_OR:N2O DT_VCTO:DO COD_REC:CO NUM_PROC:C15 IND_PROC:I1 PROC:C TXT_COMPL:C "
                     "MES_REF:X6O"},
    {"E990", "", "QTD_LIN_E:IO"},
    {"G001", "", "IND_MOV:I1O"},
    {"G990", "", "QTD_LIN_G:IO"},
    {"H001", "", "IND_MOV:I1O"},
    {"H005", "H001", "DT_INV:DO VL_INV:N2O MOT_INV:X2O"},
    {"H010", "H005", "COD_ITEM:C60O UNID:C6O QTD:N3O VL_UNIT:N6O VL_ITEM:N2O IND_PROP:I1O COD_PART:C60 TXT_COMPL:C "
                     "COD_CTA:C VL_ITEM_IR:N2"},
    {"H990", "", "QTD_LIN_H:IO"},
    {"K001", "", "IND_MOV:I1O"},
    {"K990", "", "QTD_LIN_K:IO"},
    {"1001", "", "IND_MOV:I1O"},
    {"1010", "1001", "IND_EXP:C1O IND_CCRF:C1O IND_COMB:C1O IND_USINA:C1O IND_VA:C1O IND_EE:C1O IND_CART:C1O "
                     "IND_FORM:C1O IND_AER:C1O IND_GIAF1:C1O IND_GIAF3:C1O IND_GIAF4:C1O "
                     "IND_REST_RESSARC_COMPL_ICMS:C1O"},
    {"1600", "1001", "COD_PART:C60O TOT_CREDITO:N2O TOT_DEBITO:N2O"},
    {"1601", "1001", "COD_PART_IP:C60O COD_PART_IT:C60 TOT_VS:N2O TOT_ISS:N2O TOT_OUTROS:N2O"},
    {"1990", "", "QTD_LIN_1:IO"},
    {"9001", "", "IND_MOV:I1O"},
    {"9900", "9001", "REG_BLC:C4O QTD_REG_BLC:IO"},
    {"9990", "", "QTD_LIN_9:IO"},
    {"9999", "", "QTD_LIN:IO"},
};

struct Tabela
{
    QHash<QByteArray, QList<Campo>> campos;
    QHash<QByteArray, int> ordem;
    QHash<QByteArray, QByteArray> pai;

    Tabela()
    {
        int ordemAtual = 0;
        for (const Definicao &d : kRegistros) {
            QList<Campo> lista{Campo{"REG", Tipo::Texto, 4, Presenca::Obrigatorio}};
            for (const QByteArray &def : QByteArray(d.campos).split(' ')) {
                if (def.isEmpty())
                    continue;
                const int dois = def.indexOf(':');
                Campo c;
                c.nome = def.left(dois);
                QByteArray resto = def.mid(dois + 1);
                c.tipo = Tipo(resto.at(0));
                resto.remove(0, 1);
                if (resto.endsWith('O')) {
                    c.presenca = Presenca::Obrigatorio;
                    resto.chop(1);
                } else if (resto.endsWith('V')) {
                    c.presenca = Presenca::Vazio;
                    resto.chop(1);
                }
                c.tamanho = resto.toInt();
                lista.append(c);
            }
            campos.insert(d.reg, lista);
            ordem.insert(d.reg, ordemAtual++);
            pai.insert(d.reg, d.pai);
        }
    }
};

const Tabela &Registros()
{
    static const Tabela t;
    return t;
}

// Field count of the registers that changed, by version.
int QtdCamposAntiga(const QByteArray &reg, int versao)
{
    if (reg == "0200" && versao < 11)
        return 12;
    if (reg == "C170" && versao <= 12)
        return 37;
    if (reg == "H010" && versao <= 8)
        return 10;
    if (reg == "1010")
        return versao <= 12 ? 10 : versao == 13 ? 13 : 14;
    return 0;
}

} // namespace

const QList<Campo> *Leiaute::Campos(const QByteArray &reg, int versao)
{
    const Tabela &t = Registros();
    auto it = t.campos.constFind(reg);
    if (it == t.campos.constEnd())
        return nullptr;
    const int n = QtdCamposAntiga(reg, versao);
    if (n == 0 || n == it->size())
        return &*it;
    // Cut lists are built once per register and size.
    static thread_local QHash<QByteArray, QList<Campo>> cortados;
    const QByteArray chave = reg + QByteArray::number(n);
    auto c = cortados.constFind(chave);
    if (c == cortados.constEnd())
        c = cortados.insert(chave, it->mid(0, n));
    return &*c;
}

QByteArray Leiaute::VersaoDoPeriodo(int anoFim, int mesFim)
{
    // The same table the generation chooses its layout from.
    const QDate mes(anoFim, mesFim, 1);
    return TAbertura::CodigoVersao(mes, mes).toLatin1();
}

int Leiaute::Ordem(const QByteArray &reg)
{
    return Registros().ordem.value(reg, -1);
}

QByteArray Leiaute::Pai(const QByteArray &reg)
{
    return Registros().pai.value(reg);
}
