// Fiscal printers: C400, C405, C420, C425 and, in profile A, C460, C470 and C490.
#include "generation/families/Ecf.h"

#include "generation/families/Cadastros.h"
#include "generation/families/Cartoes.h"
#include "generation/ContextoRun.h"
#include "common/CnpjCpf.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

// The buyer of a coupon: the customer's CPF, unless it is one digit eleven
// times (a placeholder); the CNPJ when the CPF is shorter than eleven digits.
QString CpfCnpj(const TMovimentoEcf::Cupom &k)
{
    const QString cpf = TStr::SoNumero(k.cpf.trimmed(), 1000);
    if (cpf.size() == 11 && cpf.count(cpf.at(0)) == 11)
        return QString();
    if (cpf.size() < 11)
        return CnpjCpf::LimpaCnpj(k.cgc, 1000);
    return cpf;
}

// The terminal of CAIXA_PDV a hint names: by its till number, else by its
// printer's serial number, else by the printer model.
QString QualTerminal(const TMovimentoEcf::Terminal &t)
{
    if (!t.caixa.isEmpty())
        return QStringLiteral("do caixa:\"%1\"").arg(t.caixa);
    if (!t.serie.isEmpty())
        return QStringLiteral("da ECF de série:\"%1\"").arg(t.serie);
    return QStringLiteral("da ECF modelo:\"%1\"").arg(t.modeloEcf);
}

} // namespace

void TEcf::GravaREG_C400()
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C400"));
    if (!m_mov.LeTerminais())
        return;
    const bool perfilA = m_ctx.Opcoes().Perfil == u'A';
    if (perfilA && m_cartoes.Ativo())
        m_cartoes.CarregaAdministradoras();
    m_mov.Carrega(perfilA, perfilA && m_cartoes.Ativo());

    TBancoTrabalho &dtm = m_ctx.Staging();
    for (const TMovimentoEcf::Terminal &t : m_mov.Terminais()) {
        m_ecfFab.clear();
        if (!t.temImpressora)
            continue;
        m_ctx.DefineReg(QStringLiteral("C400"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        m_ecfFab = t.serie;
        if (t.serie.isEmpty())
            m_ctx.AdicionarErro(QStringLiteral("[ERRO C400.04] Numero de Serie da ECF Não Informado"),
                                QStringLiteral("Informar o número de série da ECF no Cadastro de Caixas (PDV) ")
                                    + QualTerminal(t));
        if (t.caixa.isEmpty())
            m_ctx.AdicionarErro(QStringLiteral("[ERRO C400.05] Numero do Caixa da ECF Não Informado"),
                                QStringLiteral("Informar o número do caixa da ECF no Cadastro de Caixas (PDV) ")
                                    + QualTerminal(t));
        // A printer with no reduction in the period has nothing to declare.
        const QList<TMovimentoEcf::Reducao> reducoes = m_mov.Reducoes(m_ecfFab);
        if (reducoes.isEmpty())
            continue;
        m_idC400 = dtm.ProximoID(QStringLiteral("REG_C400"));
        dtm.Insere(QStringLiteral("REG_C400"), {{QStringLiteral("ID"), m_idC400},
                                                {QStringLiteral("ID_PAI"), 0},
                                                {QStringLiteral("REG"), QStringLiteral("C400")},
                                                {QStringLiteral("COD_MOD"), QStringLiteral("2D")},
                                                {QStringLiteral("ECF_MOD"), t.modeloEcf},
                                                {QStringLiteral("ECF_FAB"), t.serie},
                                                {QStringLiteral("ECF_CX"), t.caixa}});
        for (const TMovimentoEcf::Reducao &z : reducoes)
            GravaReducao(z);
        m_reducao = nullptr;
    }
}

void TEcf::GravaReducao(const TMovimentoEcf::Reducao &z)
{
    TBancoTrabalho &dtm = m_ctx.Staging();
    m_ctx.DefineReg(QStringLiteral("C405"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    m_reducao = &z;
    m_id405 = dtm.ProximoID(QStringLiteral("REG_C405"));
    dtm.Insere(QStringLiteral("REG_C405"), {{QStringLiteral("ID"), m_id405},
                                            {QStringLiteral("ID_PAI"), m_idC400},
                                            {QStringLiteral("REG"), QStringLiteral("C405")},
                                            {QStringLiteral("DT_DOC"), z.dataMovimento},
                                            {QStringLiteral("CRO"), z.cro},
                                            {QStringLiteral("CRZ"), z.crz},
                                            {QStringLiteral("NUM_COO_FIN"), z.cooFin},
                                            {QStringLiteral("GT_FIN"), z.gtFin},
                                            {QStringLiteral("VL_BRT"), z.vlBrt}});
    for (int i = 0; i < TMovimentoEcf::kTotalizadores; ++i)
        GravaREG_C420(QLatin1String(TMovimentoEcf::kCodigos[i]), z.totais[i]);
    if (m_ctx.Opcoes().Perfil != u'A')
        return;
    GravaCupons(z);
    GravaREG_C490(z);
}

void TEcf::GravaREG_C420(const QString &codigo, double valor)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou GravaREG_C420"));
    if (!m_reducao || valor <= 0)
        return;
    const TMovimentoEcf::Reducao &z = *m_reducao;
    TBancoTrabalho &dtm = m_ctx.Staging();
    m_ctx.DefineReg(QStringLiteral("C420"));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    const qint64 idC420 = dtm.ProximoID(QStringLiteral("REG_C420"));
    dtm.Insere(QStringLiteral("REG_C420"), {{QStringLiteral("ID"), idC420},
                                            {QStringLiteral("ID_PAI"), m_id405},
                                            {QStringLiteral("LINHA"), z.linha},
                                            {QStringLiteral("REG"), QStringLiteral("C420")},
                                            {QStringLiteral("COD_TOT_PAR"), codigo},
                                            {QStringLiteral("VLR_ACUM_TOT"), valor},
                                            {QStringLiteral("NR_TOT"), QString()},
                                            {QStringLiteral("DESCR_NR_TOT"), QString()}});
    if (codigo == u"Can-T" || codigo == u"Can-S" || codigo == u"Can-O")
        return;

    // The totaliser's items of the reduction's day on this printer, cancelled
    // coupons left out.
    TCadastros &cadastros = m_ctx.Cadastros();
    for (const TMovimentoEcf::ResumoItem &r : m_mov.Resumo(m_ecfFab, z.data, codigo)) {
        const QString item = cadastros.Grava0200(r.produto);
        const QString unid = cadastros.Grava0190(r.unidade);
        dtm.Insere(QStringLiteral("REG_C425"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_C425"))},
                                                {QStringLiteral("ID_PAI"), idC420},
                                                {QStringLiteral("REG"), QStringLiteral("C425")},
                                                {QStringLiteral("COD_ITEM"), item},
                                                {QStringLiteral("QTD"), r.qtd},
                                                {QStringLiteral("UNID"), unid},
                                                {QStringLiteral("VL_ITEM"), r.valor},
                                                {QStringLiteral("VL_PIS"), 0.0},
                                                {QStringLiteral("VL_COFINS"), 0.0}});
    }
}

void TEcf::GravaCupons(const TMovimentoEcf::Reducao &z)
{
    TBancoTrabalho &dtm = m_ctx.Staging();
    TCadastros &cadastros = m_ctx.Cadastros();
    const QList<TMovimentoEcf::Cupom> cupons = m_mov.Cupons(m_ecfFab, z.dataMovimento);
    for (const TMovimentoEcf::Cupom &k : cupons) {
        m_ctx.DefineReg(QStringLiteral("C460"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        const qint64 idC460 = dtm.ProximoID(QStringLiteral("REG_C460"));
        if (k.situacao == u"02") {
            dtm.Insere(QStringLiteral("REG_C460"), {{QStringLiteral("ID"), idC460},
                                                    {QStringLiteral("ID_PAI"), m_id405},
                                                    {QStringLiteral("LINHA"), z.linha},
                                                    {QStringLiteral("REG"), QStringLiteral("C460")},
                                                    {QStringLiteral("COD_MOD"), QStringLiteral("2D")},
                                                    {QStringLiteral("COD_SIT"), k.situacao},
                                                    {QStringLiteral("NUM_DOC"), k.numero}});
            continue;
        }
        dtm.Insere(QStringLiteral("REG_C460"), {{QStringLiteral("ID"), idC460},
                                                {QStringLiteral("ID_PAI"), m_id405},
                                                {QStringLiteral("LINHA"), z.linha},
                                                {QStringLiteral("REG"), QStringLiteral("C460")},
                                                {QStringLiteral("COD_MOD"), QStringLiteral("2D")},
                                                {QStringLiteral("COD_SIT"), k.situacao},
                                                {QStringLiteral("NUM_DOC"), k.numero},
                                                {QStringLiteral("DT_DOC"), k.data},
                                                {QStringLiteral("VL_DOC"), k.total},
                                                {QStringLiteral("VL_PIS"), 0.0},
                                                {QStringLiteral("VL_COFINS"), 0.0},
                                                {QStringLiteral("CPF_CNPJ"), CpfCnpj(k)},
                                                {QStringLiteral("NOME_ADQ"), TStr::LimpaTexto(k.nome, 60)}});
        m_cartoes.GravaREG_1600(k.venda, m_mov.Parcelas(k.venda));

        const QList<TMovimentoEcf::Item> itens = m_mov.Itens(k.venda);
        for (const TMovimentoEcf::Item &i : itens) {
            if (!i.declarado)
                continue;
            m_ctx.DefineReg(QStringLiteral("C470"));
            m_ctx.MostraProgresso(QStringLiteral("L"));
            const qint64 idC470 = dtm.ProximoID(QStringLiteral("REG_C470"));
            const QString item = cadastros.Grava0200(i.produto);
            const QString unid = cadastros.Grava0190(i.unidade);
            dtm.Insere(QStringLiteral("REG_C470"), {{QStringLiteral("ID"), idC470},
                                                    {QStringLiteral("ID_PAI"), idC460},
                                                    {QStringLiteral("REG"), QStringLiteral("C470")},
                                                    {QStringLiteral("COD_ITEM"), item},
                                                    {QStringLiteral("QTD"), i.qtd},
                                                    {QStringLiteral("QTD_CANC"), 0.0},
                                                    {QStringLiteral("UNID"), unid},
                                                    {QStringLiteral("VL_ITEM"), i.valor},
                                                    {QStringLiteral("CST_ICMS"), i.cst},
                                                    {QStringLiteral("CFOP"), i.cfop},
                                                    {QStringLiteral("ALIQ_ICMS"), i.aliquota},
                                                    {QStringLiteral("VL_PIS"), 0.0},
                                                    {QStringLiteral("VL_COFINS"), 0.0}});
        }
    }
}

// The day's analytic summary: the items of the printer's regular coupons
// (services included) per CFOP, rate and CST as the items are written, in
// ascending order of the three.
void TEcf::GravaREG_C490(const TMovimentoEcf::Reducao &z)
{
    std::map<std::tuple<QString, qint64, QString>, double> grupos;
    const QList<TMovimentoEcf::Cupom> cupons = m_mov.Cupons(m_ecfFab, z.dataMovimento);
    for (const TMovimentoEcf::Cupom &k : cupons) {
        if (!k.regular)
            continue;
        const QList<TMovimentoEcf::Item> itens = m_mov.Itens(k.venda);
        for (const TMovimentoEcf::Item &i : itens)
            grupos[{i.cfop, std::llround(i.aliquota * 10000.0), i.cst}] += i.valor;
    }
    TBancoTrabalho &dtm = m_ctx.Staging();
    for (const auto &[chave, vlOpr] : grupos) {
        const auto &[cfop, aliq, cst] = chave;
        m_ctx.DefineReg(QStringLiteral("C490"));
        m_ctx.MostraProgresso(QStringLiteral("L"));
        dtm.Insere(QStringLiteral("REG_C490"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_C490"))},
                                                {QStringLiteral("ID_PAI"), m_id405},
                                                {QStringLiteral("REG"), QStringLiteral("C490")},
                                                {QStringLiteral("CST_ICMS"), cst},
                                                {QStringLiteral("CFOP"), cfop},
                                                {QStringLiteral("ALIQ_ICMS"), double(aliq) / 10000.0},
                                                {QStringLiteral("VL_OPR"), vlOpr},
                                                {QStringLiteral("VL_BC_ICMS"), 0.0},
                                                {QStringLiteral("VL_ICMS"), 0.0},
                                                {QStringLiteral("COD_OBS"), QString()}});
    }
}
