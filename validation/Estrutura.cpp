// The file's structure: field formats, block framing, the hierarchy of the
// registers and block 9.
#include "validation/Validador_p.h"

#include "common/CnpjCpf.h"

#include <algorithm>
#include <optional>

namespace Validacao {

// ---------------------------------------------------------------- formats

namespace {

// The fields a document that is not regular must still have: a cancelled,
// denied or unused number (02 to 05) only identifies the document; an
// extemporaneous complement or a special regime (06 to 08) adds its
// participant and date.
bool ObrigatorioNaSituacao(const QByteArray &campo, Bytes sit)
{
    static const QByteArray identificacao[] = {"IND_OPER", "IND_EMIT", "COD_MOD", "COD_SIT", "NUM_DOC"};
    for (const QByteArray &c : identificacao)
        if (campo == c)
            return true;
    const bool cancelado = sit == "02" || sit == "03" || sit == "04" || sit == "05";
    // A special regime's document (08) without them is pointed out by the
    // document's own rules: the official validator signs such files.
    return !cancelado && sit != "08" && (campo == "COD_PART" || campo == "DT_DOC");
}

// Fields that carry a CNPJ (alone or as CNPJ or CPF) and the access keys of
// electronic documents, whose issuer's CNPJ is in positions 7-20.
bool CampoCnpj(const QByteArray &nome) { return nome.contains("CNPJ"); }
bool CampoChave(const Leiaute::Campo &c)
{
    return c.tamanho == 44 && (c.nome.startsWith("CHV_") || c.nome.startsWith("CHAVE_"));
}

// From layout 020 a CNPJ may be alphanumeric (issued since July 2026): 12
// letters A-Z or digits and 2 check digits, in CNPJ fields and in the CNPJ
// part of access keys. Whether the value has that form; nullopt for a value
// or a field this does not apply to.
std::optional<bool> FormaAlfanumerica(const Leiaute::Campo &c, Bytes v, int versao)
{
    if (versao < 20)
        return std::nullopt;
    if (CampoCnpj(c.nome) && v.size() == 14)
        return CnpjCpf::FormaCnpj(v);
    if (CampoChave(c) && v.size() == 44)
        return CnpjCpf::FormaChave(v);
    return std::nullopt;
}

} // namespace

void Validador::Formatos(const Linha &l, const InfoRegistro &info)
{
    using Leiaute::Presenca;
    using Leiaute::Tipo;
    const QList<Leiaute::Campo> &campos = *info.campos;
    const Bytes sit = info.posSit ? l.f(info.posSit) : Bytes();
    const bool regular = !info.posSit || sit == "00" || sit == "01" || sit.isEmpty();
    for (int i = 2; i <= campos.size(); ++i) {
        const Leiaute::Campo &c = campos.at(i - 1);
        const Bytes v = l.f(i);
        if (v.isEmpty()) {
            if (c.presenca == Presenca::Obrigatorio && (regular || ObrigatorioNaSituacao(c.nome, sit)))
                Erro("FS-10", l, i, QStringLiteral("Campo obrigatório não informado"));
            continue;
        }
        if (c.presenca == Presenca::Vazio) {
            Erro("FS-10", l, i, QStringLiteral("O campo deve ficar vazio"), QString());
            continue;
        }
        if (const std::optional<bool> forma = FormaAlfanumerica(c, v, versao)) {
            if (!*forma)
                Erro("AMT-06", l, i,
                     CampoCnpj(c.nome) ? QStringLiteral("CNPJ inválido: 12 letras (A-Z) ou dígitos e 2 dígitos verificadores")
                                       : QStringLiteral("Chave de acesso inválida: 44 dígitos, com letras (A-Z) só "
                                                        "no CNPJ do emitente (posições 7 a 18)"));
            continue;
        }
        switch (c.tipo) {
        case Tipo::Texto:
            if (c.exato && v.size() != c.tamanho)
                Erro("AMT-07", l, i,
                     QStringLiteral("Tamanho do campo inválido: %1 caracteres, o campo tem exatamente %2").arg(v.size()).arg(c.tamanho),
                     QString());
            else if (c.tamanho > 0 && v.size() > c.tamanho)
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
            if (virgula >= 0 && v.size() - virgula - 1 > c.decimais)
                Erro("AMT-01", l, i, QStringLiteral("O campo aceita no máximo %1 casas decimais").arg(c.decimais));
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
        if (bloco == "E")
            linhaE001 = l.num;
        else if (bloco == "H")
            linhaH001 = l.num;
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
    if (bloco == "1" && qtdPorReg.value("1010") == 0 && Leiaute::Existe("1010", versao))
        Erro("B1-01", l, 0, QStringLiteral("Registro filho obrigatório não foi informado: o bloco 1 exige o registro 1010"));
    blocoAtual.clear();
}

void Validador::Hierarquia(const Linha &l, const Leiaute::Registro &def)
{
    const QByteArray &reg = l.reg;
    const QByteArray &pai = def.pai;
    if (pai.isEmpty()) {
        pilha.clear();
        if (reg.endsWith("001"))
            pilha.append({reg, -1, {}});
        return;
    }
    qsizetype i = pilha.size() - 1;
    while (i >= 0 && pilha[i].reg != pai)
        --i;
    if (i < 0) {
        Erro("FS-04", l, 0, QStringLiteral("Registro fora da hierarquia do leiaute: deve vir abaixo de um registro %1")
                                .arg(QString::fromLatin1(pai)));
        return;
    }
    pilha.resize(i + 1);
    Aberto &aberto = pilha[i];
    if (def.ordem < aberto.ordemFilho)
        Erro("FS-04", l, 0, QStringLiteral("Registro fora da ordem do leiaute dentro do registro %1")
                                .arg(QString::fromLatin1(pai)));
    else if (aberto.ultimoFilho == reg && def.ocorrencia == Leiaute::Ocorrencia::UmPorPai)
        Erro("FS-04", l, 0, QStringLiteral("O registro %1 ocorre uma vez só em cada registro %2")
                                .arg(QString::fromLatin1(reg), QString::fromLatin1(pai)));
    else if (def.ocorrencia == Leiaute::Ocorrencia::UmPorArquivo && qtdPorReg.value(reg) > 1)
        Erro("FS-04", l, 0, QStringLiteral("O registro %1 ocorre uma vez só no arquivo").arg(QString::fromLatin1(reg)));
    aberto.ordemFilho = def.ordem;
    aberto.ultimoFilho = reg;
    pilha.append({reg, -1, {}});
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
    const QByteArray exigidos = Leiaute::Blocos(versao);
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
    // A count of zero for an absent register is only pointed out: files the
    // official validator accepted carry such lines.
    for (auto it = qtd9900.cbegin(); it != qtd9900.cend(); ++it)
        if (!qtdPorReg.contains(it.key()))
            Ocorre(it->first == 0 ? TOcorrencia::Gravidade::Advertencia : TOcorrencia::Gravidade::Erro, "FS-08",
                   it->second, "9900", it->first == 0 ? QStringLiteral("QTD_REG_BLC") : QStringLiteral("REG_BLC"),
                   it->first == 0 ? QStringLiteral("0") : QString::fromLatin1(it.key()), {},
                   it->first == 0 ? QStringLiteral("Registro 9900 com quantidade zero para o registro %1, que não "
                                                   "existe no arquivo; retire a linha").arg(QString::fromLatin1(it.key()))
                                  : QStringLiteral("Registro 9900 de um registro que não existe no arquivo"));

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

} // namespace Validacao
