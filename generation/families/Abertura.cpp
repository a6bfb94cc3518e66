// Opening registers 0000, 0005, 0015 and 0100.
#include "generation/families/Abertura.h"

#include "generation/ContextoRun.h"
#include "layout/Leiaute.h"
#include "erp/LeitorErp.h"
#include "erp/ParametrosErp.h"
#include "common/CnpjCpf.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"


QString TAbertura::CodigoVersao(const QDate &inicio, const QDate &fim)
{
    return Leiaute::CodigoVersao(inicio, fim);
}

QString TAbertura::MotivoRecusaPeriodo(const QDate &inicio, const QDate &fim)
{
    if (!inicio.isValid() || inicio < QDate(2013, 6, 1))
        return QStringLiteral("Data Inicial inválida para emissão do SPED FISCAL\r\n"
                              "Permitido a partir de 01/06/2013");
    const auto data = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    if (fim.isValid() && fim < inicio)
        return QStringLiteral("Período inválido: a data final (%1) é anterior à data inicial (%2)")
            .arg(data(fim), data(inicio));
    if (CodigoVersao(inicio, fim).isEmpty()) {
        // A year after the last layout this program knows: the program is
        // older than the period, not the period wrong.
        const QDate fimConhecido = Leiaute::FimVersao(Leiaute::kUltimaVersao);
        const QDate ultimo = fim.isValid() ? fim : inicio;
        if (inicio > fimConhecido && ultimo.year() == inicio.year())
            return QStringLiteral("O leiaute de %1 ainda não é conhecido por esta versão do programa; a última é a %2, de %3")
                .arg(inicio.year())
                .arg(Leiaute::kUltimaVersao, 3, 10, QChar(u'0'))
                .arg(fimConhecido.year());
        return QStringLiteral("Periodo inválido para emissão do SPED FISCAL");
    }
    // The file covers one month or part of one.
    if (fim.month() != inicio.month())
        return QStringLiteral("Período inválido: a data inicial (%1) e a final (%2) estão em meses diferentes; "
                              "o arquivo é de um mês ou de parte de um mês")
            .arg(data(inicio), data(fim));
    return QString();
}

bool TAbertura::GravaREG_0000()
{
    m_ctx.Entrou(QStringLiteral("GravaREG_0000"), QStringLiteral("0000"));
    const TOpcoesGeracao &opcoes = m_ctx.Opcoes();
    IRetornoGeracao &retorno = m_ctx.Retorno();
    const QDate inicio = m_ctx.Inicio();
    const QDate fim = m_ctx.Fim();

    if (const QString motivo = MotivoRecusaPeriodo(inicio, fim); !motivo.isEmpty()) {
        retorno.MostraMensagem(IRetornoGeracao::Gravidade::Erro, motivo);
        return false;
    }
    const QString codigo = CodigoVersao(inicio, fim);

    m_ctx.DefineVersao(codigo);
    const QString codFin = opcoes.Substituto ? QStringLiteral("1") : QStringLiteral("0");
    const QString indPerfil = opcoes.Perfil == u'A' ? QStringLiteral("A")
                              : opcoes.Perfil == u'B' ? QStringLiteral("B")
                                                        : QStringLiteral("C");
    const QString indAtiv = opcoes.Industrial ? QStringLiteral("0") : QStringLiteral("1");

    GravaNoErp();
    retorno.ExecucaoIniciada();

    const auto &p1 = m_ctx.Param1();
    const auto &p2 = m_ctx.Param2();
    const QString codMun = p2.value(QStringLiteral("COD_MUNICIPIO"));
    if (codMun.trimmed().toDouble() < 1)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 000.11] Não foi encontrado o código do municipio do emitente"),
                      QStringLiteral("Entrar em contato com a Luma Informatica ") + opcoes.TelefoneSuporte);

    m_ctx.Staging().Insere(QStringLiteral("REG_0000"),
                     {{QStringLiteral("ID"), 1},
                      {QStringLiteral("REG"), QStringLiteral("0000")},
                      {QStringLiteral("COD_VER"), codigo},
                      {QStringLiteral("COD_FIN"), codFin},
                      {QStringLiteral("DT_INI"), inicio},
                      {QStringLiteral("DT_FIN"), fim},
                      {QStringLiteral("NOME"), TStr::LimpaTexto(p1.value(QStringLiteral("RAZAO_SOCIAL")), 100)},
                      {QStringLiteral("CNPJ"), CnpjCpf::LimpaCnpj(p1.value(QStringLiteral("CGC")), 1000)},
                      {QStringLiteral("CPF"), QString()},
                      {QStringLiteral("UF"), p1.value(QStringLiteral("UF")).trimmed()},
                      {QStringLiteral("IE"), TStr::SoNumero(p1.value(QStringLiteral("INSCRICAO")), 1000)},
                      {QStringLiteral("COD_MUN"), codMun},
                      {QStringLiteral("IM"), QString()},
                      {QStringLiteral("SUFRAMA"), QString()},
                      {QStringLiteral("IND_PERFIL"), indPerfil},
                      {QStringLiteral("IND_ATIV"), indAtiv}});
    return true;
}

void TAbertura::GravaNoErp()
{
    SalvaContador();
    PreencheOrigem();
}

void TAbertura::PreencheOrigem()
{
    m_ctx.Erp().Executa(QStringLiteral("UPDATE ACADPROD SET ORIGEM_MERCADORIA='0'\n"
                                       "WHERE TRIM(ORIGEM_MERCADORIA) = '' OR ORIGEM_MERCADORIA IS NULL"));
}

void TAbertura::SalvaContador()
{
    // Column names come from the fixed list, values are bound.
    const QStringList &permitidas = ParametrosErp::ColunasContador();
    QStringList sets;
    TLeitorErp::Parametros valores;
    for (const auto &[coluna, valor] : m_ctx.Opcoes().DadosContador) {
        const QString c = coluna.toUpper();
        if (!permitidas.contains(c))
            continue;
        sets << c + QStringLiteral(" = :") + c;
        valores.append({u':' + c, valor});
    }
    if (sets.isEmpty())
        return;
    m_ctx.Erp().Executa(QStringLiteral("UPDATE PARAMETRO2 SET ") + sets.join(QStringLiteral(", "))
                            + QStringLiteral(" WHERE CODIGO = 1"),
                        valores);
}

void TAbertura::GravaREG_0005()
{
    m_ctx.Entrou(QStringLiteral("GravaREG_0005"), QStringLiteral("0005"));
    const auto &p1 = m_ctx.Param1();
    const QString fone = TStr::SoNumero(p1.value(QStringLiteral("FONE")), 11);
    const QString fax = TStr::SoNumero(p1.value(QStringLiteral("FAX")), 11);
    if (fone.size() < 10)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0001.08] Fone do Emitente Invalido"),
                      QStringLiteral("Entre em contato com o suporte"));
    if (!fax.isEmpty() && fax.size() < 10)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0001.09] Fax do Emitente Invalido"),
                      QStringLiteral("Entre em contato com o suporte"));
    m_ctx.Staging().Insere(QStringLiteral("REG_0005"),
                     {{QStringLiteral("ID"), 1},
                      {QStringLiteral("REG"), QStringLiteral("0005")},
                      {QStringLiteral("FANTASIA"), TStr::LimpaTexto(p1.value(QStringLiteral("FANTASIA")), 60)},
                      {QStringLiteral("CEP"), TStr::SoNumero(p1.value(QStringLiteral("CEP")), 9)},
                      {QStringLiteral("ENDERECO"), TStr::LimpaTexto(p1.value(QStringLiteral("ENDERECO")), 60)},
                      {QStringLiteral("NUM"), TStr::LimpaTexto(p1.value(QStringLiteral("NUMERO")), 6)},
                      {QStringLiteral("COMPL"), QString()},
                      {QStringLiteral("BAIRRO"), TStr::LimpaTexto(p1.value(QStringLiteral("BAIRRO")), 60)},
                      {QStringLiteral("FONE"), fone},
                      {QStringLiteral("FAX"), fax},
                      {QStringLiteral("EMAIL"), TStr::LimpaTexto(p1.value(QStringLiteral("E_MAIL")), 60)}});
}

void TAbertura::GravaREG_0015()
{
    m_ctx.Entrou(QStringLiteral("GravaREG_0015"), QStringLiteral("0015"));
    const auto &p1 = m_ctx.Param1();
    const auto &p2 = m_ctx.Param2();
    m_ctx.Staging().Insere(QStringLiteral("REG_0015"),
                     {{QStringLiteral("ID"), 1},
                      {QStringLiteral("REG"), QStringLiteral("0015")},
                      {QStringLiteral("UF_ST"), p1.value(QStringLiteral("UF")).trimmed()},
                      {QStringLiteral("IE_ST"), TStr::SoNumero(p2.value(QStringLiteral("COD_SUBSTITUTO_TRIBUTARIO")), 15)}});
}

void TAbertura::GravaREG_0100()
{
    m_ctx.Entrou(QStringLiteral("GravaREG_0100"), QStringLiteral("0100"));
    const auto &p2 = m_ctx.Param2();
    const QString fone = TStr::SoNumero(p2.value(QStringLiteral("FONE_CONTADOR")), 11);
    const QString fax = TStr::SoNumero(p2.value(QStringLiteral("FAX_CONTADOR")), 11);
    const QString email = TStr::LimpaTexto(p2.value(QStringLiteral("EMAIL_CONTADOR")), 60);
    const QString dica = QStringLiteral("Corrigir os Dados do Contador na tela de emissão do SPED fiscal");
    if (fone.size() < 10)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0100.11] Fone do Contador Invalido"), dica);
    if (!fax.isEmpty() && fax.size() < 10)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0100.12] Fax do Contador Invalido"), dica);
    if (email.size() < 6)
        m_ctx.AdicionarErro(QStringLiteral("[ERRO 0100.13] Email do Contador Invalido"), dica);
    m_ctx.Staging().Insere(QStringLiteral("REG_0100"),
                     {{QStringLiteral("ID"), 1},
                      {QStringLiteral("REG"), QStringLiteral("0100")},
                      {QStringLiteral("NOME"), TStr::LimpaTexto(p2.value(QStringLiteral("NOME_CONTADOR")), 60)},
                      {QStringLiteral("CPF"), TStr::SoNumero(p2.value(QStringLiteral("CPF_CONTADOR")), 11)},
                      {QStringLiteral("CRC"), TStr::LimpaTexto(p2.value(QStringLiteral("CRC_CONTADOR")), 15)},
                      {QStringLiteral("CNPJ"), CnpjCpf::LimpaCnpj(p2.value(QStringLiteral("CNPJ_CONTADOR")), 14)},
                      {QStringLiteral("CEP"), TStr::SoNumero(p2.value(QStringLiteral("CEP_CONTADOR")), 8)},
                      {QStringLiteral("ENDERECO"), TStr::LimpaTexto(p2.value(QStringLiteral("END_CONTADOR")), 60)},
                      {QStringLiteral("NUM"), QString()},
                      {QStringLiteral("COMPL"), QString()},
                      {QStringLiteral("BAIRRO"), TStr::LimpaTexto(p2.value(QStringLiteral("BAIRRO_CONTADOR")), 60)},
                      {QStringLiteral("FONE"), fone},
                      {QStringLiteral("FAX"), fax},
                      {QStringLiteral("EMAIL"), email},
                      {QStringLiteral("COD_MUN"), p2.value(QStringLiteral("COD_MUNICIPIO"))}});
}
