#include "GeradorErp.h"

#include "ErpTeste.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

Insercao::Insercao(QSqlDatabase db, const QString &tabela, const QStringList &colunas) : m_q(db)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    if (!m_q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabela, colunas.join(u','), marcas.join(u','))))
        throw std::runtime_error(m_q.lastError().text().toStdString());
}

void Insercao::operator()(const QVariantList &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        m_q.bindValue(i, valores.at(i));
    if (!m_q.exec())
        throw std::runtime_error(m_q.lastError().text().toStdString());
    ++linhas;
}

namespace {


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

// An NF-e/NFC-e access key of the company's own issue with a valid check
// digit: state 51, year and month, CNPJ, model, series 001, number, form 1.
QString Chave(const QDate &emissao, const QString &modelo, int numero)
{
    QString k = QStringLiteral("51%1%2").arg(emissao.toString(QStringLiteral("yyMM")), QStringLiteral("24512873000141"))
                + modelo + QStringLiteral("001") + QStringLiteral("%1").arg(numero, 9, 10, QChar(u'0'))
                + QStringLiteral("1") + QStringLiteral("%1").arg(numero % 100000000, 8, 10, QChar(u'0'));
    int soma = 0, peso = 2;
    for (qsizetype i = k.size() - 1; i >= 0; --i) {
        soma += k.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return k + QString::number(r < 2 ? 0 : 11 - r);
}

// Incoming transfers from stores 2 to 6, with products of their own (codes
// from 900001) that carry a goods origin and, one in four, a lot.
qint64 GeraTransferencias(QSqlDatabase db, const TEscalaErp &e, QRandomGenerator &sorte)
{
    Insercao filial(db, QStringLiteral("ACADFILIAL"), {"CODIGO", "RAZAO_SOCIAL", "CGC", "INSCRICAO", "ENDERECO",
                                                       "NUMERO", "BAIRRO", "COD_CIDADE"});
    for (int l = 2; l <= 6; ++l)
        filial({l, QStringLiteral("SUPERMERCADO SINTETICO LOJA %1").arg(l), "24512873000141", "", "AVENIDA CENTRAL",
                QString::number(l), "CENTRO", 1});
    const int produtos = 500;
    Insercao produto(db, QStringLiteral("ACADPROD"),
                     {"CODIGO", "NOME", "COD_BARRA", "UNIDADE", "TIPO_PRODUTO", "REFERENCIA5", "ORIGEM_MERCADORIA",
                      "NRLOTE", "DATA_FABRICACAO", "DATA_VALIDADE", "TIPO_REF", "TIPO_PROD", "VLR_PREC_TAB"});
    const char *const unidades[] = {"UN", "KG", "CX", "LT"};
    for (int p = 1; p <= produtos; ++p) {
        const bool lote = p % 4 == 0;
        produto({900000 + p, QStringLiteral("PRODUTO TRANSFERIDO %1").arg(p), QString(), unidades[p % 4], "P",
                 "22021000", QString::number(p % 3), lote ? QVariant(QStringLiteral("L%1").arg(p)) : QVariant(),
                 lote ? QVariant(QDate(e.ano - 1, 6, 1)) : QVariant(), lote ? QVariant(QDate(e.ano + 1, 6, 1)) : QVariant(),
                 "0", "0", lote ? 25.0 : 0.0});
    }
    Insercao transferencia(db, QStringLiteral("TRFENTRA"),
                           {"CODIGO", "LOJA", "NRO_NOTA", "SERIE_NOTA", "CHAVE_NFE", "DT_DOC", "DT_EMISSAO",
                            "TIPO_FRETE", "VLRTOT_NOTA", "VLRTOT_PROD", "STATUS_CANCELADA"});
    Insercao item(db, QStringLiteral("TRFENTRAITEM"), {"CODIGO_TRANSF", "SEQ_PRODUTO", "COD_PRODUTO", "QUANTIDADE",
                                                       "VLR_UNITARIO", "VLR_TOTAL", "COD_STRIB", "CFOP"});
    const QDate inicio(e.ano, e.mes, 1);
    const int dias = inicio.daysInMonth();
    const char *const csts[] = {"00", "60", "40"};
    const char *const cfops[] = {"1152", "1409", "1152"};
    for (int t = 1; t <= e.transferencias; ++t) {
        const QDate emissao = inicio.addDays((t * dias) / (e.transferencias + 1));
        double soma = 0;
        for (int i = 1; i <= e.itensPorTransferencia; ++i) {
            const int k = int(sorte.bounded(3));
            const double qtd = 1 + sorte.bounded(50);
            const double unitario = 1.0 + sorte.bounded(10000) / 100.0;
            item({t, i, 900001 + int(sorte.bounded(produtos)), qtd, unitario, qtd * unitario, csts[k], cfops[k]});
            soma += qtd * unitario;
        }
        transferencia({t, 2 + t % 5, t, "1", QStringLiteral("5121012451287300014155001%1").arg(t, 19, 10, QChar(u'0')),
                       emissao, emissao, "9", soma, soma, t % 50 == 0 ? QVariant("C") : QVariant()});
    }
    return filial.linhas + produto.linhas + transferencia.linhas + item.linhas;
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
                         {"LANCTO", "CODIGO_VENDA", "DT_VENCTO", "VALOR", "MOEDA_APAGAR", "MOEDA_PAGTO",
                          "STATUS", "DT_PAGTO"});

        const QDate inicio(e.ano, e.mes, 1);
        const int dias = inicio.daysInMonth();
        const char *const csts[] = {"000", "060", "000", "040"};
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
                nota({n, mod, "1", cstat, Chave(emissao.date(), mod, n),
                      emissao, modelo == 0 ? 1 + n % e.clientes : 0, "V", venda_, vprod, vprod, 0.0, "9", 0.0, 0.0,
                      0.0, vbc, vicms, 0.0, 0.0, 0.0, 0.0, 0.0});
                venda({venda_, modelo == 0 ? 1 + n % e.clientes : 0, venda_});
                const int parcelas = 1 + int(sorte.bounded(3));
                for (int p = 1; p <= parcelas; ++p) {
                    const int tipo = 1 + int(sorte.bounded(5));
                    const QDate vence = emissao.date().addDays(tipo == 1 ? 0 : 30 * p);
                    parcela({venda_, venda_, vence, qRound64(vprod * 100 / parcelas) / 100.0, tipo, tipo, "PAGA",
                             QDateTime(vence, QTime(12, 0))});
                }
            }
        }
        if (e.ecfs > 0) {
            Insercao produto(db, QStringLiteral("ACADPROD"),
                             {"CODIGO", "NOME", "UNIDADE", "TIPO_PRODUTO", "ORIGEM_MERCADORIA", "REFERENCIA5"});
            for (int p = 1; p <= e.produtosCupom; ++p)
                produto({700000 + p, QStringLiteral("PRODUTO %1").arg(p), p % 7 ? "UN" : "KG", p % 50 ? "P" : "S",
                         p % 9 ? "0" : "2", "22021000"});
            Insercao terminal(db, QStringLiteral("CAIXA_PDV"),
                              {"MODELO_IMPRESSORA", "MODELO_ECF", "ECF_NUM_SERIE", "ECF_NUM_CXA"});
            terminal({"00-SEM IMPRESSORA", "", "", "000"});
            for (int t = 1; t <= e.ecfs; ++t)
                terminal({"BEMATECH", "MP-4000 TH FI", QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')),
                          QStringLiteral("%1").arg(t, 3, 10, QChar(u'0'))});
            Insercao reducao(db, QStringLiteral("REDUCAO_Z"),
                             {"NUM_SERIE_ECF", "DATA_MOVIMENTO", "DATA", "CRO_ECF", "CRZ_ECF", "COO_FIN_ECF",
                              "VLR_GTOT", "VLR_VBRUT", "ICMS_NT", "ICMS_ST", "ICMS_ISENTO", "DESCONTOS",
                              "CANCELAMENTOS"});
            for (int t = 1; t <= e.ecfs; ++t)
                for (int d = 0; d < dias; ++d) {
                    const int z = (t - 1) * dias + d + 1;
                    reducao({QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')), inicio.addDays(d), inicio.addDays(d),
                             1, 100 + d, (d + 1) * 1000, 500000.0 + z, 3000.0, 1000.0, 1500.0, 300.0, 20.0, 15.0});
                }
            Insercao cupom(db, QStringLiteral("CUPOM"),
                           {"CODIGO_VENDA", "DATA", "NUMSERIE_ECF", "NUMCOO_ECF", "COD_SIT_SPED", "VLR_TOTAL"});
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
                    const int prod = 700001 + int(sorte.bounded(e.produtosCupom));
                    const double valor = 1.0 + sorte.bounded(5000) / 100.0;
                    itemCupom({venda_, prod, 1.0 + sorte.bounded(3000) / 1000.0, valor, prod % 7 ? "UN" : "KG",
                               tribs[tipo]});
                    itemVenda({venda_, prod, cfopsEcf[tipo], aliquotas[tipo], stribs[tipo]});
                    totalCupom += valor;
                }
                cupom({venda_, inicio.addDays(d), QStringLiteral("BE%1").arg(t, 8, 10, QChar(u'0')), k,
                       k % 50 ? "00" : "02", totalCupom});
                venda({venda_, k % 3 ? QVariant(1 + k % e.clientes) : QVariant(), venda_});
                const int tipo = 1 + int(sorte.bounded(5));
                parcela({venda_, venda_, inicio.addDays(d), totalCupom, tipo, tipo, "PAGA",
                         QDateTime(inicio.addDays(d), QTime(12, 0))});
            }
            total += produto.linhas + terminal.linhas + reducao.linhas + cupom.linhas + itemCupom.linhas
                     + itemVenda.linhas;
        }
        total += nota.linhas + item.linhas + venda.linhas + parcela.linhas;

        // Purchases: suppliers, products with lots, invoices with items and
        // payable installments.
        if (e.compras > 0) {
            for (int f = 1; f <= e.fornecedores; ++f)
                fornecedor({100 + f, QStringLiteral("FORNECEDOR %1").arg(f), "12345678000190", "RUA DO COMERCIO", 1});
            Insercao produto(db, QStringLiteral("ACADPROD"),
                             {"CODIGO", "NOME", "UNIDADE", "TIPO_PRODUTO", "REFERENCIA5", "NRLOTE", "DATA_FABRICACAO",
                              "DATA_VALIDADE", "TIPO_REF", "TIPO_PROD", "VLR_PREC_TAB"});
            for (int c = 1; c <= e.produtos; ++c)
                produto({c, QStringLiteral("PRODUTO %1").arg(c), c % 3 ? "UN" : "CX", "P", "22021000",
                         c % 4 ? QVariant(QStringLiteral("L%1").arg(c)) : QVariant(), QDate(e.ano - 1, 6, 1),
                         QDate(e.ano + 1, 6, 1), "0", "1", 10.0});
            Insercao compra(db, QStringLiteral("COMPRAS"),
                            {"CODIGO", "NR_NOTA", "SER_NOTA", "COD_MOD_SPED", "COD_SIT_SPED", "COD_FORNECEDOR",
                             "CHAVE_NFE", "STATUS", "DT_EMISSAO", "DT_ENTREGA", "TIPO_FRETE", "VLRTOT_NOTA",
                             "VLRTOT_PROD", "BASE_ICMS", "VLR_ICM", "LANCTO_CTAPAGAR"});
            Insercao itemCompra(db, QStringLiteral("COMPITEM"),
                                {"CODIGO_COMPRA", "SEQ_PRODUTO", "COD_PRODUTO", "QUANTIDADE", "VLR_UNITARIO",
                                 "VLR_TOTAL", "VLR_TOTPRODUTO", "COD_STRIB", "CFOP", "PERC_ICMS", "PREDBC",
                                 "BASE_ICMS", "VLR_ICMS"});
            Insercao aPagar(db, QStringLiteral("PARCPAGA"), {"LANCTO", "PARCELA", "DT_VENCTO", "VALOR"});
            const char *const cstsCompra[] = {"00", "60", "20", "40"};
            const char *const cfopsCompra[] = {"1102", "1403", "1102", "1102"};
            for (int n = 1; n <= e.compras; ++n) {
                const QDate emissao = inicio.addDays((n * dias) / (e.compras + 1));
                double vprod = 0, vbc = 0, vicms = 0;
                for (int i = 1; i <= e.itensPorCompra; ++i) {
                    const int t = int(sorte.bounded(4));
                    const double qtd = 1 + int(sorte.bounded(10));
                    const double unit = 1.0 + sorte.bounded(5000) / 100.0;
                    const double valor = qRound64(qtd * unit * 100) / 100.0;
                    const double base = aliquotas[t] > 0 ? valor : 0.0;
                    const double icms = qRound64(base * aliquotas[t]) / 100.0;
                    itemCompra({n, i, 1 + int(sorte.bounded(e.produtos)), qtd, unit, valor, valor, cstsCompra[t],
                                cfopsCompra[t], aliquotas[t], t == 2 ? 10.0 : 0.0, base, icms});
                    vprod += valor;
                    vbc += base;
                    vicms += icms;
                }
                const bool nfe = n % 5 != 0;
                compra({n, n, "1", nfe ? "55" : "01", "00", 101 + n % e.fornecedores,
                        nfe ? QVariant(QStringLiteral("5121011234567800019055001%1").arg(n, 19, 10, QChar(u'0')))
                            : QVariant(),
                        "N", emissao, emissao.addDays(1), "9", vprod, vprod, vbc, vicms, n});
                const int parcelas = n % 3 == 0 ? 3 : 1;
                for (int p = 1; p <= parcelas; ++p)
                    aPagar({n, p, emissao.addDays(n % 3 == 0 ? 30 * p : 0), qRound64(vprod * 100 / parcelas) / 100.0});
            }
            total += e.fornecedores + produto.linhas + compra.linhas + itemCompra.linhas + aPagar.linhas;
        }
        total += GeraTransferencias(db, e, sorte);
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return total;
}
