// Participants (0150), units (0190) and items (0200), registered once per run
// as the documents name them. The staging table is the registry.
#include "Cadastros.h"

#include "ConsisteIE.h"
#include "ContextoRun.h"
#include "ErroSped.h"
#include "LeitorErp.h"
#include "TStr.h"
#include "TdtmSPED.h"

#include <limits>

// Positions of the columns in each kind's SELECT list (-1: not selected).
struct ColunasParticipante
{
    int nome, cgc, cpf, inscricao, endereco, numero, complemento, bairro, codMun, uf;
};

struct TipoParticipante
{
    QChar letra;
    const char *colunas; // the code first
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
    const char *marca;
};

namespace {

const TipoParticipante kTipos[] = {
    {u'C',
     "CL.CODIGO,{CL=ACADCLIE.NOME},{CL=ACADCLIE.CGC},{CL=ACADCLIE.CPF},{CL=ACADCLIE.INSCRICAO},\n"
     "{CL=ACADCLIE.ENDERECO},{CL=ACADCLIE.NUMERO},\n"
     "{CL=ACADCLIE.PONTO_REFERENCIA},{CL=ACADCLIE.BAIRRO},\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF}",
     "ACADCLIE CL", "CL", "LEFT JOIN CIDADE CI ON CI.CODIGO=CL.CIDADE_ASMAT",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     "[ERRO 0150.000C] Cliente Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do Cliente Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do Cliente Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do Cliente Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do Cliente Inválido (Cód= ",
     "Corrigir o Cadastro de Cliente com o CODIGO:",
     " - *0150-C*"},
    {u'E',
     "E.CODIGO,{E=ACADFILIAL.RAZAO_SOCIAL},{E=ACADFILIAL.CGC},{E=ACADFILIAL.INSCRICAO},\n"
     "{E=ACADFILIAL.ENDERECO},{E=ACADFILIAL.BAIRRO},{E=ACADFILIAL.NUMERO},E.COD_CIDADE,\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF}",
     "ACADFILIAL E", "E", "LEFT JOIN CIDADE CI ON CI.CODIGO=E.COD_CIDADE",
     {1, 2, -1, 3, 4, 6, -1, 5, 8, 9},
     "[ERRO 0150.000E] Filial Não Encontrada (Cód= ",
     "[ERRO 0150.03] NOME da Filial Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ da Filial Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL da Filial Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE da Filial Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO da Filial Inválido (Cód= ",
     "Corrigir o Cadastro de Filiar com o CODIGO:",
     " - *0150-E*"},
    {u'F',
     "FR.CODIGO,{FR=ACADFORN.RAZAO_SOCIAL},{FR=ACADFORN.CGC},{FR=ACADFORN.CPF},{FR=ACADFORN.INSCRICAO},\n"
     "{FR=ACADFORN.ENDERECO},{FR=ACADFORN.NUMERO},\n"
     "{FR=ACADFORN.BAIRRO},\n"
     "CI.COD_CID_IBGE,{CI=CIDADE.UF}",
     "ACADFORN FR", "FR", "LEFT JOIN CIDADE CI ON CI.CODIGO=FR.COD_CIDADE",
     {1, 2, 3, 4, 5, 6, -1, 7, 8, 9},
     "[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do fornecedor Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do fornecedor Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do fornecedor Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do fornecedor Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do fornecedor Inválido (Cód= ",
     "Corrigir o Cadastro de Fornecedor com o CODIGO:",
     " - *0150-F*"},
};

const TipoParticipante *Tipo(QChar letra)
{
    for (const TipoParticipante &t : kTipos)
        if (t.letra == letra)
            return &t;
    return nullptr;
}

// The columns of a kind's row as text, "" for null or not selected.
QString Texto(const QStringList &linha, int coluna)
{
    return coluna < 0 ? QString() : linha.value(coluna);
}

// The row's columns from `primeira` on, as text.
QStringList LeLinha(const TCursorErp &c, int primeira = 0)
{
    QStringList l;
    l.reserve(c.Colunas() - primeira);
    for (int i = primeira; i < c.Colunas(); ++i)
        l << c.Texto(i);
    return l;
}

// One row by its code, and the rows of the codes a subquery returns (a row
// with an empty CODIGO for a code the table does not have).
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
                                "P.CODIGO,{P=ACADPROD.NOME},{P=ACADPROD.COD_BARRA},{P=ACADPROD.UNIDADE},\n"
                                "{P=ACADPROD.TIPO_PRODUTO},{P=ACADPROD.REFERENCIA5},{P=ACADPROD.CEST}",
                                "ACADPROD P", "P", "", {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr};

QString Aspas(const QString &codigo)
{
    return u'"' + codigo + u'"';
}

} // namespace

TCadastros::TCadastros(TContextoRun &ctx) : m_ctx(ctx)
{
}

void TCadastros::Carrega(const TipoParticipante &tipo, const QString &subconsulta,
                         const QList<QPair<QString, QVariant>> &parametros)
{
    QHash<int, Linha> &conhecidos = m_conhecidos[tipo.letra];
    TCursorErp c = m_ctx.Erp().Abre(SqlVarios(tipo, subconsulta), parametros);
    while (c.Proximo()) {
        if (c.Nulo(0))
            continue;
        conhecidos.insert(c.Valor(0).toInt(), c.Nulo(1) ? Linha() : LeLinha(c, 1));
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
        r = LeLinha(c);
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
    TdtmSPED &dtm = m_ctx.Staging();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART FROM REG_0150\nWHERE COD_PART=:COD_PAR"));
    existe.bindValue(QStringLiteral(":COD_PAR"), codPart);
    dtm.Executa(existe);
    const bool registrado = TdtmSPED::Proximo(existe);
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
        m_ctx.AdicionarErro(fim(tipo->naoEncontrado), QString());
        return;
    }

    const Linha linha = Le(*tipo, int(numero));
    if (linha.isEmpty()) {
        m_ctx.AdicionarErro(fim(tipo->naoEncontrado), QString());
        return;
    }
    const Linha &q = linha;
    const ColunasParticipante &c = tipo->col;
    const QString nome = TStr::LimpaTexto(Texto(q, c.nome), 100);
    const QString cnpj = TStr::SoNumero(Texto(q, c.cgc), 14);
    const QString cpf = TStr::SoNumero(Texto(q, c.cpf), 11);
    const QString inscricao = Texto(q, c.inscricao);
    const QString ie = TStr::SoNumero(inscricao, 14);
    const QString codMun = Texto(q, c.codMun);
    const QString uf = Texto(q, c.uf).trimmed();
    const QString endereco = TStr::LimpaTexto(Texto(q, c.endereco), 60);
    const QString num = TStr::LimpaTexto(Texto(q, c.numero), 10);
    const QString complemento = TStr::LimpaTexto(Texto(q, c.complemento), 60);
    const QString bairro = TStr::LimpaTexto(Texto(q, c.bairro), 60);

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
    TdtmSPED &dtm = m_ctx.Staging();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT UNID FROM REG_0190\nWHERE DESCR=:DESC"));
    existe.bindValue(QStringLiteral(":DESC"), nome);
    dtm.Executa(existe);
    if (TdtmSPED::Proximo(existe)) {
        const QString codigo = existe.value(0).toString();
        existe.finish();
        m_unidades.insert(nome, codigo);
        return codigo;
    }
    existe.finish();

    const qint64 id = dtm.ProximoID(QStringLiteral("REG_0190"));
    QSqlQuery &proximo = dtm.Prepara(QStringLiteral("SELECT COALESCE(MAX(CAST(UNID AS INTEGER)),0)+1 FROM REG_0190"));
    dtm.Executa(proximo);
    const QString codigo = TdtmSPED::Proximo(proximo) ? proximo.value(0).toString() : QStringLiteral("1");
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
    TdtmSPED &dtm = m_ctx.Staging();

    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT ID FROM REG_0200\nWHERE COD_ITEM=:COD_ITE"));
    existe.bindValue(QStringLiteral(":COD_ITE"), codigo);
    dtm.Executa(existe);
    const bool registrado = TdtmSPED::Proximo(existe);
    existe.finish();
    if (registrado) {
        m_produtos.insert(codigo);
        return codigo;
    }

    if (produto < std::numeric_limits<qint32>::min() || produto > std::numeric_limits<qint32>::max()) {
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')', QString());
        return codigo;
    }
    const Linha linha = Le(kProduto, int(produto));
    if (linha.isEmpty()) {
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')', QString());
        return codigo;
    }
    // CODIGO,NOME,COD_BARRA,UNIDADE,TIPO_PRODUTO,REFERENCIA5,CEST
    const Linha &q = linha;
    const QString nome = TStr::LimpaTexto(Texto(q, 1), 60);
    const QString codBarra = TStr::SoNumero(Texto(q, 2), 20);
    const QString unidade = Texto(q, 3);
    const QString tipoProduto = Texto(q, 4);
    const QString ncm = TStr::SoNumero(Texto(q, 5), 8);
    const QString cest = TStr::SoNumero(Texto(q, 6), 1000);

    const bool semUnidade = unidade.trimmed().isEmpty();
    if (semUnidade)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= ") + codigo + u')',
                      QStringLiteral("Corrigir o Cadastro de Produtos com o CODIGO:") + Aspas(codigo));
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
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= ") + codigo + u')', QString());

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
