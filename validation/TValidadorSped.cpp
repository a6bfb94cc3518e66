// Reading the file, the values of its fields, the findings, and the public
// entry points of the pre-validation.
#include "validation/TValidadorSped.h"

#include "common/LinhasArquivo.h"

#include "layout/AberturaEfd.h"

#include "tax/RegrasIcms.h"
#include "validation/AssinaturaPva.h"
#include "validation/MarcasUtf8.h"
#include "validation/TComparacaoPeriodos.h"
#include "validation/Validador_p.h"
#include "common/Windows1252.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>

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
    QString r;
    r.reserve(v.size());
    for (char c : v)
        r.append(Windows1252::Caractere(static_cast<unsigned char>(c)));
    return r;
}

QString Reais(qint64 centavos)
{
    return RegrasIcms::Valor(centavos);
}

void Divide(Bytes t, Linha &l)
{
    l.partes.clear();
    l.partes.append(Bytes()); // before the first bar
    qsizetype inicio = 1;
    for (qsizetype i = 1; i < t.size(); ++i)
        if (t[i] == '|') {
            l.partes.append(t.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    l.partes.append(Bytes()); // after the last bar
    l.reg = l.f(1).toByteArray();
}

QByteArray Unid(Bytes v)
{
    QByteArray u = v.toByteArray();
    for (char &c : u) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            c = static_cast<char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E) // š œ ž
            c = static_cast<char>(b - 0x10);
        else if (b == 0xFF) // ÿ
            c = '\x9F';
    }
    return u;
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

bool Validador::JaApontado(const char *regra, const Linha &l, int campo)
{
    if (campo <= 0 || campo >= int(camposMalFormados.size()))
        return false;
    if (linhaMalFormada != l.num) {
        linhaMalFormada = l.num;
        camposMalFormados.reset();
    }
    // A field empty where it is required, or not in its format: the rules
    // that read it would only repeat the fault. The file's structure rules
    // (FS-) still speak: the validator refuses to import on them.
    const QLatin1String r(regra);
    if (camposMalFormados.test(std::size_t(campo)) && !r.startsWith(QLatin1String("FS-")))
        return true;
    if (r == QLatin1String("FS-10") || r.startsWith(QLatin1String("AMT-0")))
        camposMalFormados.set(std::size_t(campo));
    return false;
}

void Validador::Aponta(TOcorrencia::Gravidade g, const char *regra, const Linha &l, int campo, const QString &msg,
                       const QString &esperado)
{
    if (JaApontado(regra, l, campo))
        return;
    Ocorre(g, regra, l.num, l.reg, NomeCampo(l.reg, campo), campo > 0 ? Texto(l.f(campo)) : QString(), esperado, msg);
}

void Validador::Erro(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado)
{
    Aponta(TOcorrencia::Gravidade::Erro, regra, l, campo, msg, esperado);
}

void Validador::Adv(const char *regra, const Linha &l, int campo, const QString &msg, const QString &esperado)
{
    Aponta(TOcorrencia::Gravidade::Advertencia, regra, l, campo, msg, esperado);
}

// ---------------------------------------------------------------- one line

void Validador::Processa(Linha &l)
{
    const QByteArray &reg = l.reg;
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

    Estrutura(l);
    const InfoRegistro &info = Info(reg);
    if (!info.def) {
        Erro("FS-04", l, 0, QStringLiteral("O registro %1 não existe no leiaute da EFD ICMS/IPI").arg(QString::fromLatin1(reg)));
        return;
    }
    if (!info.campos) {
        // A block the version does not have is pointed out once, at its opener.
        if (blocoInexistente == reg.at(0))
            return;
        if (reg.endsWith("001"))
            blocoInexistente = reg.at(0);
        const auto codigo = [](int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); };
        Erro("FS-04", l, 0,
             info.def->ate >= Leiaute::kUltimaVersao
                 ? QStringLiteral("O registro %1 não existe no leiaute %2: só a partir do leiaute %3")
                       .arg(QString::fromLatin1(reg), codigo(versao), codigo(info.def->desde))
                 : QStringLiteral("O registro %1 não existe no leiaute %2: só nos leiautes %3 a %4")
                       .arg(QString::fromLatin1(reg), codigo(versao), codigo(info.def->desde), codigo(info.def->ate)));
        return;
    }
    const QList<Leiaute::Campo> *campos = info.campos;
    Hierarquia(l, *info.def);
    if (l.QtdCampos() != campos->size()) {
        // The rest of the file is still judged by its own version.
        if (reg == "0000")
            VersaoDoArquivo(l);
        Erro("FS-01", l, 0,
             QStringLiteral("O registro %1 tem %2 campos; o leiaute %3 exige %4 (um \"|\" dentro de um valor também "
                            "desloca os campos)")
                 .arg(QString::fromLatin1(reg))
                 .arg(l.QtdCampos())
                 .arg(codVer.isEmpty() ? QStringLiteral("%1").arg(versao, 3, 10, QLatin1Char('0')) : QString::fromLatin1(codVer))
                 .arg(campos->size()),
             QString::number(campos->size()));
        if (reg == "C100")
            doc.camposValidos = false;
        // The code of a registration still counts as declared, so that the
        // lines naming it are not faults of their own.
        if (reg == "0150" && !participantes.contains(l.f(2).toByteArray()))
            participantes.insert(l.f(2).toByteArray(), Participante{l.num, {}, {}, {}, false});
        else if (reg == "0190" && !unidades.contains(Unid(l.f(2))))
            unidades.insert(Unid(l.f(2)), Unidade{l.num, false});
        else if (reg == "0200" && !itens.contains(l.f(2).toByteArray()))
            itens.insert(l.f(2).toByteArray(), Item{l.num, l.f(6).toByteArray(), false});
        if (info.posData) {
            // Its analytic rows cannot be placed in a period.
            dataApuracao = QDate();
            extemporaneo = false;
        }
        return;
    }
    Formatos(l, info);
    Referencias(l, info);
    SomasApuracao(l, info);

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

QString TResultadoValidacao::TextoAssinatura() const
{
    switch (assinatura) {
    case Assinatura::Confere:
        return QStringLiteral("Assinatura do PVA: confere com o conteúdo do arquivo");
    case Assinatura::Danificada:
        return QStringLiteral("Assinatura do PVA: danificada (%1)").arg(defeitoAssinatura);
    case Assinatura::Nenhuma:
        break;
    }
    return {};
}

namespace {

// Feeds the lines of a stream of bytes to the validator. Everything after
// the 9999 line is outside the file being checked: the official validator
// appends its signature there, whose digest is that of the bytes before it.
class Leitor
{
public:
    explicit Leitor(const TOpcoesValidacao &opcoes)
    {
        v.opcoes = opcoes;
        if (!opcoes.anterior.isEmpty())
            periodos = std::make_unique<TComparacaoPeriodos>(opcoes.anterior);
    }

    Validador v;
    std::unique_ptr<TComparacaoPeriodos> periodos;
    MarcasUtf8 marcas;
    QCryptographicHash sha1{QCryptographicHash::Sha1}; // of the bytes before the signature
    bool temAssinatura = false;  // the marker went by; what follows is kept in `assinatura`
    QByteArray assinatura;
    static constexpr qsizetype kMaiorAssinatura = 1 << 20;
    qint64 num = 0;
    qint64 soLf = 0, primeiraSoLf = 0;
    bool terminouComQuebra = true;
    QString recusa;          // not an EFD ICMS/IPI file
    bool encerrado = false;  // the 9999 line went by
    qint64 linha9999 = 0;
    bool sobraEmBranco = false, sobraComLinhas = false, sobraAssinatura = false;

    bool Parar() const { return !recusa.isEmpty(); }

    void Linha(Bytes bruta, bool comQuebra)
    {
        if (encerrado) {
            Sobra(bruta, comQuebra);
            return;
        }
        SomaAoResumo(bruta, comQuebra);
        ++num;
        terminouComQuebra = comQuebra;
        Bytes t = bruta;
        if (num == 1 && t.startsWith("\xEF\xBB\xBF")) {
            t = t.sliced(3);
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", 1, {}, {}, QStringLiteral("EF BB BF"), {},
                     QStringLiteral("O arquivo começa com a marca BOM do UTF-8 (bytes EF BB BF); o arquivo deve estar "
                                    "em Latin-1 (Windows-1252), sem essa marca"));
        }
        if (t.endsWith('\r'))
            t.chop(1);
        else if (comQuebra && ++soLf == 1)
            primeiraSoLf = num;
        if (num == 1 && !Abertura(bruta))
            return;
        marcas.Linha(num, t);
        Validacao::Linha l;
        l.num = num;
        if (t.size() < 2 || t.front() != '|' || t.back() != '|') {
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", num, {}, {}, Texto(t.first(qMin<qsizetype>(t.size(), 60))), {},
                     t.isEmpty() ? QStringLiteral("Linha vazia")
                                 : QStringLiteral("A linha deve começar e terminar com \"|\""));
            ++v.qtdPorReg[QByteArray()];
            return;
        }
        Divide(t, l);
        if (l.reg.size() != 4) {
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", num, l.reg, {}, Texto(l.f(1)), {},
                     QStringLiteral("Código de registro inválido"));
            ++v.qtdPorReg[QByteArray()];
            return;
        }
        v.Processa(l);
        if (periodos && (l.reg == "0000" || l.reg.startsWith('E')))
            periodos->Atual(l);
        if (l.reg == "9999") {
            encerrado = true;
            linha9999 = num;
        }
    }

    // The first line decides whether this is an EFD ICMS/IPI file at all.
    bool Abertura(Bytes bruta)
    {
        recusa = AberturaEfd::Recusa(bruta);
        return recusa.isEmpty();
    }

    void SomaAoResumo(Bytes bruta, bool comQuebra)
    {
        sha1.addData(bruta);
        if (comQuebra)
            sha1.addData(QByteArrayView("\n", 1));
    }

    // Bytes after the 9999 line: blanks, line breaks and Ctrl-Z are one
    // warning; lines of registers are lines after the end; anything else is
    // taken for a signature, the official validator's from its marker on.
    void Sobra(Bytes bruta, bool comQuebra)
    {
        if (temAssinatura) {
            if (assinatura.size() <= kMaiorAssinatura) {
                assinatura += bruta;
                if (comQuebra)
                    assinatura += '\n';
            }
            return;
        }
        if (const qsizetype marca = bruta.indexOf(QByteArrayView(kMarcaAssinatura)); marca >= 0) {
            sha1.addData(bruta.first(marca));
            temAssinatura = true;
            if (!sobraComLinhas)
                sobraAssinatura = true;
            Sobra(bruta.sliced(marca + qsizetype(sizeof kMarcaAssinatura) - 1), comQuebra);
            return;
        }
        SomaAoResumo(bruta, comQuebra);
        if (sobraAssinatura || sobraComLinhas)
            return;
        Bytes t = bruta;
        bool branco = true;
        for (char c : t)
            if (!(c == ' ' || c == '\r' || c == '\t' || c == '\x1a')) {
                branco = false;
                break;
            }
        if (branco) {
            sobraEmBranco = true;
            return;
        }
        if (t.startsWith('|') && t.size() > 5 && t[5] == '|')
            sobraComLinhas = true;
        else
            sobraAssinatura = true;
    }

    TResultadoValidacao Termina()
    {
        if (!recusa.isEmpty() || num == 0) {
            TResultadoValidacao r;
            r.falha = num == 0 ? AberturaEfd::MensagemVazio() : AberturaEfd::Mensagem(recusa);
            return r;
        }
        v.qtdPorReg.remove(QByteArray());
        if (soLf > 0)
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-01", primeiraSoLf, {}, {}, {}, {},
                     QStringLiteral("%1 linha(s) terminam só com LF; o arquivo exige CR LF no fim de cada linha")
                         .arg(soLf));
        if (sobraComLinhas)
            v.Ocorre(TOcorrencia::Gravidade::Erro, "FS-04", linha9999, "9999", {}, {}, {},
                     QStringLiteral("Há linhas depois do registro 9999; ele deve ser a última linha do arquivo"));
        else if (sobraEmBranco && !sobraAssinatura)
            v.Ocorre(TOcorrencia::Gravidade::Advertencia, "FS-01", linha9999, "9999", {}, {}, {},
                     QStringLiteral("Há linhas em branco, espaços ou Ctrl-Z depois do registro 9999; retire-os"));
        if (marcas.Achou())
            v.Ocorre(TOcorrencia::Gravidade::Advertencia, "FS-11", marcas.Primeira(), {}, {}, Texto(marcas.Exemplo()),
                     {}, marcas.Mensagem());
        v.Fim(num, terminouComQuebra);
        if (periodos)
            v.resultado.ocorrencias += periodos->Ocorrencias(v.blocoENaoApurado);
        TResultadoValidacao r = std::move(v.resultado);
        if (temAssinatura) {
            r.defeitoAssinatura = assinatura.size() > kMaiorAssinatura
                                      ? QStringLiteral("há mais de 1 MB depois da marca SBRCAAEPDR")
                                      : DefeitoAssinatura(assinatura, sha1.result());
            r.assinatura = r.defeitoAssinatura.isEmpty() ? TResultadoValidacao::Assinatura::Confere
                                                         : TResultadoValidacao::Assinatura::Danificada;
            if (!r.defeitoAssinatura.isEmpty())
                r.ocorrencias.append(TOcorrencia{
                    QStringLiteral("FS-12"), TOcorrencia::Gravidade::Advertencia, linha9999, QStringLiteral("9999"), {}, {},
                    {},
                    QStringLiteral("A assinatura do PVA depois do registro 9999 está danificada: %1. Assine o "
                                   "arquivo de novo no PVA antes de transmiti-lo")
                        .arg(r.defeitoAssinatura)});
        }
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

TResultadoValidacao TValidadorSped::ValidaConteudo(const QByteArray &conteudo, const TOpcoesValidacao &opcoes)
{
    Leitor leitor(opcoes);
    qsizetype inicio = 0;
    while (inicio < conteudo.size() && !leitor.Parar()) {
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

TResultadoValidacao TValidadorSped::ValidaArquivo(const QString &caminho, const TOpcoesValidacao &opcoes)
{
    Leitor leitor(opcoes);
    const QString falha = LinhasArquivo::Percorre(caminho, [&leitor](QByteArrayView linha, bool comQuebra) {
        leitor.Linha(linha, comQuebra);
        return !leitor.Parar();
    });
    if (!falha.isEmpty()) {
        TResultadoValidacao r;
        r.falha = falha;
        return r;
    }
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
