#include "GeradorErp.h"

#include "ErpTeste.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {

class Insercao
{
public:
    Insercao(QSqlDatabase db, const QString &tabela, const QStringList &colunas) : m_q(db)
    {
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral("?");
        if (!m_q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(tabela, colunas.join(u','), marcas.join(u','))))
            throw std::runtime_error(m_q.lastError().text().toStdString());
    }
    void operator()(const QVariantList &valores)
    {
        for (int i = 0; i < valores.size(); ++i)
            m_q.bindValue(i, valores.at(i));
        if (!m_q.exec())
            throw std::runtime_error(m_q.lastError().text().toStdString());
        ++linhas;
    }
    qint64 linhas = 0;

private:
    QSqlQuery m_q;
};

// A CPF with valid check digits from a 9-digit base.
QString Cpf(int base)
{
    QString d = QStringLiteral("%1").arg(base % 1000000000, 9, 10, QChar(u'0'));
    for (int k = 0; k < 2; ++k) {
        int soma = 0;
        for (int i = 0; i < d.size(); ++i)
            soma += d.at(i).digitValue() * (d.size() + 1 - i);
        const int r = soma % 11;
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return d;
}

} // namespace

qint64 GeraErpSintetico(const QString &arquivo, const TEscalaErp &e)
{
    ErpTeste::CriaBanco(arquivo, QStringLiteral("erp.sql"));
    const QString nome = QStringLiteral("gerador-erp");
    qint64 total = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
        db.setDatabaseName(arquivo);
        db.setUserName(ErpTeste::Usuario());
        db.setPassword(ErpTeste::Senha());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.transaction();
        QRandomGenerator sorte(20210131);

        Insercao(db, QStringLiteral("PARAMETR"), {"CODIGO", "RAZAO_SOCIAL", "CGC", "UF", "INSCRICAO", "FONE", "FANTASIA",
                                                  "CEP", "ENDERECO", "NUMERO", "BAIRRO", "E_MAIL"})(
            {1, "SUPERMERCADO SINTETICO LTDA", "24512873000141", "MT", "132458713", "6536241875", "SINTETICO",
             "78005000", "AVENIDA CENTRAL", "1000", "CENTRO", "fiscal@sintetico.com.br"});
        Insercao(db, QStringLiteral("PARAMETRO2"), {"CODIGO", "NOME_CONTADOR", "CPF_CONTADOR", "FONE_CONTADOR",
                                                    "EMAIL_CONTADOR", "COD_MUNICIPIO"})(
            {1, "CONTADOR SINTETICO", Cpf(123456789), "6533227788", "contador@sintetico.com.br", 5103403});
        Insercao(db, QStringLiteral("CIDADE"), {"CODIGO", "COD_CID_IBGE", "UF"})({1, 5103403, "MT"});
        total += 3;

        Insercao cliente(db, QStringLiteral("ACADCLIE"),
                         {"CODIGO", "NOME", "CPF", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE_ASMAT"});
        for (int c = 1; c <= e.clientes; ++c)
            cliente({c, QStringLiteral("CLIENTE %1").arg(c), Cpf(100000000 + c * 7), "RUA DAS FLORES",
                     QString::number(c % 500), "CENTRO", 1});
        total += cliente.linhas;

        // Card administrators and the payment kinds that name them.
        Insercao fornecedor(db, QStringLiteral("ACADFORN"), {"CODIGO", "RAZAO_SOCIAL", "CGC", "ENDERECO", "COD_CIDADE"});
        for (int a = 1; a <= 4; ++a)
            fornecedor({a, QStringLiteral("ADMINISTRADORA %1").arg(a), "12345678000190", "AVENIDA PAULISTA", 1});
        Insercao moeda(db, QStringLiteral("TPMOEDAS"), {"CODIGO", "ADMIN_CARTAO", "TPMOEDA_SPED", "TPMOEDA_NCFE"});
        moeda({1, QVariant(), "DI", "01"});
        moeda({2, 1, "CC", "03"});
        moeda({3, 2, "CD", "04"});
        moeda({4, 3, "cc", "03"});
        moeda({5, 4, "CD", "04"});
        total += fornecedor.linhas + moeda.linhas;

        Insercao nota(db, QStringLiteral("NFE"),
                      {"NNF", "MODELO", "SERIE", "CSTAT", "CHNFE", "DEMI", "DEST", "TPOPR", "CODOPR", "VNF", "VPROD",
                       "VDESC", "MODFRETE", "VFRETE", "VSEG", "VOUTRO", "VBC", "VICMS", "VBCST", "VST", "VIPI", "VPIS",
                       "VCOFINS"});
        Insercao item(db, QStringLiteral("NFE_ITEM"),
                      {"NNF", "MODELO", "SERIE", "ICMS_CST", "PROD_CFOP", "ICMS_PICMS", "PROD_VPROD", "PROD_VFRETE",
                       "PROD_VSEG", "PROD_VDESC", "ICMS_VBC", "ICMS_VICMS", "ICMS_VBCST", "ICMS_VICMSST", "IPI_VIPI"});
        Insercao venda(db, QStringLiteral("VENDAS"), {"CODIGO", "COD_CLIENTE", "LANCTO_CTARECEBER"});
        Insercao parcela(db, QStringLiteral("PARCRECE"),
                         {"LANCTO", "PARCELA", "CODIGO_VENDA", "DT_VENCTO", "VALOR", "MOEDA_APAGAR", "MOEDA_PAGTO",
                          "STATUS", "DT_PAGTO"});

        const QDate inicio(e.ano, e.mes, 1);
        const int dias = inicio.daysInMonth();
        const char *const csts[] = {"000", "060", "020", "040"};
        const char *const cfops[] = {"5102", "5405", "5102", "5102"};
        const double aliquotas[] = {17.0, 0.0, 12.0, 0.0};
        int codigoVenda = 0;
        for (int modelo = 0; modelo < 2; ++modelo) {
            const int quantas = modelo == 0 ? e.nfe : e.nfce;
            const QString mod = modelo == 0 ? QStringLiteral("55") : QStringLiteral("65");
            for (int n = 1; n <= quantas; ++n) {
                const int venda_ = ++codigoVenda;
                const QDateTime emissao(inicio.addDays((n * dias) / (quantas + 1)),
                                        QTime(8 + n % 12, n % 60, (n * 7) % 60));
                const int cstat = n % 200 == 0 ? 101 : (n % 97 == 0 ? 150 : 100);
                double vprod = 0;
                double vicms = 0;
                double vbc = 0;
                for (int i = 0; i < e.itensPorNota; ++i) {
                    const int t = int(sorte.bounded(4));
                    const double valor = 5.0 + sorte.bounded(20000) / 100.0;
                    const double base = aliquotas[t] > 0 ? valor : 0.0;
                    const double icms = qRound64(base * aliquotas[t]) / 100.0;
                    item({n, mod, "1", csts[t], cfops[t], aliquotas[t], valor, 0.0, 0.0, 0.0, base, icms, 0.0, 0.0, 0.0});
                    vprod += valor;
                    vbc += base;
                    vicms += icms;
                }
                nota({n, mod, "1", cstat, QStringLiteral("5121012451287300014155%1").arg(n, 22, 10, QChar(u'0')),
                      emissao, modelo == 0 ? 1 + n % e.clientes : 0, "V", venda_, vprod, vprod, 0.0, "9", 0.0, 0.0,
                      0.0, vbc, vicms, 0.0, 0.0, 0.0, 0.0, 0.0});
                venda({venda_, modelo == 0 ? 1 + n % e.clientes : 0, venda_});
                const int parcelas = 1 + int(sorte.bounded(3));
                for (int p = 1; p <= parcelas; ++p) {
                    const int tipo = 1 + int(sorte.bounded(5));
                    const QDate vence = emissao.date().addDays(tipo == 1 ? 0 : 30 * p);
                    parcela({venda_, p, venda_, vence, qRound64(vprod * 100 / parcelas) / 100.0, tipo, tipo, "PAGA",
                             QDateTime(vence, QTime(12, 0))});
                }
            }
        }
        if (e.ecfs > 0) {
            Insercao produto(db, QStringLiteral("ACADPROD"),
                             {"CODIGO", "NOME", "UNIDADE", "TIPO_PRODUTO", "ORIGEM_MERCADORIA", "REFERENCIA5"});
            for (int p = 1; p <= e.produtos; ++p)
                produto({p, QStringLiteral("PRODUTO %1").arg(p), p % 7 ? "UN" : "KG", p % 50 ? "P" : "S",
                         p % 9 ? "0" : "2", "22021000"});
            Insercao terminal(db, QStringLiteral("CAIXA_PDV"),
                              {"CODIGO", "MODELO_IMPRESSORA", "MODELO_ECF", "ECF_NUM_SERIE", "ECF_NUM_CXA"});
            terminal({1, "00-SEM IMPRESSORA", "", "", "000"});
            for (int t = 1; t <= e.ecfs; ++t)
                terminal({t + 1, "BEMATECH", "MP-4000 TH FI", QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')),
                          QStringLiteral("%1").arg(t, 3, 10, QChar(u'0'))});
            Insercao reducao(db, QStringLiteral("REDUCAO_Z"),
                             {"CODIGO", "NUM_SERIE_ECF", "DATA_MOVIMENTO", "DATA", "CRO_ECF", "CRZ_ECF", "COO_FIN_ECF",
                              "VLR_GTOT", "VLR_VBRUT", "ICMS_NT", "ICMS_ST", "ICMS_ISENTO", "DESCONTOS",
                              "CANCELAMENTOS"});
            for (int t = 1; t <= e.ecfs; ++t)
                for (int d = 0; d < dias; ++d) {
                    const int z = (t - 1) * dias + d + 1;
                    reducao({z, QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')), inicio.addDays(d), inicio.addDays(d),
                             1, 100 + d, (d + 1) * 1000, 500000.0 + z, 3000.0, 1000.0, 1500.0, 300.0, 20.0, 15.0});
                }
            Insercao cupom(db, QStringLiteral("CUPOM"),
                           {"CODIGO", "CODIGO_VENDA", "DATA", "NUMSERIE_ECF", "NUMCOO_ECF", "COD_SIT_SPED", "VLR_TOTAL"});
            Insercao itemCupom(db, QStringLiteral("CUPOMITEM"),
                               {"CODIGO_VENDA", "COD_PRODUTO", "QUANTIDADE", "VLR_UNIT", "UNIDADE", "TP_TRIB"});
            Insercao itemVenda(db, QStringLiteral("VENDITEM"),
                               {"CODIGO_VENDA", "COD_PRODUTO", "CFOP", "PERC_ICMS_ECF", "COD_STRIB"});
            const char *const tribs[] = {"N1", "F1", "I1", "N1"};
            const char *const stribs[] = {"00", "60", "40", "00"};
            const char *const cfopsEcf[] = {"5102", "5405", "5102", "5102"};
            for (int k = 1; k <= e.cupons; ++k) {
                const int venda_ = ++codigoVenda;
                const int t = 1 + k % e.ecfs;
                const int d = int((qint64(k) * dias) / (e.cupons + 1));
                double totalCupom = 0;
                for (int i = 0; i < e.itensPorNota; ++i) {
                    const int tipo = int(sorte.bounded(4));
                    const int prod = 1 + int(sorte.bounded(e.produtos));
                    const double valor = 1.0 + sorte.bounded(5000) / 100.0;
                    itemCupom({venda_, prod, 1.0 + sorte.bounded(3000) / 1000.0, valor, prod % 7 ? "UN" : "KG",
                               tribs[tipo]});
                    itemVenda({venda_, prod, cfopsEcf[tipo], aliquotas[tipo], stribs[tipo]});
                    totalCupom += valor;
                }
                cupom({k, venda_, inicio.addDays(d), QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')), k,
                       k % 50 ? "00" : "02", totalCupom});
                venda({venda_, k % 3 ? QVariant(1 + k % e.clientes) : QVariant(), venda_});
                const int tipo = 1 + int(sorte.bounded(5));
                parcela({venda_, 1, venda_, inicio.addDays(d), totalCupom, tipo, tipo, "PAGA",
                         QDateTime(inicio.addDays(d), QTime(12, 0))});
            }
            total += produto.linhas + terminal.linhas + reducao.linhas + cupom.linhas + itemCupom.linhas
                     + itemVenda.linhas;
        }
        total += nota.linhas + item.linhas + venda.linhas + parcela.linhas;
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return total;
}
