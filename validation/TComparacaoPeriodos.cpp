#include "validation/TComparacaoPeriodos.h"

#include "common/LinhasArquivo.h"
#include "layout/AberturaEfd.h"
#include "layout/Leiaute.h"
#include "validation/Validador_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Validacao;

namespace {

// A field by its name in the layout of the file's version; empty when that
// version does not have it or the line is short of it.
Bytes Campo(const Linha &l, const char *nome, int versao)
{
    return l.f(Leiaute::Posicao(l.reg, nome, versao));
}

// A line of a file as its bars split it, from the bytes read (a BOM and a
// CR tolerated); false when it is not a register line.
bool Separa(Bytes bruta, bool primeira, Linha &l)
{
    Bytes t = bruta;
    if (primeira && t.startsWith("\xEF\xBB\xBF"))
        t = t.sliced(3);
    if (t.endsWith('\r'))
        t.chop(1);
    if (t.size() < 6 || t.front() != '|' || t.back() != '|' || t[5] != '|')
        return false;
    Divide(t, l);
    return true;
}

// The period, taxpayer and balances of a file, read up to its block E;
// `falha` / `recusa` say why it could not be read or is not an EFD ICMS/IPI file.
TComparacaoPeriodos::Saldos LeArquivo(const QString &caminho, QString &falha, QString &recusa)
{
    TComparacaoPeriodos::Saldos s;
    s.ultimoPorUf = true;
    qint64 num = 0;
    falha = LinhasArquivo::Percorre(caminho, [&](Bytes bruta, bool) {
        if (++num == 1) {
            recusa = AberturaEfd::Recusa(bruta);
            if (!recusa.isEmpty())
                return false;
        }
        if (bruta.startsWith("|9999|"))
            return false;
        // Only 0000 and block E matter; the rest is not split.
        if (!(bruta.startsWith("|0000|") || bruta.startsWith("|E") || bruta.startsWith("\xEF\xBB\xBF|0000|")))
            return true;
        Linha l;
        l.num = num;
        if (Separa(bruta, num == 1, l))
            s.Le(l);
        return l.reg != "E990";
    });
    return s;
}

QString DataTexto(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// ---------------------------------------------------------------- one file

void TComparacaoPeriodos::Saldos::Le(const Linha &l)
{
    if (l.reg == "0000") {
        // COD_VER has its place in every version; the others are read by the file's own.
        const QByteArray codVer = Campo(l, "COD_VER", Leiaute::kUltimaVersao).toByteArray();
        versao = std::clamp(codVer.toInt(), Leiaute::kPrimeiraVersao, Leiaute::kUltimaVersao);
        abertura = true;
        cnpj = Campo(l, "CNPJ", versao).toByteArray().toUpper();
        cpf = Campo(l, "CPF", versao).toByteArray();
        inicio = Data(Campo(l, "DT_INI", versao));
        fim = Data(Campo(l, "DT_FIN", versao));
    } else if (!abertura) {
        return;
    } else if (l.reg == "E001") {
        linhaE001 = l.num;
    } else if (l.reg == "E110") {
        if (linhaE110 && !ultimoPorUf)
            return;
        linhaE110 = l.num;
        credorAnterior = Centavos(Campo(l, "VL_SLD_CREDOR_ANT", versao));
        credorTransportar = Centavos(Campo(l, "VL_SLD_CREDOR_TRANSPORTAR", versao));
    } else if (l.reg == "E200") {
        ufAberta = Campo(l, "UF", versao).toByteArray().toUpper();
    } else if (l.reg == "E210" && !ufAberta.isEmpty()) {
        if (porUf.contains(ufAberta) && !ultimoPorUf)
            return;
        St &st = porUf[ufAberta];
        st.linhaE210 = l.num;
        st.credorAnterior = Centavos(Campo(l, "VL_SLD_CRED_ANT_ST", versao));
        st.credorTransportar = Centavos(Campo(l, "VL_SLD_CRED_ST_TRANSPORTAR", versao));
        ufAberta.clear();
    }
}

QString TComparacaoPeriodos::Saldos::Contribuinte() const
{
    return cnpj.isEmpty() ? QStringLiteral("CPF ") + QString::fromLatin1(cpf) : QStringLiteral("CNPJ ") + QString::fromLatin1(cnpj);
}

// ---------------------------------------------------------------- comparison

TComparacaoPeriodos::TComparacaoPeriodos(const QString &anterior)
    : m_anterior(anterior)
{
}

void TComparacaoPeriodos::Atual(const Linha &l)
{
    m_atual.Le(l);
}

QList<TOcorrencia> TComparacaoPeriodos::Ocorrencias(bool semE110) const
{
    QList<TOcorrencia> r;
    const auto ocorre = [&r](TOcorrencia::Gravidade g, const char *regra, qint64 linha, const char *registro,
                             const QString &campo, const QString &valor, const QString &esperado, const QString &msg) {
        TOcorrencia o;
        o.regra = QLatin1String(regra);
        o.gravidade = g;
        o.linha = linha;
        o.registro = QLatin1String(registro);
        o.campo = campo;
        o.valor = valor;
        o.esperado = esperado;
        o.mensagem = msg;
        r.append(o);
    };
    constexpr auto erro = TOcorrencia::Gravidade::Erro;
    const QString semComparar = QStringLiteral("; os saldos transportados não foram comparados");
    if (m_anterior.isEmpty() || !m_atual.abertura)
        return r;

    QString falha, recusa;
    const Saldos anterior = LeArquivo(m_anterior, falha, recusa);
    const QString nome = QFileInfo(m_anterior).fileName();
    if (!falha.isEmpty() || !recusa.isEmpty() || !anterior.abertura) {
        // Not a fault of this file: the comparison just cannot be made.
        const QString motivo = !falha.isEmpty() ? QStringLiteral("Arquivo do mês anterior: ") + falha
                               : !recusa.isEmpty()
                                   ? QStringLiteral("O arquivo do mês anterior (%1) não é um arquivo da EFD ICMS/IPI: %2")
                                         .arg(nome, recusa)
                                   : QStringLiteral("O arquivo do mês anterior (%1) está vazio").arg(nome);
        ocorre(TOcorrencia::Gravidade::Advertencia, "PER-05", 0, "", {}, {}, {}, motivo + semComparar);
        return r;
    }

    if (anterior.Contribuinte() != m_atual.Contribuinte()) {
        const bool porCnpj = !m_atual.cnpj.isEmpty();
        ocorre(erro, "PER-01", 1, "0000", porCnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
               QString::fromLatin1(porCnpj ? m_atual.cnpj : m_atual.cpf),
               QString::fromLatin1(anterior.cnpj.isEmpty() ? anterior.cpf : anterior.cnpj),
               QStringLiteral("O arquivo do mês anterior (%1) é de outro contribuinte (%2)")
                       .arg(nome, anterior.Contribuinte())
                   + semComparar);
        return r;
    }
    if (!anterior.fim.isValid() || !m_atual.inicio.isValid() || anterior.fim.addDays(1) != m_atual.inicio) {
        ocorre(erro, "PER-02", 1, "0000", QStringLiteral("DT_INI"), m_atual.inicio.toString(QStringLiteral("ddMMyyyy")),
               anterior.fim.isValid() ? anterior.fim.addDays(1).toString(QStringLiteral("ddMMyyyy")) : QString(),
               QStringLiteral("O arquivo do mês anterior (%1), de %2 a %3, não é do período imediatamente anterior a "
                              "este")
                       .arg(nome, DataTexto(anterior.inicio), DataTexto(anterior.fim))
                   + semComparar);
        return r;
    }

    // A block E left at zero for the accountant is to be completed with the
    // balance: said as a warning.
    if (m_atual.linhaE110 && anterior.linhaE110 && m_atual.credorAnterior != anterior.credorTransportar)
        ocorre(semE110 ? TOcorrencia::Gravidade::Advertencia : erro, "PER-03", m_atual.linhaE110, "E110",
               QStringLiteral("VL_SLD_CREDOR_ANT"), Reais(m_atual.credorAnterior), Reais(anterior.credorTransportar),
               QStringLiteral("O saldo credor do período anterior não é o saldo credor a transportar do arquivo do mês "
                              "anterior (%1, linha %2); o saldo deve ser transportado de um período para o outro, e "
                              "Santa Catarina (desde outubro de 2025) e o Piauí (desde março de 2025) recusam o arquivo "
                              "por essa diferença%3")
                   .arg(nome)
                   .arg(anterior.linhaE110)
                   .arg(semE110 ? QStringLiteral("; o ICMS deste arquivo não foi apurado: ao completar o bloco E, "
                                                 "transporte o saldo")
                                : QString()));

    // ICMS-ST per state: every state of either file.
    QList<QByteArray> ufs = m_atual.porUf.keys() + anterior.porUf.keys();
    std::sort(ufs.begin(), ufs.end());
    ufs.erase(std::unique(ufs.begin(), ufs.end()), ufs.end());
    for (const QByteArray &uf : std::as_const(ufs)) {
        const QString textoUf = QString::fromLatin1(uf);
        const auto atual = m_atual.porUf.constFind(uf);
        const auto antes = anterior.porUf.constFind(uf);
        if (atual == m_atual.porUf.cend()) {
            if (antes->credorTransportar > 0)
                ocorre(erro, "PER-04", m_atual.linhaE001, "E200", QStringLiteral("UF"), {}, textoUf,
                       QStringLiteral("O arquivo do mês anterior (%1, linha %2) transporta saldo credor de ICMS-ST de R$ %3 "
                                      "para a UF %4, mas este arquivo não tem a apuração do ICMS-ST dessa UF (E200 e "
                                      "E210)")
                           .arg(nome)
                           .arg(antes->linhaE210)
                           .arg(Reais(antes->credorTransportar), textoUf));
            continue;
        }
        const qint64 esperado = antes == anterior.porUf.cend() ? 0 : antes->credorTransportar;
        if (atual->credorAnterior == esperado)
            continue;
        ocorre(erro, "PER-04", atual->linhaE210, "E210", QStringLiteral("VL_SLD_CRED_ANT_ST"), Reais(atual->credorAnterior),
               Reais(esperado),
               antes == anterior.porUf.cend()
                   ? QStringLiteral("O saldo credor de ICMS-ST do período anterior (UF %1) não tem origem: o arquivo do "
                                    "mês anterior (%2) não tem apuração do ICMS-ST dessa UF")
                         .arg(textoUf, nome)
                   : QStringLiteral("O saldo credor de ICMS-ST do período anterior (UF %1) não é o saldo credor a "
                                    "transportar do arquivo do mês anterior (%2, linha %3)")
                         .arg(textoUf, nome)
                         .arg(antes->linhaE210));
    }
    return r;
}

// ---------------------------------------------------------------- search

QString TComparacaoPeriodos::ProcuraAnterior(const QString &arquivo)
{
    const std::optional<AberturaEfd::Identificacao> atual = AberturaEfd::IdentificaArquivo(arquivo);
    if (!atual || !atual->inicio.isValid())
        return {};
    const QDate mes = QDate(atual->inicio.year(), atual->inicio.month(), 1).addMonths(-1);
    const QFileInfo proprio(arquivo);
    QString escolhido;
    int melhor = -1;
    QDateTime maisNovo;
    const QFileInfoList candidatos = proprio.absoluteDir().entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo &c : candidatos) {
        if (c.canonicalFilePath() == proprio.canonicalFilePath())
            continue;
        const std::optional<AberturaEfd::Identificacao> s = AberturaEfd::IdentificaArquivo(c.filePath());
        if (!s || s->Documento() != atual->Documento() || !s->inicio.isValid() || s->inicio.year() != mes.year()
            || s->inicio.month() != mes.month())
            continue;
        const int nota = s->fim.isValid() && s->fim.addDays(1) == atual->inicio ? 1 : 0;
        if (nota > melhor || (nota == melhor && c.lastModified() > maisNovo)) {
            melhor = nota;
            maisNovo = c.lastModified();
            escolhido = c.filePath();
        }
    }
    return escolhido;
}
