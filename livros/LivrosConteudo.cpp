#include "livros/LivrosConteudo.h"

#include "livros/PaginaLivro.h"

using namespace FormatoLivro;

namespace {

QString Termo(bool abertura, const QString &livro, const EmpresaLivro &e, int folhas)
{
    return QStringLiteral("%1: este livro, %2, da empresa %3, CNPJ/CPF %4, inscrição estadual %5, referente ao período "
                          "de %6, contém %7.")
        .arg(abertura ? QStringLiteral("Termo de abertura") : QStringLiteral("Termo de encerramento"), livro, e.nome,
             Documento(e.cnpj), e.ie.isEmpty() ? QStringLiteral("não informada") : e.ie, Periodo(e),
             folhas == 1 ? QStringLiteral("1 folha, numerada 1")
                         : QStringLiteral("%1 folhas numeradas de 1 a %1").arg(folhas));
}

// Stands for the page count in the count pass: PaginaLivro keeps the total it
// was given, so the terms say what the header says.
struct Termos
{
    QString livro;
    const EmpresaLivro &empresa;
    int folhas;
    void Abertura(PaginaLivro &p) const
    {
        p.Texto(Termo(true, livro, empresa, folhas), true);
        p.Espaco();
    }
    void Encerramento(PaginaLivro &p) const
    {
        p.Espaco();
        p.Texto(Termo(false, livro, empresa, folhas), true);
    }
};

QStringList Valores(const ValoresLivro &v)
{
    return {Reais(v.contabil), Reais(v.base), Reais(v.icms), Reais(v.isentas), Reais(v.outras)};
}

const QList<ColunaLivro> &ColunasValores()
{
    static const QList<ColunaLivro> c{{QStringLiteral("Valor contábil"), 8, true},
                                      {QStringLiteral("Base de cálculo"), 8, true},
                                      {QStringLiteral("ICMS"), 7, true},
                                      {QStringLiteral("Isentas/não tributadas"), 8, true},
                                      {QStringLiteral("Outras"), 7, true}};
    return c;
}

// The tables of totals by CFOP and by rate and the period's total.
void Totais(PaginaLivro &p, const TotaisLivro &t, bool porAliquota)
{
    p.Titulo(QStringLiteral("Totais por CFOP"));
    p.Colunas(QList<ColunaLivro>{{QStringLiteral("CFOP"), 6}} + ColunasValores());
    if (t.porCfop.isEmpty())
        p.Linha({QStringLiteral("Sem movimento")});
    for (auto it = t.porCfop.cbegin(); it != t.porCfop.cend(); ++it)
        p.Linha(QStringList{it.key()} + Valores(it.value()));
    p.Linha(QStringList{QStringLiteral("Total")} + Valores(t.total), true);
    if (porAliquota) {
        p.Espaco();
        p.Titulo(QStringLiteral("Totais por alíquota"));
        p.Colunas(QList<ColunaLivro>{{QStringLiteral("Alíquota (%)"), 6}} + ColunasValores());
        if (t.porAliquota.isEmpty())
            p.Linha({QStringLiteral("Sem movimento")});
        for (auto it = t.porAliquota.cbegin(); it != t.porAliquota.cend(); ++it)
            p.Linha(QStringList{Aliquota(it.key())} + Valores(it.value()));
        p.Espaco();
        p.Titulo(QStringLiteral("Total do período"), 1);
        p.Colunas(QList<ColunaLivro>{{QString(), 6}} + ColunasValores());
        p.Linha(QStringList{QStringLiteral("Total do período")} + Valores(t.total), true);
    }
    p.Colunas({});
}

QList<ColunaLivro> ColunasDocumentos(bool saida)
{
    QList<ColunaLivro> c{{saida ? QStringLiteral("Data") : QStringLiteral("Data entrada"), 5.5},
                         {QStringLiteral("Mod."), 2.5},
                         {QStringLiteral("Série"), 3},
                         {QStringLiteral("Número"), 5}};
    if (!saida)
        c << ColunaLivro{QStringLiteral("CNPJ/CPF emitente"), 8.5};
    c << ColunaLivro{saida ? QStringLiteral("UF dest.") : QStringLiteral("UF"), 3.5}
      << ColunaLivro{QStringLiteral("Valor contábil"), 7, true} << ColunaLivro{QStringLiteral("CFOP"), 3}
      << ColunaLivro{QStringLiteral("Base de cálculo"), 7, true} << ColunaLivro{QStringLiteral("Alíq."), 3, true}
      << ColunaLivro{QStringLiteral("ICMS"), 6, true} << ColunaLivro{QStringLiteral("Isentas/não trib."), 7, true}
      << ColunaLivro{QStringLiteral("Outras"), 6.5, true} << ColunaLivro{QStringLiteral("Observações"), saida ? 14.0 : 11.0};
    return c;
}

QStringList CelulasDocumento(const LinhaLivro &l)
{
    QStringList c{Data(l.data), l.modelo, l.serie, l.numero};
    if (!l.saida)
        c << Documento(l.documento);
    c << l.uf;
    if (l.comValores)
        c << Reais(l.valores.contabil) << l.cfop << Reais(l.valores.base) << Aliquota(l.aliquota) << Reais(l.valores.icms)
          << Reais(l.valores.isentas) << Reais(l.valores.outras);
    else
        c << QString() << l.cfop << QString() << QString() << QString() << QString() << QString();
    c << l.observacao;
    return c;
}

// Registro de Saídas / Registro de Entradas.
QString LivroDocumentos(PaginaLivro &p, bool contando, bool saida, const QString &arquivo, const ResumoEfd &r,
                        const Termos &termos)
{
    const TotaisLivro &t = saida ? r.saidas : r.entradas;
    termos.Abertura(p);
    p.Titulo(QStringLiteral("Documentos fiscais"));
    if (t.linhas == 0) {
        p.Texto(QStringLiteral("Sem movimento no período."));
    } else {
        p.Colunas(ColunasDocumentos(saida));
        if (contando) {
            for (qint64 i = 0; i < t.linhas; ++i)
                p.Linha({});
        } else {
            DocumentosEfd docs([&](const LinhaLivro &l) {
                if (l.saida == saida)
                    p.Linha(CelulasDocumento(l));
            });
            const QString erro = LeituraEfd::Percorre(arquivo, [&docs](const LinhaEfd &l) { docs.Linha(l); });
            if (!erro.isEmpty())
                return erro;
            docs.Fim();
        }
        p.Colunas({});
    }
    p.Espaco();
    Totais(p, t, true);
    termos.Encerramento(p);
    return {};
}

QString RotuloE110(const QByteArray &campo)
{
    static const QHash<QByteArray, QString> rotulos{
        {"VL_TOT_DEBITOS", "Total dos débitos por saídas e prestações com débito do imposto"},
        {"VL_AJ_DEBITOS", "Ajustes a débito decorrentes do documento fiscal"},
        {"VL_TOT_AJ_DEBITOS", "Total de ajustes a débito"},
        {"VL_ESTORNOS_CRED", "Estornos de créditos"},
        {"VL_TOT_CREDITOS", "Total dos créditos por entradas e aquisições com crédito do imposto"},
        {"VL_AJ_CREDITOS", "Ajustes a crédito decorrentes do documento fiscal"},
        {"VL_TOT_AJ_CREDITOS", "Total de ajustes a crédito"},
        {"VL_ESTORNOS_DEB", "Estornos de débitos"},
        {"VL_SLD_CREDOR_ANT", "Saldo credor do período anterior"},
        {"VL_SLD_APURADO", "Saldo devedor apurado"},
        {"VL_TOT_DED", "Total de deduções"},
        {"VL_ICMS_RECOLHER", "ICMS a recolher"},
        {"VL_SLD_CREDOR_TRANSPORTAR", "Saldo credor a transportar para o período seguinte"},
        {"DEB_ESP", "Valores recolhidos ou a recolher, extra-apuração"}};
    return rotulos.value(campo, QString::fromLatin1(campo));
}

// Registro de Apuração do ICMS.
QString LivroApuracao(PaginaLivro &p, const ResumoEfd &r, const Termos &termos)
{
    termos.Abertura(p);
    p.Titulo(QStringLiteral("Débitos do imposto: saídas e prestações por CFOP"));
    Totais(p, r.saidas, false);
    p.Espaco();
    p.Titulo(QStringLiteral("Créditos do imposto: entradas e aquisições por CFOP"));
    Totais(p, r.entradas, false);
    p.Espaco();
    if (r.apuracoes.isEmpty())
        p.Texto(QStringLiteral("O arquivo não traz a apuração do ICMS (registro E110)."));
    for (const ApuracaoIcms &a : r.apuracoes) {
        p.Titulo(QStringLiteral("Apuração do ICMS de %1 a %2").arg(Data(a.inicio), Data(a.fim)));
        p.Colunas({{QStringLiteral("Descrição"), 40}, {QStringLiteral("Campo"), 12}, {QStringLiteral("Valor"), 10, true}});
        for (const auto &[campo, valor] : a.valores)
            p.Linha({RotuloE110(campo), QString::fromLatin1(campo), Reais(valor)},
                    campo == "VL_ICMS_RECOLHER" || campo == "VL_SLD_CREDOR_TRANSPORTAR");
        p.Colunas({});
        p.Espaco();
        p.Titulo(QStringLiteral("Ajustes da apuração"));
        if (a.ajustes.isEmpty()) {
            p.Texto(QStringLiteral("Sem ajustes."));
        } else {
            p.Colunas({{QStringLiteral("Código do ajuste"), 10}, {QStringLiteral("Descrição"), 42}, {QStringLiteral("Valor"), 10, true}});
            for (const ApuracaoIcms::Ajuste &aj : a.ajustes)
                p.Linha({aj.codigo, aj.descricao, Reais(aj.valor)});
            p.Colunas({});
        }
        p.Espaco();
        p.Titulo(QStringLiteral("Obrigações do ICMS a recolher"));
        if (a.obrigacoes.isEmpty()) {
            p.Texto(QStringLiteral("Sem obrigações a recolher."));
        } else {
            p.Colunas({{QStringLiteral("Obrigação"), 8}, {QStringLiteral("Valor"), 10, true}, {QStringLiteral("Vencimento"), 10},
                       {QStringLiteral("Código de receita"), 12}, {QStringLiteral("Mês de referência"), 12}, {QString(), 20}});
            qint64 total = 0;
            for (const ApuracaoIcms::Obrigacao &o : a.obrigacoes) {
                p.Linha({o.codigo, Reais(o.valor), Data(o.vencimento), o.receita, o.mesReferencia});
                total += o.valor;
            }
            p.Linha({QStringLiteral("Total"), Reais(total)}, true);
            p.Colunas({});
        }
        p.Espaco();
    }
    termos.Encerramento(p);
    return {};
}

QString Motivo(const QString &m)
{
    static const QHash<QString, QString> motivos{
        {"01", "no final do período"},
        {"02", "na mudança de forma de tributação da mercadoria"},
        {"03", "na solicitação da baixa cadastral, paralisação temporária e outras situações"},
        {"04", "na alteração de regime de pagamento"},
        {"05", "por determinação dos fiscos"},
        {"06", "para controle das mercadorias sujeitas à substituição tributária"}};
    return motivos.value(m, m);
}

QString Propriedade(QByteArrayView p)
{
    if (p == "0")
        return QStringLiteral("Do informante, em seu poder");
    if (p == "1")
        return QStringLiteral("Do informante, com terceiros");
    if (p == "2")
        return QStringLiteral("De terceiros, com o informante");
    return LeituraEfd::Texto(p);
}

void AbreInventario(PaginaLivro &p, const InventarioLivro &inv)
{
    p.Titulo(QStringLiteral("Inventário em %1, %2").arg(Data(inv.data), Motivo(inv.motivo)));
    p.Colunas({{QStringLiteral("Item"), 6}, {QStringLiteral("Descrição"), 24}, {QStringLiteral("NCM"), 5},
               {QStringLiteral("Unid."), 3}, {QStringLiteral("Quantidade"), 6, true},
               {QStringLiteral("Valor unitário"), 6, true}, {QStringLiteral("Valor total"), 7, true},
               {QStringLiteral("Propriedade"), 10}});
}

void FechaInventario(PaginaLivro &p, const InventarioLivro &inv)
{
    p.Linha({QStringLiteral("Total do inventário"), QStringLiteral("%1 itens").arg(inv.itens), QString(), QString(),
             QString(), QString(), Reais(inv.total)},
            true);
    p.Colunas({});
    if (inv.total != inv.valorInformado)
        p.Texto(QStringLiteral("Valor do inventário informado no arquivo (H005): %1").arg(Reais(inv.valorInformado)));
    p.Espaco();
}

// Registro de Inventário: the items of each H005, with the descriptions and
// NCM of their 0200 (kept only while this book is painted).
QString LivroInventario(PaginaLivro &p, bool contando, const QString &arquivo, const ResumoEfd &r, const Termos &termos)
{
    termos.Abertura(p);
    if (contando) {
        for (const InventarioLivro &inv : r.inventarios) {
            AbreInventario(p, inv);
            for (qint64 i = 0; i < inv.itens; ++i)
                p.Linha({});
            FechaInventario(p, inv);
        }
    } else {
        struct Item { QString descricao, ncm; };
        QHash<QByteArray, Item> itens;
        qsizetype atual = -1;
        const QString erro = LeituraEfd::Percorre(arquivo, [&](const LinhaEfd &l) {
            if (l.reg == "0200") {
                itens.insert(l.Campo("COD_ITEM").toByteArray(), {l.Texto("DESCR_ITEM"), l.Texto("COD_NCM")});
            } else if (l.reg == "H005") {
                if (atual >= 0)
                    FechaInventario(p, r.inventarios.at(atual));
                if (++atual < r.inventarios.size())
                    AbreInventario(p, r.inventarios.at(atual));
            } else if (l.reg == "H010" && atual >= 0 && atual < r.inventarios.size()) {
                const Item item = itens.value(l.Campo("COD_ITEM").toByteArray());
                p.Linha({l.Texto("COD_ITEM"), item.descricao, item.ncm, l.Texto("UNID"), Decimal(l.Campo("QTD")),
                         Decimal(l.Campo("VL_UNIT")), Reais(l.Centavos("VL_ITEM")), Propriedade(l.Campo("IND_PROP"))});
            }
        });
        if (!erro.isEmpty())
            return erro;
        if (atual >= 0 && atual < r.inventarios.size())
            FechaInventario(p, r.inventarios.at(atual));
    }
    termos.Encerramento(p);
    return {};
}

} // namespace

QList<LivroConteudo> Livros(const QString &arquivo, const ResumoEfd &r)
{
    // PaginaLivro knows the page total; the terms take it from there.
    const auto livro = [&](const QString &nome, const QString &nomeArquivo, auto corpo) {
        return LivroConteudo{nome, nomeArquivo, [=, &r](PaginaLivro &p, bool contando) {
                                 const Termos termos{nome, r.empresa, p.TotalFolhas()};
                                 return corpo(p, contando, termos);
                             }};
    };
    QList<LivroConteudo> livros;
    livros << livro(QStringLiteral("Registro de Saídas"), QStringLiteral("Registro de Saidas"),
                    [&arquivo, &r](PaginaLivro &p, bool contando, const Termos &t) {
                        return LivroDocumentos(p, contando, true, arquivo, r, t);
                    });
    livros << livro(QStringLiteral("Registro de Entradas"), QStringLiteral("Registro de Entradas"),
                    [&arquivo, &r](PaginaLivro &p, bool contando, const Termos &t) {
                        return LivroDocumentos(p, contando, false, arquivo, r, t);
                    });
    livros << livro(QStringLiteral("Registro de Apuração do ICMS"), QStringLiteral("Registro de Apuracao do ICMS"),
                    [&r](PaginaLivro &p, bool, const Termos &t) { return LivroApuracao(p, r, t); });
    if (!r.inventarios.isEmpty())
        livros << livro(QStringLiteral("Registro de Inventário"), QStringLiteral("Registro de Inventario"),
                        [&arquivo, &r](PaginaLivro &p, bool contando, const Termos &t) {
                            return LivroInventario(p, contando, arquivo, r, t);
                        });
    return livros;
}
