// Reading the file, the findings, and the rules of the file's structure:
// field counts and formats, block framing, hierarchy and block 9.
#include "TValidadorSped.h"

#include "Validador_p.h"

#include <QFile>

#include <algorithm>

namespace Validacao {

// ---------------------------------------------------------------- values

bool SoDigitos(Bytes v)
{
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool EhNumero(Bytes v)
{
    qsizetype i = 0;
    if (i < v.size() && v[i] == '-')
        ++i;
    qsizetype digitos = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        ++i;
        ++digitos;
    }
    if (digitos == 0)
        return false;
    if (i == v.size())
        return true;
    if (v[i] != ',')
        return false;
    ++i;
    if (i == v.size())
        return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

qint64 Centavos(Bytes v)
{
    // Whole part and the first three decimals, rounded to two, halves away from zero.
    bool negativo = false;
    qsizetype i = 0;
    if (i < v.size() && v[i] == '-') {
        negativo = true;
        ++i;
    }
    qint64 inteiro = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        inteiro = inteiro * 10 + (v[i] - '0');
    int mil = 0;
    int casas = 0;
    if (i < v.size() && v[i] == ',')
        for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            if (casas < 3) {
                mil = mil * 10 + (v[i] - '0');
                ++casas;
            }
    while (casas < 3) {
        mil *= 10;
        ++casas;
    }
    const qint64 r = inteiro * 100 + (mil + 5) / 10;
    return negativo ? -r : r;
}

double Numero(Bytes v)
{
    QByteArray t = v.toByteArray();
    t.replace(',', '.');
    return t.toDouble();
}

QDate Data(Bytes v)
{
    if (v.size() != 8 || !SoDigitos(v))
        return {};
    const int dia = (v[0] - '0') * 10 + (v[1] - '0');
    const int mes = (v[2] - '0') * 10 + (v[3] - '0');
    const int ano = (v[4] - '0') * 1000 + (v[5] - '0') * 100 + (v[6] - '0') * 10 + (v[7] - '0');
    return QDate(ano, mes, dia);
}

QString Texto(Bytes v)
{
    static const char16_t alto[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
    };
    QString r;
    r.reserve(v.size());
    for (char c : v) {
        const auto b = static_cast<unsigned char>(c);
        r.append(b >= 0x80 && b < 0xA0 ? QChar(alto[b - 0x80]) : QChar(b));
    }
    return r;
}

QString Reais(qint64 centavos)
{
    const qint64 a = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u','
           + QString::number(a % 100).rightJustified(2, u'0');
}

// ---------------------------------------------------------------- findings

Validador::Validador() = default;

QString Validador::NomeCampo(const QByteArray &reg, int campo) const
{
    if (campo <= 0)
        return {};
    const QList<Leiaute::Campo> *c = Leiaute::Campos(reg, versao);
    if (c && campo - 1 < c->size())
        return QString::fromLatin1(c->at(campo - 1).nome);
    return QStringLiteral("campo %1").arg(campo, 2, 10, QLatin1Char('0'));
}

void Validador::Ocorre(TOcorrencia::Gravidade g, const char *regra, qint64 linha, const QByteArray &reg,
                       const QString &campo, const QString &valor, const QString &esperado, const QString &msg)
{
    TOcorrencia o;
    o.regra = QLatin1String(regra);
    o.gravidade = g;
    o.linha = linha;
    o.registro = QString::fromLatin1(reg);
    o.campo = campo;
    o.valor = valor;
    o.esperado = esperado;
    o.mensagem = msg;
    resultado.ocorrencias.append(std::move(o));
}

void Validador::Erro(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado)
{
    Ocorre(TOcorrencia::Gravidade::Erro, regra, l.num, l.reg, NomeCampo(l.reg, campo),
           campo > 0 ? Texto(l.f(campo)) : QString(), esperado, msg);
}

void Validador::Adv(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado)
{
    Ocorre(TOcorrencia::Gravidade::Advertencia, regra, l.num, l.reg, NomeCampo(l.reg, campo),
           campo > 0 ? Texto(l.f(campo)) : QString(), esperado, msg);
}

// ---------------------------------------------------------------- one line

void Validador::Processa(Linha &l)
{
    const QByteArray &reg = l.reg;
    registros.insert(reg);
    ++qtdPorReg[reg];

    // Groups whose last child has gone by.
    if (doc.aberto && !(reg.startsWith("C1") && reg != "C100"))
        FechaDocumento();
    if (red.aberta && !(reg.startsWith('C') && reg > "C405" && reg < "C500"))
        FechaReducao();
    if (linhaH005 && reg != "H010" && reg != "H020" && reg != "H030")
        FechaH005();
    if (linhaE110 && !(reg > "E110" && reg < "E200"))
        FechaE110();

    const QList<Leiaute::Campo> *campos = Leiaute::Campos(reg, versao);
    Estrutura(l);
    if (!campos)
        return; // a register this validator does not know: only counted
    Hierarquia(l);
    if (l.QtdCampos() != campos->size()) {
        Erro("FS-01", l, 0,
             QStringLiteral("O registro %1 tem %2 campos; o leiaute %3 exige %4 (um \"|\" dentro de um valor também "
                            "desloca os campos)")
                 .arg(QString::fromLatin1(reg))
                 .arg(l.QtdCampos())
                 .arg(QString::fromLatin1(codVer.isEmpty() ? QByteArray::number(versao) : codVer))
                 .arg(campos->size()),
             QString::number(campos->size()));
        if (reg == "C100")
            doc.camposValidos = false;
        return;
    }
    Formatos(l, *campos);

    const char bloco = reg.at(0);
    if (bloco == '0')
        reg == "0000" ? Abertura(l) : Cadastros(l);
    else if (bloco == 'C')
        reg >= "C400" ? Ecf(l) : Documentos(l);
    else if (bloco == 'E' || bloco == 'H' || bloco == '1')
        Apuracoes(l);
    else if (bloco == '9')
        Bloco9(l);
}

// ---------------------------------------------------------------- formats

void Validador::Formatos(const Linha &l, const QList<Leiaute::Campo> &campos)
{
    using Leiaute::Presenca;
    using Leiaute::Tipo;
    for (int i = 2; i <= campos.size(); ++i) {
        const Leiaute::Campo &c = campos.at(i - 1);
        const Bytes v = l.f(i);
        if (v.isEmpty()) {
            if (c.presenca == Presenca::Obrigatorio)
                Erro("FS-10", l, i, QStringLiteral("Campo obrigatório não informado"));
            continue;
        }
        if (c.presenca == Presenca::Vazio) {
            Erro("FS-10", l, i, QStringLiteral("O campo deve ficar vazio"), QString());
            continue;
        }
        switch (c.tipo) {
        case Tipo::Texto:
            if (c.tamanho > 0 && v.size() > c.tamanho)
                Erro("AMT-07", l, i,
                     QStringLiteral("Tamanho do campo inválido: %1 caracteres, o máximo é %2").arg(v.size()).arg(c.tamanho),
                     QString());
            break;
        case Tipo::Digitos:
            if (!SoDigitos(v) || v.size() != c.tamanho)
                Erro("AMT-06", l, i, QStringLiteral("O campo deve ter exatamente %1 dígitos").arg(c.tamanho));
            break;
        case Tipo::Inteiro:
            if (!SoDigitos(v))
                Erro("AMT-01", l, i, QStringLiteral("O campo aceita apenas dígitos"));
            else if (c.tamanho > 0 && v.size() > c.tamanho)
                Erro("AMT-07", l, i,
                     QStringLiteral("Tamanho do campo inválido: %1 dígitos, o máximo é %2").arg(v.size()).arg(c.tamanho));
            break;
        case Tipo::Numero: {
            if (!EhNumero(v)) {
                Erro("AMT-01", l, i,
                     QStringLiteral("Número mal formado: use vírgula como separador decimal, sem separador de milhar"));
                break;
            }
            const qsizetype virgula = v.indexOf(',');
            if (virgula >= 0 && v.size() - virgula - 1 > c.tamanho)
                Erro("AMT-01", l, i, QStringLiteral("O campo aceita no máximo %1 casas decimais").arg(c.tamanho));
            if (v.startsWith('-'))
                Erro("AMT-02", l, i, QStringLiteral("Valor negativo não é aceito"));
            break;
        }
        case Tipo::Data:
            if (!Data(v).isValid())
                Erro("AMT-06", l, i, QStringLiteral("Data inválida: use ddmmaaaa com uma data que exista"));
            break;
        }
    }
}

// ---------------------------------------------------------------- blocks

namespace {

const QByteArray kOrdemBlocos = "0BCDEGHK19";

} // namespace

void Validador::Estrutura(const Linha &l)
{
    const QByteArray &reg = l.reg;
    if (l.num == 1 && reg != "0000")
        Erro("FS-04", l, 0, QStringLiteral("O arquivo deve começar pelo registro 0000"), QStringLiteral("0000"));
    if (reg == "0000") {
        if (l.num != 1)
            Erro("FS-04", l, 0, QStringLiteral("O registro 0000 deve ser a primeira linha do arquivo"));
        return;
    }
    if (reg == "9999") {
        if (!blocoAtual.isEmpty())
            Erro("FS-04", l, 0, QStringLiteral("O bloco %1 não foi encerrado com o registro %2")
                                    .arg(QString::fromLatin1(blocoAtual), QString::fromLatin1(blocoAtual + "990")));
        blocoAtual.clear();
        return;
    }
    const QByteArray bloco = reg.left(1);
    if (reg.mid(1) == "001") {
        if (!blocoAtual.isEmpty())
            Erro("FS-04", l, 0, QStringLiteral("O bloco %1 não foi encerrado com o registro %2")
                                    .arg(QString::fromLatin1(blocoAtual), QString::fromLatin1(blocoAtual + "990")));
        const int pos = int(kOrdemBlocos.indexOf(bloco));
        const int anterior = blocoAnterior.isEmpty() ? -1 : int(kOrdemBlocos.indexOf(blocoAnterior));
        if (blocosVistos.contains(bloco))
            Erro("FS-04", l, 0, QStringLiteral("O bloco %1 aparece mais de uma vez").arg(QString::fromLatin1(bloco)));
        else if (pos < 0 || pos < anterior)
            Erro("FS-04", l, 0, QStringLiteral("Bloco %1 fora da ordem dos blocos (0, B, C, D, E, G, H, K, 1, 9)")
                                    .arg(QString::fromLatin1(bloco)));
        blocosVistos.insert(bloco);
        blocoAnterior = bloco;
        blocoAtual = bloco;
        linhasBloco = bloco == "0" && temAbertura ? 2 : 1;
        linhaAbertura = l.num;
        indMovBloco = l.f(2).toByteArray();
        if (indMovBloco != "0" && indMovBloco != "1")
            Erro("FS-05", l, 2, QStringLiteral("Indicador de movimento deve ser 0 (com dados) ou 1 (sem dados)"));
        else if (indMovBloco == "1" && (bloco == "0" || bloco == "E" || bloco == "9"))
            Erro("FS-05", l, 2, QStringLiteral("O bloco %1 sempre tem dados: indicador de movimento deve ser 0")
                                    .arg(QString::fromLatin1(bloco)),
                 QStringLiteral("0"));
        if (bloco == "B" && indMovBloco == "0" && uf != "DF")
            Erro("FS-06", l, 2, QStringLiteral("O bloco B só tem dados para contribuintes do Distrito Federal"),
                 QStringLiteral("1"));
        if (bloco == "H" && indMovBloco != "0" && dtIni.isValid() && dtIni.month() == 2)
            Erro("H-01", l, 2, QStringLiteral("No arquivo de fevereiro o bloco H deve ter o inventário (indicador 0)"),
                 QStringLiteral("0"));
        return;
    }
    if (blocoAtual.isEmpty() || bloco != blocoAtual) {
        Erro("FS-04", l, 0,
             blocoAtual.isEmpty() ? QStringLiteral("Registro fora de bloco: falta o registro %1 antes dele")
                                        .arg(QString::fromLatin1(bloco + "001"))
                                  : QStringLiteral("Registro do bloco %1 dentro do bloco %2")
                                        .arg(QString::fromLatin1(bloco), QString::fromLatin1(blocoAtual)));
        if (blocoAtual.isEmpty())
            return;
    }
    ++linhasBloco;
    if (reg.mid(1) != "990")
        return;
    // The closer: its count and the opener's indicator.
    const QByteArray contado = l.f(2).toByteArray();
    // 9990 also counts the 9999 line still to come (checked at the end).
    if (bloco != "9" && contado != QByteArray::number(linhasBloco))
        Erro("FS-07", l, 2,
             QStringLiteral("Quantidade de linhas do bloco %1 não confere com as linhas do arquivo")
                 .arg(QString::fromLatin1(bloco)),
             QString::number(linhasBloco));
    const qint64 dados = linhasBloco - 2 - (bloco == "0" && temAbertura ? 1 : 0);
    if (indMovBloco == "1" && dados > 0)
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-05", linhaAbertura, bloco + "001", QStringLiteral("IND_MOV"),
               QStringLiteral("1"), QStringLiteral("0"),
               QStringLiteral("O bloco %1 tem registros, mas o indicador de movimento diz que não tem")
                   .arg(QString::fromLatin1(bloco)));
    else if (indMovBloco == "0" && dados <= 0)
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-05", linhaAbertura, bloco + "001", QStringLiteral("IND_MOV"),
               QStringLiteral("0"), QStringLiteral("1"),
               QStringLiteral("O bloco %1 não tem registros, mas o indicador de movimento diz que tem")
                   .arg(QString::fromLatin1(bloco)));
    if (bloco == "E" && indMovBloco.size())
        if (qtdPorReg.value("E100") == 0 || qtdPorReg.value("E110") == 0)
            Erro("E-01", l, 0, QStringLiteral("Registro filho obrigatório não foi informado: o bloco E exige E100 e E110, "
                                              "mesmo sem movimento (valores zerados)"));
    if (bloco == "1" && qtdPorReg.value("1010") == 0)
        Erro("B1-01", l, 0, QStringLiteral("Registro filho obrigatório não foi informado: o bloco 1 exige o registro 1010"));
    blocoAtual.clear();
}

void Validador::Hierarquia(const Linha &l)
{
    const QByteArray &reg = l.reg;
    const QByteArray pai = Leiaute::Pai(reg);
    const int ordem = Leiaute::Ordem(reg);
    if (pai.isEmpty()) {
        pilha.clear();
        if (reg.endsWith("001"))
            pilha.append({reg, -1});
        return;
    }
    qsizetype i = pilha.size() - 1;
    while (i >= 0 && pilha[i].first != pai)
        --i;
    if (i < 0) {
        Erro("FS-04", l, 0, QStringLiteral("Registro fora da hierarquia do leiaute: deve vir abaixo de um registro %1")
                                .arg(QString::fromLatin1(pai)));
        return;
    }
    pilha.resize(i + 1);
    if (ordem < pilha[i].second)
        Erro("FS-04", l, 0, QStringLiteral("Registro fora da ordem do leiaute dentro do registro %1")
                                .arg(QString::fromLatin1(pai)));
    pilha[i].second = ordem;
    pilha.append({reg, -1});
}

// ---------------------------------------------------------------- block 9

void Validador::Bloco9(const Linha &l)
{
    if (l.reg == "9900") {
        const QByteArray reg = l.f(2).toByteArray();
        if (qtd9900.contains(reg))
            Erro("FS-08", l, 2, QStringLiteral("Mais de um registro 9900 para o registro %1").arg(QString::fromLatin1(reg)));
        else
            qtd9900.insert(reg, {l.f(3).toByteArray().toLongLong(), l.num});
    } else if (l.reg == "9990") {
        linha9990 = l.num;
        valor9990 = l.f(2).toByteArray().toLongLong();
    } else if (l.reg == "9999") {
        linha9999 = l.num;
        valor9999 = l.f(2).toByteArray().toLongLong();
    }
}

void Validador::FimEstrutura(qint64 qtdLinhas)
{
    if (!blocoAtual.isEmpty())
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-04", qtdLinhas, blocoAtual + "990", {}, {}, {},
               QStringLiteral("O bloco %1 não foi encerrado com o registro %2")
                   .arg(QString::fromLatin1(blocoAtual), QString::fromLatin1(blocoAtual + "990")));
    QByteArray exigidos = versao >= 13 ? "0BCDEGHK19" : "0CDEGHK19";
    for (char b : exigidos)
        if (!blocosVistos.contains(QByteArray(1, b)))
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-04", 0, QByteArray(1, b) + "001", {}, {}, {},
                   QStringLiteral("O bloco %1 não foi informado (registros %2 e %3 são obrigatórios)")
                       .arg(QLatin1Char(b))
                       .arg(QLatin1Char(b) + QStringLiteral("001"), QLatin1Char(b) + QStringLiteral("990")));

    // 9900: one per register present, with its real count.
    QList<QByteArray> regs = qtdPorReg.keys();
    std::sort(regs.begin(), regs.end(), [](const QByteArray &a, const QByteArray &b) {
        return Leiaute::Ordem(a) != Leiaute::Ordem(b) ? Leiaute::Ordem(a) < Leiaute::Ordem(b) : a < b;
    });
    for (const QByteArray &reg : std::as_const(regs)) {
        const qint64 real = qtdPorReg.value(reg);
        auto it = qtd9900.constFind(reg);
        if (it == qtd9900.constEnd()) {
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-08", linha9990, "9900", QStringLiteral("REG_BLC"), {},
                   QString::fromLatin1(reg),
                   QStringLiteral("Falta o registro 9900 do registro %1 (%2 linhas)").arg(QString::fromLatin1(reg)).arg(real));
        } else if (it->first != real) {
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-08", it->second, "9900", QStringLiteral("QTD_REG_BLC"),
                   QString::number(it->first), QString::number(real),
                   QStringLiteral("Quantidade de linhas do registro %1 não confere com o arquivo").arg(QString::fromLatin1(reg)));
        }
    }
    for (auto it = qtd9900.cbegin(); it != qtd9900.cend(); ++it)
        if (!qtdPorReg.contains(it.key()))
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-08", it->second, "9900", QStringLiteral("REG_BLC"),
                   QString::fromLatin1(it.key()), {},
                   QStringLiteral("Registro 9900 de um registro que não existe no arquivo"));

    const qint64 bloco9 = qtdPorReg.value("9001") + qtdPorReg.value("9900") + qtdPorReg.value("9990")
                          + qtdPorReg.value("9999");
    if (linha9990 && valor9990 != bloco9)
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-09", linha9990, "9990", QStringLiteral("QTD_LIN_9"),
               QString::number(valor9990), QString::number(bloco9),
               QStringLiteral("Quantidade de linhas do bloco 9 (9001, 9900, 9990 e 9999) não confere"));
    if (!linha9999) {
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-09", qtdLinhas, "9999", {}, {}, QString::number(qtdLinhas + 1),
               QStringLiteral("Falta o registro 9999 de encerramento do arquivo"));
    } else {
        if (valor9999 != qtdLinhas)
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-09", linha9999, "9999", QStringLiteral("QTD_LIN"),
                   QString::number(valor9999), QString::number(qtdLinhas),
                   QStringLiteral("Quantidade total de linhas do arquivo não confere"));
        if (linha9999 != qtdLinhas)
            Ocorre(TOcorrencia::Gravidade::Erro, "FS-04", linha9999, "9999", {}, {}, {},
                   QStringLiteral("O registro 9999 deve ser a última linha do arquivo"));
    }
}

void Validador::Fim(qint64 qtdLinhas, bool terminouComQuebra)
{
    if (doc.aberto)
        FechaDocumento();
    if (red.aberta)
        FechaReducao();
    if (linhaH005)
        FechaH005();
    if (linhaE110)
        FechaE110();
    if (qtdLinhas > 0 && !terminouComQuebra)
        Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", qtdLinhas, {}, {}, {}, {},
               QStringLiteral("A última linha do arquivo não termina com CR LF"));
    FimEstrutura(qtdLinhas);
    FimCadastros();
    FimApuracoes();
}

} // namespace Validacao

// ---------------------------------------------------------------- public

using namespace Validacao;

QString TOcorrencia::Texto() const
{
    QString t = (Erro() ? QStringLiteral("[ERRO ") : QStringLiteral("[ADVE ")) + regra + QStringLiteral("] Linha ")
                + QString::number(linha);
    if (!registro.isEmpty()) {
        t += QStringLiteral(", ") + registro;
        if (!campo.isEmpty())
            t += u' ' + campo;
    }
    t += QStringLiteral(": ") + mensagem;
    if (!valor.isEmpty() || !esperado.isEmpty()) {
        t += QStringLiteral(" (encontrado: \"") + valor + u'"';
        if (!esperado.isEmpty())
            t += QStringLiteral("; esperado: \"") + esperado + u'"';
        t += u')';
    }
    return t;
}

QString TResultadoValidacao::Resumo() const
{
    return QStringLiteral("Validação: %1 erros, %2 advertências").arg(qtdErros).arg(qtdAdvertencias);
}

namespace {

// Feeds the lines of a stream of bytes to the validator.
class Leitor
{
public:
    Validador v;
    qint64 num = 0;
    qint64 soLf = 0, primeiraSoLf = 0;
    bool terminouComQuebra = true;

    void Linha(Bytes bruta, bool comQuebra)
    {
        ++num;
        terminouComQuebra = comQuebra;
        Bytes t = bruta;
        if (t.endsWith('\r'))
            t.chop(1);
        else if (comQuebra && ++soLf == 1)
            primeiraSoLf = num;
        Validacao::Linha l;
        l.num = num;
        if (t.size() < 2 || t.front() != '|' || t.back() != '|') {
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", num, {}, {}, Texto(t.first(qMin<qsizetype>(t.size(), 60))), {},
                     t.isEmpty() ? QStringLiteral("Linha vazia")
                                 : QStringLiteral("A linha deve começar e terminar com \"|\""));
            ++v.qtdPorReg[QByteArray()];
            return;
        }
        l.partes.append(Bytes()); // before the first bar
        qsizetype inicio = 1;
        for (qsizetype i = 1; i < t.size(); ++i)
            if (t[i] == '|') {
                l.partes.append(t.sliced(inicio, i - inicio));
                inicio = i + 1;
            }
        l.partes.append(Bytes()); // after the last bar
        l.reg = l.f(1).toByteArray();
        if (l.reg.size() != 4) {
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", num, l.reg, {}, Texto(l.f(1)), {},
                     QStringLiteral("Código de registro inválido"));
            ++v.qtdPorReg[QByteArray()];
            return;
        }
        v.Processa(l);
    }

    TResultadoValidacao Termina()
    {
        v.qtdPorReg.remove(QByteArray());
        if (soLf > 0)
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", primeiraSoLf, {}, {}, {}, {},
                     QStringLiteral("%1 linha(s) terminam só com LF; o arquivo exige CR LF no fim de cada linha")
                         .arg(soLf));
        v.Fim(num, terminouComQuebra);
        TResultadoValidacao r = std::move(v.resultado);
        r.lido = true;
        r.versao = QString::fromLatin1(v.codVer);
        r.qtdLinhas = num;
        std::stable_sort(r.ocorrencias.begin(), r.ocorrencias.end(), [](const TOcorrencia &a, const TOcorrencia &b) {
            if (a.gravidade != b.gravidade)
                return a.gravidade == TOcorrencia::Gravidade::Erro;
            return a.linha < b.linha;
        });
        for (const TOcorrencia &o : std::as_const(r.ocorrencias))
            (o.Erro() ? r.qtdErros : r.qtdAdvertencias)++;
        return r;
    }
};

} // namespace

TResultadoValidacao TValidadorSped::ValidaConteudo(const QByteArray &conteudo)
{
    Leitor leitor;
    qsizetype inicio = 0;
    while (inicio < conteudo.size()) {
        const qsizetype fim = conteudo.indexOf('\n', inicio);
        if (fim < 0) {
            leitor.Linha(Bytes(conteudo).sliced(inicio), false);
            break;
        }
        leitor.Linha(Bytes(conteudo).sliced(inicio, fim - inicio), true);
        inicio = fim + 1;
    }
    return leitor.Termina();
}

TResultadoValidacao TValidadorSped::ValidaArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        TResultadoValidacao r;
        r.falha = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString());
        return r;
    }
    Leitor leitor;
    QByteArray resto;
    constexpr qint64 kBloco = 1 << 20;
    for (;;) {
        QByteArray dados = f.read(kBloco);
        if (dados.isEmpty()) {
            if (f.error() != QFileDevice::NoError) {
                TResultadoValidacao r;
                r.falha = QStringLiteral("Erro ao ler o arquivo %1: %2").arg(caminho, f.errorString());
                return r;
            }
            break;
        }
        if (!resto.isEmpty())
            dados.prepend(resto);
        qsizetype inicio = 0;
        for (;;) {
            const qsizetype fim = dados.indexOf('\n', inicio);
            if (fim < 0)
                break;
            leitor.Linha(Bytes(dados).sliced(inicio, fim - inicio), true);
            inicio = fim + 1;
        }
        resto = dados.mid(inicio);
    }
    if (!resto.isEmpty())
        leitor.Linha(Bytes(resto), false);
    return leitor.Termina();
}

QString TValidadorSped::LinhaDoArquivo(const QString &caminho, qint64 numero)
{
    QFile f(caminho);
    if (numero < 1 || !f.open(QIODevice::ReadOnly))
        return {};
    for (qint64 n = 1; !f.atEnd(); ++n) {
        QByteArray l = f.readLine();
        if (n < numero)
            continue;
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        return Texto(l);
    }
    return {};
}

int TValidadorSped::PosicaoCampo(const QString &registro, const QString &campo, const QString &versao)
{
    const int v = versao.toInt();
    const QList<Leiaute::Campo> *c = Leiaute::Campos(registro.toLatin1(), v > 0 ? v : 20);
    if (!c)
        return 0;
    for (int i = 1; i < c->size(); ++i)
        if (c->at(i).nome == campo.toLatin1())
            return i + 1;
    return 0;
}
