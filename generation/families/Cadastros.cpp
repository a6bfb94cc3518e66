// Participants (0150), units (0190) and items (0200), registered once per run
// as the documents name them. The staging table is the registry.
#include "generation/families/Cadastros.h"

#include "common/InscricaoEstadual.h"
#include "generation/ContextoRun.h"
#include "common/ErroSped.h"
#include "erp/LeitorErp.h"
#include "common/CnpjCpf.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <limits>

// The names each kind's SELECT list gives the columns of each role (nullptr:
// the kind has none).
struct ColunasParticipante
{
    const char *nome, *cgc, *cpf, *inscricao, *endereco, *numero, *complemento, *bairro, *codMun, *uf;
};

struct TipoParticipante
{
    QChar letra;
    const char *colunas; // the code (CODIGO) first
    const char *tabela;  // table and alias
    const char *alias;
    const char *juncao;
    ColunasParticipante col;
    const char *naoEncontrado;
    const char *nome;
    const char *cpfCnpj;
    const char *ie;
    const char *cidade;
    const char *endereco;
    const char *dica;
    const char *dicaNaoEncontrado; // a document of the period names a code the table lacks
    const char *marca;
};

namespace {

const TipoParticipante kTipos[] = {
    {u'C',
     "CL.CODIGO,{CL=ACADCLIE.NOME} AS NOME,{CL=ACADCLIE.CGC} AS CGC,{CL=ACADCLIE.CPF} AS CPF,"
     "{CL=ACADCLIE.INSCRICAO} AS INSCRICAO,\n"
     "{CL=ACADCLIE.ENDERECO} AS ENDERECO,{CL=ACADCLIE.NUMERO} AS NUMERO,\n"
     "{CL=ACADCLIE.PONTO_REFERENCIA} AS PONTO_REFERENCIA,{CL=ACADCLIE.BAIRRO} AS BAIRRO,\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF} AS UF",
     "ACADCLIE CL", "CL", "LEFT JOIN CIDADE CI ON CI.CODIGO=CL.CIDADE_ASMAT",
     {"NOME", "CGC", "CPF", "INSCRICAO", "ENDERECO", "NUMERO", "PONTO_REFERENCIA", "BAIRRO", "COD_CID_IBGE", "UF"},
     "[ERRO 0150.000C] Cliente Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do Cliente Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do Cliente Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do Cliente Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do Cliente Inválido (Cód= ",
     "Corrigir o Cadastro de Cliente com o CODIGO:",
     "Incluir no Cadastro de Cliente (ou corrigir no documento do período que o usa) o CODIGO:",
     " - *0150-C*"},
    {u'E',
     "E.CODIGO,{E=ACADFILIAL.RAZAO_SOCIAL} AS RAZAO_SOCIAL,{E=ACADFILIAL.CGC} AS CGC,"
     "{E=ACADFILIAL.INSCRICAO} AS INSCRICAO,\n"
     "{E=ACADFILIAL.ENDERECO} AS ENDERECO,{E=ACADFILIAL.BAIRRO} AS BAIRRO,{E=ACADFILIAL.NUMERO} AS NUMERO,"
     "E.COD_CIDADE,\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF} AS UF",
     "ACADFILIAL E", "E", "LEFT JOIN CIDADE CI ON CI.CODIGO=E.COD_CIDADE",
     {"RAZAO_SOCIAL", "CGC", nullptr, "INSCRICAO", "ENDERECO", "NUMERO", nullptr, "BAIRRO", "COD_CID_IBGE", "UF"},
     "[ERRO 0150.000E] Filial Não Encontrada (Cód= ",
     "[ERRO 0150.03] NOME da Filial Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ da Filial Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL da Filial Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE da Filial Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO da Filial Inválido (Cód= ",
     "Corrigir o Cadastro de Filiar com o CODIGO:",
     "Incluir no Cadastro de Filiais (ou corrigir no documento do período que a usa) o CODIGO:",
     " - *0150-E*"},
    {u'F',
     "FR.CODIGO,{FR=ACADFORN.RAZAO_SOCIAL} AS RAZAO_SOCIAL,{FR=ACADFORN.CGC} AS CGC,{FR=ACADFORN.CPF} AS CPF,"
     "{FR=ACADFORN.INSCRICAO} AS INSCRICAO,\n"
     "{FR=ACADFORN.ENDERECO} AS ENDERECO,{FR=ACADFORN.NUMERO} AS NUMERO,\n"
     "{FR=ACADFORN.BAIRRO} AS BAIRRO,\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF} AS UF",
     "ACADFORN FR", "FR", "LEFT JOIN CIDADE CI ON CI.CODIGO=FR.COD_CIDADE",
     {"RAZAO_SOCIAL", "CGC", "CPF", "INSCRICAO", "ENDERECO", "NUMERO", nullptr, "BAIRRO", "COD_CID_IBGE", "UF"},
     "[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do fornecedor Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do fornecedor Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do fornecedor Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do fornecedor Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do fornecedor Inválido (Cód= ",
     "Corrigir o Cadastro de Fornecedor com o CODIGO:",
     "Incluir no Cadastro de Fornecedor (ou corrigir no documento do período que o usa) o CODIGO:",
     " - *0150-F*"},
};

const TipoParticipante *Tipo(QChar letra)
{
    for (const TipoParticipante &t : kTipos)
        if (t.letra == letra)
            return &t;
    return nullptr;
}

// One row by its code, and the rows of the codes a subquery returns, each
// under COD (a row with a null CODIGO for a code the table does not have).
QString SqlUm(const TipoParticipante &t)
{
    return QStringLiteral("SELECT\n%1\nFROM %2\n%3\nWHERE %4.CODIGO=:CODIG")
        .arg(QLatin1String(t.colunas), QLatin1String(t.tabela), QLatin1String(t.juncao), QLatin1String(t.alias));
}

QString SqlVarios(const TipoParticipante &t, const QString &subconsulta)
{
    return QStringLiteral("SELECT\nS.COD,%1\nFROM (%2) S(COD)\nLEFT JOIN %3 ON %4.CODIGO=S.COD\n%5")
        .arg(QLatin1String(t.colunas), subconsulta, QLatin1String(t.tabela), QLatin1String(t.alias),
             QLatin1String(t.juncao));
}

const TipoParticipante kProduto{u'P',
                                "P.CODIGO,{P=ACADPROD.NOME} AS NOME,{P=ACADPROD.COD_BARRA} AS COD_BARRA,"
                                "{P=ACADPROD.UNIDADE} AS UNIDADE,\n"
                                "{P=ACADPROD.TIPO_PRODUTO} AS TIPO_PRODUTO,{P=ACADPROD.REFERENCIA5} AS REFERENCIA5,"
                                "{P=ACADPROD.CEST} AS CEST",
                                "ACADPROD P", "P", "", {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr};

QString Aspas(const QString &codigo)
{
    return u'"' + codigo + u'"';
}

// The products' hints: the record to correct, and the code a document names
// that the table lacks.
QString DicaProduto(const QString &codigo)
{
    return QStringLiteral("Corrigir o Cadastro de Produtos com o CODIGO:") + Aspas(codigo);
}

QString DicaProdutoNaoEncontrado(const QString &codigo)
{
    return QStringLiteral("Incluir no Cadastro de Produtos (ou corrigir no documento do período que o usa) o CODIGO:")
           + Aspas(codigo);
}

} // namespace

TCadastros::TCadastros(TContextoRun &ctx) : m_ctx(ctx)
{
}

TCadastros::Linha TCadastros::LeLinha(const TCursorErp &c, const TipoParticipante &tipo)
{
    Linha l;
    l.existe = true;
    if (&tipo == &kProduto) {
        l.nome = c.Texto("NOME");
        l.codBarra = c.Texto("COD_BARRA");
        l.unidade = c.Texto("UNIDADE");
        l.tipoProduto = c.Texto("TIPO_PRODUTO");
        l.ncm = c.Texto("REFERENCIA5");
        l.cest = c.Texto("CEST");
        return l;
    }
    const ColunasParticipante &col = tipo.col;
    auto texto = [&c](const char *coluna) { return coluna ? c.Texto(TNomeColuna(coluna)) : QString(); };
    l.nome = texto(col.nome);
    l.cgc = texto(col.cgc);
    l.cpf = texto(col.cpf);
    l.inscricao = texto(col.inscricao);
    l.endereco = texto(col.endereco);
    l.numero = texto(col.numero);
    l.complemento = texto(col.complemento);
    l.bairro = texto(col.bairro);
    l.codMun = texto(col.codMun);
    l.uf = texto(col.uf);
    return l;
}

void TCadastros::Carrega(const TipoParticipante &tipo, const QString &subconsulta,
                         const QList<QPair<QString, QVariant>> &parametros)
{
    QHash<int, Linha> &conhecidos = m_conhecidos[tipo.letra];
    TCursorErp c = m_ctx.Erp().Abre(SqlVarios(tipo, subconsulta), parametros);
    while (c.Proximo()) {
        if (c.Nulo("COD"))
            continue;
        conhecidos.insert(c.Valor("COD").toInt(), c.Nulo("CODIGO") ? Linha() : LeLinha(c, tipo));
    }
}

void TCadastros::CarregaParticipantes(QChar letra, const QString &subconsulta,
                                      const QList<QPair<QString, QVariant>> &parametros)
{
    if (const TipoParticipante *tipo = Tipo(letra))
        Carrega(*tipo, subconsulta, parametros);
}

void TCadastros::CarregaProdutos(const QString &subconsulta, const QList<QPair<QString, QVariant>> &parametros)
{
    Carrega(kProduto, subconsulta, parametros);
}

TCadastros::Linha TCadastros::Le(const TipoParticipante &tipo, int codigo)
{
    QHash<int, Linha> &conhecidos = m_conhecidos[tipo.letra];
    const auto it = conhecidos.constFind(codigo);
    if (it != conhecidos.constEnd())
        return *it;
    Linha r;
    TCursorErp c = m_ctx.Erp().Abre(SqlUm(tipo), {{QStringLiteral(":CODIG"), codigo}});
    if (c.Proximo())
        r = LeLinha(c, tipo);
    while (c.Proximo()) {
    }
    conhecidos.insert(codigo, r);
    return r;
}

void TCadastros::Grava0150(const QString &codigoParticipante)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou Grava0150"));
    const QString codigo = codigoParticipante.toUpper();
    const QChar letra = codigo.isEmpty() ? QChar() : codigo.at(0);
    const QString digitos = TStr::SoNumero(codigo, 1000);
    const QString codPart = letra == u'C' ? digitos : codigo;

    if (m_participantes.contains(codPart))
        return;
    TBancoTrabalho &dtm = m_ctx.Staging();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART FROM REG_0150\nWHERE COD_PART=:COD_PAR"));
    existe.bindValue(QStringLiteral(":COD_PAR"), codPart);
    dtm.Executa(existe);
    const bool registrado = TBancoTrabalho::Proximo(existe);
    existe.finish();
    if (registrado) {
        m_participantes.insert(codPart);
        return;
    }

    const TipoParticipante *tipo = Tipo(letra);
    if (!tipo)
        return;
    auto fim = [&codigo](const char *mensagem) { return QString::fromUtf8(mensagem) + codigo + u')'; };

    // A code without digits, or whose digits do not fit the ERP's integer
    // codes, cannot name a row: it is reported as not found.
    bool cabe = false;
    const qint64 numero = digitos.toLongLong(&cabe);
    if (!cabe || digitos.size() > 10 || numero > std::numeric_limits<qint32>::max()) {
        m_ctx.AdicionarErro(fim(tipo->naoEncontrado), QString::fromUtf8(tipo->dicaNaoEncontrado) + Aspas(codigo));
        return;
    }

    const Linha q = Le(*tipo, int(numero));
    if (!q.existe) {
        m_ctx.AdicionarErro(fim(tipo->naoEncontrado), QString::fromUtf8(tipo->dicaNaoEncontrado) + Aspas(codigo));
        return;
    }
    const QString nome = TStr::LimpaTexto(q.nome, 100);
    const QString cnpj = CnpjCpf::LimpaCnpj(q.cgc, 14);
    const QString cpf = TStr::SoNumero(q.cpf, 11);
    const QString inscricao = q.inscricao;
    const QString ie = TStr::SoNumero(inscricao, 14);
    const QString codMun = q.codMun;
    const QString uf = q.uf.trimmed();
    const QString endereco = TStr::LimpaTexto(q.endereco, 60);
    const QString num = TStr::LimpaTexto(q.numero, 10);
    const QString complemento = TStr::LimpaTexto(q.complemento, 60);
    const QString bairro = TStr::LimpaTexto(q.bairro, 60);

    const QString dica = QString::fromUtf8(tipo->dica) + Aspas(codigo);
    if (nome.size() < 3)
        m_ctx.AdicionarErro(fim(tipo->nome), dica);
    if (cnpj.size() != 14 && cpf.size() != 11)
        m_ctx.AdicionarErro(fim(tipo->cpfCnpj), dica);
    // São Paulo's rural producers are registered as P + 12 digits: the letter
    // is not staged, but the number is only valid with it.
    const bool rural = uf.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0
                       && inscricao.trimmed().startsWith(u'P', Qt::CaseInsensitive);
    if (ie.size() > 1 && !ConsisteIE(rural ? u'P' + ie : ie, uf))
        m_ctx.AdicionarErro(fim(tipo->ie), dica);
    if (codMun.size() != 7)
        m_ctx.AdicionarErro(fim(tipo->cidade), dica);
    if (endereco.size() < 2)
        m_ctx.AdicionarErro(fim(tipo->endereco), dica);

    const qint64 id = dtm.ProximoID(QStringLiteral("REG_0150"));
    m_ctx.AcrescentaReg(QLatin1String(tipo->marca));
    m_ctx.MostraProgresso(QStringLiteral("L"));
    dtm.Insere(QStringLiteral("REG_0150"), {{QStringLiteral("ID"), id},
                                            {QStringLiteral("ID_PAI"), 0},
                                            {QStringLiteral("REG"), QStringLiteral("0150")},
                                            {QStringLiteral("COD_PART"), codPart},
                                            {QStringLiteral("NOME"), nome},
                                            {QStringLiteral("COD_PAIS"), QStringLiteral("01058")},
                                            {QStringLiteral("CNPJ"), cnpj},
                                            {QStringLiteral("CPF"), cpf},
                                            {QStringLiteral("IE"), ie},
                                            {QStringLiteral("COD_MUN"), codMun},
                                            {QStringLiteral("SUFRAMA"), QString()},
                                            {QStringLiteral("ENDERECO"), endereco},
                                            {QStringLiteral("NUM"), num},
                                            {QStringLiteral("COMPL"), complemento},
                                            {QStringLiteral("BAIRRO"), bairro}});
    m_participantes.insert(codPart);
}

QString TCadastros::Grava0190(const QString &unidade)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou Grava00190"));
    QString nome = unidade.toUpper();
    if (nome.trimmed().isEmpty())
        nome = QStringLiteral("UNID");

    if (const auto conhecida = m_unidades.constFind(nome); conhecida != m_unidades.constEnd())
        return *conhecida;
    TBancoTrabalho &dtm = m_ctx.Staging();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT UNID FROM REG_0190\nWHERE DESCR=:DESC"));
    existe.bindValue(QStringLiteral(":DESC"), nome);
    dtm.Executa(existe);
    if (TBancoTrabalho::Proximo(existe)) {
        const QString codigo = existe.value(0).toString();
        existe.finish();
        m_unidades.insert(nome, codigo);
        return codigo;
    }
    existe.finish();

    const qint64 id = dtm.ProximoID(QStringLiteral("REG_0190"));
    QSqlQuery &proximo = dtm.Prepara(QStringLiteral("SELECT COALESCE(MAX(CAST(UNID AS INTEGER)),0)+1 FROM REG_0190"));
    dtm.Executa(proximo);
    const QString codigo = TBancoTrabalho::Proximo(proximo) ? proximo.value(0).toString() : QStringLiteral("1");
    proximo.finish();
    dtm.Insere(QStringLiteral("REG_0190"), {{QStringLiteral("ID"), id},
                                            {QStringLiteral("REG"), QStringLiteral("0190")},
                                            {QStringLiteral("UNID"), codigo},
                                            {QStringLiteral("DESCR"), nome}});
    m_unidades.insert(nome, codigo);
    return codigo;
}

QString TCadastros::Grava0200(qint64 produto)
{
    m_ctx.AdicionarLinhaLog(QStringLiteral("- entrou Grava0200"));
    const QString codigo = QString::number(produto);
    if (m_produtos.contains(codigo))
        return codigo;
    TBancoTrabalho &dtm = m_ctx.Staging();

    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT ID FROM REG_0200\nWHERE COD_ITEM=:COD_ITE"));
    existe.bindValue(QStringLiteral(":COD_ITE"), codigo);
    dtm.Executa(existe);
    const bool registrado = TBancoTrabalho::Proximo(existe);
    existe.finish();
    if (registrado) {
        m_produtos.insert(codigo);
        return codigo;
    }

    if (produto < std::numeric_limits<qint32>::min() || produto > std::numeric_limits<qint32>::max()) {
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')',
                            DicaProdutoNaoEncontrado(codigo));
        return codigo;
    }
    const Linha q = Le(kProduto, int(produto));
    if (!q.existe) {
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')',
                            DicaProdutoNaoEncontrado(codigo));
        return codigo;
    }
    const QString nome = TStr::LimpaTexto(q.nome, 60);
    const QString codBarra = TStr::SoNumero(q.codBarra, 20);
    const QString unidade = q.unidade;
    const QString tipoProduto = q.tipoProduto;
    const QString ncm = TStr::SoNumero(q.ncm, 8);
    const QString cest = TStr::SoNumero(q.cest, 1000);

    const bool semUnidade = unidade.trimmed().isEmpty();
    if (semUnidade)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= ") + codigo + u')',
                            DicaProduto(codigo));
    m_ctx.AcrescentaReg(QStringLiteral(" - *0200*"));
    m_ctx.MostraProgresso(QStringLiteral("L"));

    // The layout's item types: 00 goods for resale, 01 raw material, 09
    // services; any other ERP type is declared as 99, "other".
    QString tipoItem = QStringLiteral("99");
    if (tipoProduto == u"M")
        tipoItem = QStringLiteral("01");
    else if (tipoProduto == u"S")
        tipoItem = QStringLiteral("09");
    else if (tipoProduto == u"P" || tipoProduto == u"V" || tipoProduto == u"K")
        tipoItem = QStringLiteral("00");

    if (semUnidade)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= ") + codigo + u')',
                            DicaProduto(codigo));

    const qint64 id = dtm.ProximoID(QStringLiteral("REG_0200"));
    const QString unid = Grava0190(unidade);
    dtm.Insere(QStringLiteral("REG_0200"), {{QStringLiteral("ID"), id},
                                            {QStringLiteral("ID_PAI"), 0},
                                            {QStringLiteral("REG"), QStringLiteral("0200")},
                                            {QStringLiteral("COD_ITEM"), codigo},
                                            {QStringLiteral("DESCR_ITEM"), nome},
                                            {QStringLiteral("COD_BARRA"), codBarra},
                                            {QStringLiteral("COD_ANT_ITEM"), QString()},
                                            {QStringLiteral("UNID_INV"), unid},
                                            {QStringLiteral("TIPO_ITEM"), tipoItem},
                                            {QStringLiteral("COD_NCM"), ncm},
                                            {QStringLiteral("EX_IPI"), QString()},
                                            {QStringLiteral("COD_GEN"), QString()},
                                            {QStringLiteral("COD_LST"), QString()},
                                            {QStringLiteral("ALIQ_ICMS"), 0.0},
                                            {QStringLiteral("CEST"), cest}});
    m_produtos.insert(codigo);
    return codigo.trimmed();
}
