#pragma once

#include "ErpTeste.h"
#include "RunFamilia.h"
#include "LinhasStaging.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"
#include "staging/BancoTrabalho.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A fresh test ERP per test with the rows of the fiscal-printer tables, and
// runs that fill the staging database from it.
class EcfTeste : public QObject
{
public:
    void init();
    void cleanup();

    void Terminal(int ordem, // the ERP keeps no key of its own: rows come in insertion order
                  const QVariant &modelo, const QVariant &serie, const QVariant &caixa,
                  const QVariant &modeloEcf = "MP-4000");
    void Reducao(int ordem, const QString &serie, const QDate &movimento, int crz, const QVariantMap &totais = {},
                 const QDate &data = QDate());
    void Cupom(int venda, const QString &serie, const QDate &data, int coo, const QVariant &situacao = "00",
               double total = 10.0);
    void Item(int venda, int produto, double qtd, double valor, const QVariant &tpTrib = "N1",
              const QVariant &unidade = "UN");
    void VendItem(int venda, int produto, const QVariant &cst, const QVariant &cfop, const QVariant &aliquota);
    void Produto(int codigo, const QVariant &tipo, const QVariant &origem, const QString &unidade = "UN");
    std::unique_ptr<TGeracaoSped> Run(QChar perfil = u'A');
    QList<QVariantMap> Linhas(TGeracaoSped &run, const QString &tabela);
    TOpcoesGeracao Opcoes(QChar perfil) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
    RetornoTeste m_retorno;
};

inline const QDate kDia(2021, 1, 10);

// The given columns of each row, joined by "|" (amounts as plain numbers).
inline QStringList Campos(const QList<QVariantMap> &linhas, const QStringList &colunas)
{
    QStringList r;
    for (const QVariantMap &l : linhas) {
        QStringList c;
        for (const QString &col : colunas) {
            const QVariant v = l.value(col);
            c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        r << c.join(u'|');
    }
    return r;
}

inline void EcfTeste::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_retorno = RetornoTeste();
    m_erp->Insere("PARAMETR", QVariantMap{{"CODIGO", 1}, {"RAZAO_SOCIAL", "LOJA"}, {"UF", "MT"}});
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"COD_MUNICIPIO", 5103403}});
    m_erp->Insere("CIDADE", QVariantMap{{"CODIGO", 1}, {"COD_CID_IBGE", 5103403}, {"UF", "MT"}});
    m_erp->Insere("ACADCLIE", QVariantMap{{"CODIGO", 123}, {"NOME", QString::fromUtf8("José da Conceição")},
                                          {"CPF", "529.982.247-25"}, {"ENDERECO", "RUA A"}, {"CIDADE_ASMAT", 1}});
    m_erp->Insere("ACADFORN", QVariantMap{{"CODIGO", 7}, {"RAZAO_SOCIAL", "ADMINISTRADORA SETE"},
                                          {"CGC", "12345678000190"}, {"ENDERECO", "RUA C"}, {"COD_CIDADE", 1}});
    m_erp->Insere("TPMOEDAS", {QVariantMap{{"CODIGO", 1}, {"TPMOEDA_SPED", "DI"}},
                               QVariantMap{{"CODIGO", 2}, {"ADMIN_CARTAO", 7}, {"TPMOEDA_SPED", "CC"}}});
    Produto(1, "P", "0");
    Produto(2, "S", "0", "HR");
    Produto(3, QVariant(), "2");
}

inline void EcfTeste::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

inline void EcfTeste::Terminal(int /*ordem*/, const QVariant &modelo, const QVariant &serie, const QVariant &caixa,
                      const QVariant &modeloEcf)
{
    m_erp->Insere("CAIXA_PDV", QVariantMap{{"MODELO_IMPRESSORA", modelo},
                                           {"MODELO_ECF", modeloEcf}, {"ECF_NUM_SERIE", serie},
                                           {"ECF_NUM_CXA", caixa}});
}

inline void EcfTeste::Reducao(int /*ordem*/, const QString &serie, const QDate &movimento, int crz, const QVariantMap &totais,
                     const QDate &data)
{
    QVariantMap l = totais;
    l["NUM_SERIE_ECF"] = serie;
    l["DATA_MOVIMENTO"] = movimento;
    l["DATA"] = data.isValid() ? data : movimento;
    l["CRO_ECF"] = 1;
    l["CRZ_ECF"] = crz;
    l["COO_FIN_ECF"] = 100 + crz;
    l["VLR_GTOT"] = 1000.0 + crz;
    l["VLR_VBRUT"] = 60.5;
    m_erp->Insere("REDUCAO_Z", l);
}

inline void EcfTeste::Cupom(int venda, const QString &serie, const QDate &data, int coo, const QVariant &situacao, double total)
{
    m_erp->Insere("CUPOM", QVariantMap{{"CODIGO_VENDA", venda}, {"DATA", data},
                                       {"NUMSERIE_ECF", serie}, {"NUMCOO_ECF", coo}, {"COD_SIT_SPED", situacao},
                                       {"VLR_TOTAL", total}});
}

inline void EcfTeste::Item(int venda, int produto, double qtd, double valor, const QVariant &tpTrib, const QVariant &unidade)
{
    m_erp->Insere("CUPOMITEM", QVariantMap{{"CODIGO_VENDA", venda}, {"COD_PRODUTO", produto}, {"QUANTIDADE", qtd},
                                           {"VLR_UNIT", valor}, {"UNIDADE", unidade}, {"TP_TRIB", tpTrib}});
}

inline void EcfTeste::VendItem(int venda, int produto, const QVariant &cst, const QVariant &cfop, const QVariant &aliquota)
{
    m_erp->Insere("VENDITEM", QVariantMap{{"CODIGO_VENDA", venda}, {"COD_PRODUTO", produto}, {"CFOP", cfop},
                                          {"PERC_ICMS_ECF", aliquota}, {"COD_STRIB", cst}});
}

inline void EcfTeste::Produto(int codigo, const QVariant &tipo, const QVariant &origem, const QString &unidade)
{
    m_erp->Insere("ACADPROD", QVariantMap{{"CODIGO", codigo}, {"NOME", QStringLiteral("PRODUTO %1").arg(codigo)},
                                          {"UNIDADE", unidade}, {"TIPO_PRODUTO", tipo},
                                          {"ORIGEM_MERCADORIA", origem}});
}

inline TOpcoesGeracao EcfTeste::Opcoes(QChar perfil) const
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2021";
    op.DataFinal = "31/01/2021";
    op.Perfil = perfil;
    op.Cb1600 = true;
    op.PastaBase = m_dir->filePath("base");
    op.PastaSaida = m_dir->filePath("saida");
    op.Erp = m_erp->Parametros();
    return op;
}

inline std::unique_ptr<TGeracaoSped> EcfTeste::Run(QChar perfil)
{
    return AbreRunFamilia(Opcoes(perfil), m_retorno);
}

inline QList<QVariantMap> EcfTeste::Linhas(TGeracaoSped &run, const QString &tabela)
{
    return LinhasDoRun(run, tabela);
}
