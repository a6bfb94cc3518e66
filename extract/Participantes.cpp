// Participants (0150), units (0190) and items (0200), registered once per run
// as the documents name them. The staging table is the registry.
#include "ConsisteIE.h"
#include "ErroSped.h"
#include "TGeracaoSped.h"
#include "TStr.h"
#include "TdtmLUMA.h"
#include "TdtmSPED.h"

#include <QSqlRecord>

#include <limits>

namespace {

// Positions of the columns in each kind's SELECT list (-1: not selected).
struct Colunas
{
    // Each number is a zero-based index into the SELECT list of the same table row, and the fields
    // are filled by position from the braces. The order here is the struct's, not the query's: for
    // branches CODIGO is column 0, so nome is 1, while numero is 6 and bairro is 5. Changing a
    // SELECT list means renumbering its Colunas too.
    int nome, cgc, cpf, inscricao, endereco, numero, complemento, bairro, codMun, uf;
};

// Everything that differs between kinds of participant sits in one row of this type, so Grava0150
// runs the same steps for each of them. Values are given in declaration order, and a new field
// must be added at the same place in each row of kTipos.
struct TipoParticipante
{
    // Compared with the first character of a code that Grava0150 has already put in upper case, so
    // it must be upper case here.
    QChar letra;
    // Has one placeholder, :CODIG, bound to a 32-bit integer. The text is decoded as Latin-1,
    // unlike the messages below, so keep it to plain ASCII.
    const char *sql;
    Colunas col;
    // The messages stop after "(Cód= " on purpose: the lambda fim in Grava0150 adds the code and
    // the closing parenthesis.
    const char *naoEncontrado;
    const char *nome;
    const char *cpfCnpj;
    const char *ie;
    const char *cidade;
    const char *endereco;
    // Completed with the quoted code and passed along with the validation errors. The not-found
    // error goes out with an empty hint instead.
    const char *dica;
    const char *marca;
};

// The city comes through a LEFT JOIN, so a participant whose city is missing still returns a row.
// Its codMun and uf are then null, and the problem is reported as an invalid city rather than as a
// participant not found.
const TipoParticipante kTipos[] = {
    {u'C',
     "SELECT\n"
     "CL.NOME,CL.CGC,CL.CPF,CL.INSCRICAO,CL.ENDERECO,CL.NUMERO,\n"
     "CL.PONTO_REFERENCIA,CL.BAIRRO,\n"
     "CI.COD_CID_IBGE,CI.UF\n"
     "FROM ACADCLIE CL\n"
     "LEFT JOIN CIDADE CI ON CI.CODIGO=CL.CIDADE_ASMAT\n"
     "WHERE CL.CODIGO=:CODIG",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     "[ERRO 0150.000C] Cliente Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do Cliente Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do Cliente Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do Cliente Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do Cliente Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do Cliente Inválido (Cód= ",
     "Corrigir o Cadastro de Cliente com o CODIGO:",
     " - *0150-C*"},
    {u'E',
     "SELECT\n"
     "E.CODIGO,E.RAZAO_SOCIAL,E.CGC,E.INSCRICAO,E.ENDERECO,E.BAIRRO,E.NUMERO,E.COD_CIDADE,\n"
     "CI.COD_CID_IBGE,CI.UF\n"
     "FROM ACADFILIAL E\n"
     "LEFT JOIN CIDADE CI ON CI.CODIGO=E.COD_CIDADE\n"
     "WHERE E.CODIGO=:CODIG",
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
     "SELECT\n"
     "FR.RAZAO_SOCIAL,FR.CGC,FR.CPF,FR.INSCRICAO,FR.ENDERECO,FR.NUMERO,\n"
     "FR.BAIRRO,\n"
     "CI.COD_CID_IBGE,CI.UF\n"
     "FROM ACADFORN FR\n"
     "LEFT JOIN CIDADE CI ON CI.CODIGO=FR.COD_CIDADE\n"
     "WHERE FR.CODIGO=:CODIG",
     {0, 1, 2, 3, 4, 5, -1, 6, 7, 8},
     "[ERRO 0150.000F] Fornecedor Não Encontrado (Cód= ",
     "[ERRO 0150.03] NOME do fornecedor Inválido (Cód= ",
     "[ERRO 0150.05/06] CPF/CNPJ do fornecedor Inválido (Cód= ",
     "[ERRO 0150.07] INSC. ESTADUAL do fornecedor Inválida (Cód= ",
     "[ERRO 0150.08] CÓD. CIDADE do fornecedor Inválido (Cód= ",
     "[ERRO 0150.10] ENDEREÇO do fornecedor Inválido (Cód= ",
     "Corrigir o Cadastro de Fornecedor com o CODIGO:",
     " - *0150-F*"},
};

// Returns a pointer into the constant table, so nobody has to free it.
const TipoParticipante *Tipo(QChar letra)
{
    for (const TipoParticipante &t : kTipos)
        if (t.letra == letra)
            return &t;
    // Also the result for the null character that stands for an empty code.
    return nullptr;
}

QString Texto(const QSqlQuery &q, int coluna)
{
    // A column the kind does not select and a database NULL both come back as an empty string, so
    // the length checks in Grava0150 treat them alike.
    if (coluna < 0)
        return QString();
    const QVariant v = q.value(coluna);
    return v.isNull() ? QString() : v.toString();
}

QString Aspas(const QString &codigo)
{
    return u'"' + codigo + u'"';
}

} // namespace

// Stages one participant at most once. The code is a kind letter plus the ERP number: the letter
// picks the table row, the digits the ERP record. Unknown codes leave no row, so they are looked
// up and reported again at the next call, whereas a record with invalid fields is reported and
// still staged.
void TGeracaoSped::Grava0150(const QString &codigoParticipante)
{
    AdicionarLinhaLog(QStringLiteral("- entrou Grava0150"));
    // Done before the letter and the key are taken, so "c12" and "C12" lead to the same
    // registration.
    const QString codigo = codigoParticipante.toUpper();
    // The empty case needs its own branch because at(0) requires at least one character.
    const QChar letra = codigo.isEmpty() ? QChar() : codigo.at(0);
    const QString digitos = TStr::SoNumero(codigo, 1000);
    // Customers are keyed by digits alone, the other kinds by the whole code: "C12" gives "12",
    // but "F12" stays "F12", so customer 12 and supplier 12 do not collide. GravaREG_C100_SAIDAS
    // drops the letter of a sale in the same way, and both must agree or the document would point
    // to no participant.
    const QString codPart = letra == u'C' ? digitos : codigo;

    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT COD_PART FROM REG_0150\nWHERE COD_PART=:COD_PAR"));
    existe.bindValue(QStringLiteral(":COD_PAR"), codPart);
    dtm.Executa(existe);
    // The answer is kept in a variable so the query can be finished before either way out.
    const bool registrado = existe.next();
    existe.finish();
    if (registrado)
        return;

    // A letter outside the table ends the call silently: no error is added and no row is staged.
    const TipoParticipante *tipo = Tipo(letra);
    if (!tipo)
        return;
    // Builds texts such as "[ERRO 0150.03] NOME do Cliente Inválido (Cód= C12)". The messages hold
    // accented letters, hence the UTF-8 decoding.
    auto fim = [&codigo](const char *mensagem) { return QString::fromUtf8(mensagem) + codigo + u')'; };

    // A code without digits, or whose digits do not fit the ERP's integer
    // codes, cannot name a row: it is reported as not found.
    bool cabe = false;
    const qint64 numero = digitos.toLongLong(&cabe);
    // The length and the value are both tested: 2147483648 has ten digits but exceeds the 32-bit
    // maximum of 2147483647, while an eleven-digit text is refused even when leading zeros make
    // its value small.
    if (!cabe || digitos.size() > 10 || numero > std::numeric_limits<qint32>::max()) {
        AdicionarErro(fim(tipo->naoEncontrado), QString());
        return;
    }

    TdtmLUMA &erp = dtmLUMA();
    QSqlQuery &q = erp.Consulta(QString::fromLatin1(tipo->sql));
    // The narrowing cannot lose digits, because the range was checked above.
    q.bindValue(QStringLiteral(":CODIG"), int(numero));
    erp.Executa(q);
    if (!q.next()) {
        q.finish();
        AdicionarErro(fim(tipo->naoEncontrado), QString());
        return;
    }
    const Colunas &c = tipo->col;
    const QString nome = TStr::LimpaTexto(Texto(q, c.nome), 100);
    const QString cnpj = TStr::SoNumero(Texto(q, c.cgc), 14);
    const QString cpf = TStr::SoNumero(Texto(q, c.cpf), 11);
    // Kept in its raw form as well, since ie holds the digits only and the leading letter is
    // needed for the rural test below.
    const QString inscricao = Texto(q, c.inscricao);
    const QString ie = TStr::SoNumero(inscricao, 14);
    const QString codMun = Texto(q, c.codMun);
    const QString uf = Texto(q, c.uf).trimmed();
    const QString endereco = TStr::LimpaTexto(Texto(q, c.endereco), 60);
    const QString num = TStr::LimpaTexto(Texto(q, c.numero), 10);
    const QString complemento = TStr::LimpaTexto(Texto(q, c.complemento), 60);
    const QString bairro = TStr::LimpaTexto(Texto(q, c.bairro), 60);
    // The fields have been copied into strings by now, so the cursor can be closed before the
    // staging work starts.
    q.finish();

    const QString dica = QString::fromUtf8(tipo->dica) + Aspas(codigo);
    // From here on each failed check adds an error and carries on, so one pass reports all the
    // faults of a record.
    if (nome.size() < 3)
        AdicionarErro(fim(tipo->nome), dica);
    // One complete number is enough: 14 digits of CNPJ or 11 of CPF. Branches select no CPF, so
    // for them only the CNPJ can satisfy this.
    if (cnpj.size() != 14 && cpf.size() != 11)
        AdicionarErro(fim(tipo->cpfCnpj), dica);
    // São Paulo's rural producers are registered as P + 12 digits: the letter
    // is not staged, but the number is only valid with it.
    const bool rural = uf.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0
                       && inscricao.trimmed().startsWith(u'P', Qt::CaseInsensitive);
    // A registration of no digits or one digit is not checked, so its absence is no error. For a
    // rural producer "P" is put back in front: "P" plus 12 digits is tested, while ie keeps the 12
    // digits for staging.
    if (ie.size() > 1 && !ConsisteIE(rural ? u'P' + ie : ie, uf))
        AdicionarErro(fim(tipo->ie), dica);
    // IBGE city codes have seven digits. A participant without a matching city has an empty text
    // here and fails too.
    if (codMun.size() != 7)
        AdicionarErro(fim(tipo->cidade), dica);
    if (endereco.size() < 2)
        AdicionarErro(fim(tipo->endereco), dica);

    iIDTEMP = dtm.ProximoID(QStringLiteral("REG_0150"));
    // Appended, not assigned: during an outgoing document Reg grows from "C100-2" to "C100-2 -
    // *0150-C*".
    Reg += QLatin1String(tipo->marca);
    MostraProgresso(QStringLiteral("L"));
    // COD_PART must be the same codPart the lookup at the top used, otherwise the participant
    // would be staged again at each call.
    dtm.Insere(QStringLiteral("REG_0150"), {{QStringLiteral("ID"), iIDTEMP},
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
}

// Turns a unit's name into a running number, and stages the name on first use. With an empty table
// "KG" gets 1 and "UN" gets 2; a later "kg" is put in upper case, found, and gets 1 again.
QString TGeracaoSped::Grava0190(const QString &unidade)
{
    AdicionarLinhaLog(QStringLiteral("- entrou Grava00190"));
    QString nome = unidade.toUpper();
    // Products without a unit all share the single name "UNID", so the item always has a unit to
    // refer to.
    if (nome.trimmed().isEmpty())
        nome = QStringLiteral("UNID");

    TdtmSPED &dtm = dtmSPED();
    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT UNID FROM REG_0190\nWHERE DESCR=:DESC"));
    existe.bindValue(QStringLiteral(":DESC"), nome);
    dtm.Executa(existe);
    if (existe.next()) {
        // Read before finish(), after which the row is no longer available.
        const QString codigo = existe.value(0).toString();
        existe.finish();
        return codigo;
    }
    existe.finish();

    const qint64 id = dtm.ProximoID(QStringLiteral("REG_0190"));
    // The cast makes the maximum numeric: compared as text, "9" would rank above "10" and the next
    // code would repeat. COALESCE covers the empty table, where MAX is NULL, and gives 1.
    QSqlQuery &proximo = dtm.Prepara(QStringLiteral("SELECT COALESCE(MAX(CAST(UNID AS INTEGER)),0)+1 FROM REG_0190"));
    dtm.Executa(proximo);
    const QString codigo = proximo.next() ? proximo.value(0).toString() : QStringLiteral("1");
    proximo.finish();
    dtm.Insere(QStringLiteral("REG_0190"), {{QStringLiteral("ID"), id},
                                            {QStringLiteral("REG"), QStringLiteral("0190")},
                                            {QStringLiteral("UNID"), codigo},
                                            {QStringLiteral("DESCR"), nome}});
    return codigo;
}

// Stages a product once and returns its code on each path, even when the product is not found, so
// the caller can always fill its item field.
QString TGeracaoSped::Grava0200(qint64 produto)
{
    AdicionarLinhaLog(QStringLiteral("- entrou Grava0200"));
    const QString codigo = QString::number(produto);
    TdtmSPED &dtm = dtmSPED();

    QSqlQuery &existe = dtm.Prepara(QStringLiteral("SELECT ID FROM REG_0200\nWHERE COD_ITEM=:COD_ITE"));
    existe.bindValue(QStringLiteral(":COD_ITE"), codigo);
    dtm.Executa(existe);
    const bool registrado = existe.next();
    existe.finish();
    if (registrado)
        return codigo;

    TdtmLUMA &erp = dtmLUMA();
    QSqlQuery &q = erp.Consulta(QStringLiteral("SELECT\n"
                                               "NOME,COD_BARRA,UNIDADE,TIPO_PRODUTO,REFERENCIA5,CEST\n"
                                               "FROM ACADPROD\n"
                                               "WHERE CODIGO=:CODIG"));
    // Values beyond 32 bits cannot be bound to the integer code, so they get the same error as a
    // missing row, without running the query.
    if (produto < std::numeric_limits<qint32>::min() || produto > std::numeric_limits<qint32>::max()) {
        AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')', QString());
        return codigo;
    }
    q.bindValue(QStringLiteral(":CODIG"), int(produto));
    erp.Executa(q);
    if (!q.next()) {
        q.finish();
        AdicionarErro(QStringLiteral("[ERRO 0200.000] Produto Não Encontrado (Cód= ") + codigo + u')', QString());
        return codigo;
    }
    // NOME,COD_BARRA,UNIDADE,TIPO_PRODUTO,REFERENCIA5,CEST
    const QString nome = TStr::LimpaTexto(Texto(q, 0), 60);
    const QString codBarra = TStr::SoNumero(Texto(q, 1), 20);
    const QString unidade = Texto(q, 2);
    const QString tipoProduto = Texto(q, 3);
    const QString ncm = TStr::SoNumero(Texto(q, 4), 8);
    const QString cest = TStr::SoNumero(Texto(q, 5), 1000);
    q.finish();

    // A missing unit raises two errors, 0190.001 with a hint and 0200.010 without, but does not
    // stop the item: Grava0190 supplies "UNID".
    const bool semUnidade = unidade.trimmed().isEmpty();
    if (semUnidade)
        AdicionarErro(QStringLiteral("[ERRO 0190.001] UNIDADE inválida no Produto (Cód= ") + codigo + u')',
                      QStringLiteral("Corrigir o Cadastro de Produtos com o CODIGO:") + Aspas(codigo));
    Reg += QStringLiteral(" - *0200*");
    MostraProgresso(QStringLiteral("L"));

    // The layout's item types: 00 goods for resale, 01 raw material, 09
    // services; any other ERP type is declared as 99, "other".
    QString tipoItem = QStringLiteral("99");
    // The comparison is exact, so an empty type keeps the initial "99".
    if (tipoProduto == u"M")
        tipoItem = QStringLiteral("01");
    else if (tipoProduto == u"S")
        tipoItem = QStringLiteral("09");
    else if (tipoProduto == u"P" || tipoProduto == u"V" || tipoProduto == u"K")
        tipoItem = QStringLiteral("00");

    if (semUnidade)
        AdicionarErro(QStringLiteral("[ERRO 0200.010] UNIDADE do Produto inválida (Cód= ") + codigo + u')', QString());

    iIDTEMP = dtm.ProximoID(QStringLiteral("REG_0200"));
    const qint64 id = iIDTEMP;
    // The unit is registered before the item that refers to it, and UNID_INV receives the number
    // it returns, not the ERP's text.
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
    return codigo.trimmed();
}
