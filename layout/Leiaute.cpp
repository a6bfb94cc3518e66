#include "layout/Leiaute.h"

#include <QFile>
#include <QHash>

#include <array>

namespace {

using namespace Leiaute;

// The catalogue's files, in the order of the blocks.
const char *const kArquivos[] = {":/leiaute/blocos_0BC.txt", ":/leiaute/blocos_DEGHK19.txt"};

// The versions and the periods they apply to.
struct FaixaVersao
{
    int versao;
    QDate inicio;
    QDate fim;
};

const FaixaVersao kVersoes[] = {
    {2, {2009, 1, 1}, {2009, 12, 31}},  {3, {2010, 1, 1}, {2010, 12, 31}},  {4, {2011, 1, 1}, {2011, 12, 31}},
    {5, {2012, 1, 1}, {2012, 6, 30}},   {6, {2012, 7, 1}, {2012, 12, 31}},  {7, {2013, 1, 1}, {2013, 12, 31}},
    {8, {2014, 1, 1}, {2014, 12, 31}},  {9, {2015, 1, 1}, {2015, 12, 31}},  {10, {2016, 1, 1}, {2016, 12, 31}},
    {11, {2017, 1, 1}, {2017, 12, 31}}, {12, {2018, 1, 1}, {2018, 12, 31}}, {13, {2019, 1, 1}, {2019, 12, 31}},
    {14, {2020, 1, 1}, {2020, 12, 31}}, {15, {2021, 1, 1}, {2021, 12, 31}}, {16, {2022, 1, 1}, {2022, 12, 31}},
    {17, {2023, 1, 1}, {2023, 12, 31}}, {18, {2024, 1, 1}, {2024, 12, 31}}, {19, {2025, 1, 1}, {2025, 12, 31}},
    {20, {2026, 1, 1}, {2026, 12, 31}}, {21, {2027, 1, 1}, {2027, 12, 31}},
};

// "002-", "002-013".
bool LeFaixa(const QByteArray &t, int &desde, int &ate)
{
    const qsizetype traco = t.indexOf('-');
    if (traco != 3)
        return false;
    bool ok1 = false, ok2 = true;
    desde = t.left(3).toInt(&ok1);
    ate = t.size() == 4 ? 99 : t.mid(4).toInt(&ok2);
    if (t.size() != 4 && t.size() != 7)
        return false;
    return ok1 && ok2 && desde >= kPrimeiraVersao && desde <= ate;
}

Tipo TipoDeVerificacao(const Campo &c)
{
    if (c.tipoGuia == 'C')
        return Tipo::Texto;
    if (c.decimais >= 0)
        return Tipo::Numero;
    if (c.exato && c.tamanho == 8 && c.nome.startsWith("DT_"))
        return Tipo::Data;
    return c.exato ? Tipo::Digitos : Tipo::Inteiro;
}

quint32 Chave(QByteArrayView reg)
{
    if (reg.size() != 4)
        return 0;
    return quint32(quint8(reg[0])) << 24 | quint32(quint8(reg[1])) << 16 | quint32(quint8(reg[2])) << 8
           | quint8(reg[3]);
}

struct Tabela
{
    QList<Registro> registros;
    QHash<quint32, int> indice;
    // The fields of each register in each version, REG first.
    QList<std::array<QList<Campo>, kUltimaVersao + 1>> porVersao;

    Tabela()
    {
        QByteArray texto;
        for (const char *nome : kArquivos) {
            QFile f(QString::fromLatin1(nome));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("Catálogo do leiaute ausente: %s", nome);
            texto += f.readAll();
            texto += '\n';
        }
        QString erro;
        if (!Carrega(texto, registros, &erro))
            qFatal("Catálogo do leiaute inválido: %s", qPrintable(erro));
        porVersao.resize(registros.size());
        const Campo reg{"REG", Tipo::Texto, 'C', 4, true, -1, Presenca::Obrigatorio};
        for (int i = 0; i < registros.size(); ++i) {
            const Registro &r = registros.at(i);
            indice.insert(Chave(r.codigo), i);
            for (int v = kPrimeiraVersao; v <= kUltimaVersao; ++v) {
                if (!r.Existe(v))
                    continue;
                QList<Campo> &lista = porVersao[i][v];
                lista.append(reg);
                for (const Campo &c : r.campos)
                    if (v >= c.desde && v <= c.ate)
                        lista.append(c);
            }
        }
    }

    int Indice(QByteArrayView reg) const { return indice.value(Chave(reg), -1); }
};

const Tabela &Dados()
{
    static const Tabela t;
    return t;
}

int VersaoValida(int versao)
{
    return qBound(kPrimeiraVersao, versao, kUltimaVersao);
}

} // namespace

bool Leiaute::Carrega(const QByteArray &texto, QList<Registro> &registros, QString *erro)
{
    QHash<QByteArray, int> vistos;
    const QList<QByteArray> linhas = texto.split('\n');
    const auto falha = [&](int n, const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("linha %1: %2").arg(n).arg(motivo);
        return false;
    };
    for (int n = 1; n <= linhas.size(); ++n) {
        QByteArray linha = linhas.at(n - 1);
        if (linha.endsWith('\r'))
            linha.chop(1);
        const QByteArray limpa = linha.trimmed();
        if (limpa.isEmpty() || limpa.startsWith('#'))
            continue;
        const QList<QByteArray> p = limpa.simplified().split(' ');
        if (!linha.startsWith(' ')) {
            if (p.size() != 6 || p[0] != "REG" || p[1].size() != 4)
                return falha(n, QStringLiteral("registro mal formado"));
            Registro r;
            r.codigo = p[1];
            bool ok = false;
            r.nivel = p[2].toInt(&ok);
            if (!ok)
                return falha(n, QStringLiteral("nível inválido"));
            r.pai = p[3] == "-" ? QByteArray() : p[3];
            if (!r.pai.isEmpty()) {
                const int iPai = vistos.value(r.pai, -1);
                if (iPai < 0)
                    return falha(n, QStringLiteral("pai %1 não declarado antes").arg(QString::fromLatin1(r.pai)));
                if (registros.at(iPai).nivel + 1 != r.nivel)
                    return falha(n, QStringLiteral("nível diferente do nível do pai mais um"));
            }
            if (p[4] == "1")
                r.ocorrencia = Ocorrencia::UmPorArquivo;
            else if (p[4] == "V")
                r.ocorrencia = Ocorrencia::VariosPorArquivo;
            else if (p[4] == "1:1")
                r.ocorrencia = Ocorrencia::UmPorPai;
            else if (p[4] == "1:N")
                r.ocorrencia = Ocorrencia::VariosPorPai;
            else
                return falha(n, QStringLiteral("ocorrência inválida"));
            if (!LeFaixa(p[5], r.desde, r.ate))
                return falha(n, QStringLiteral("versões inválidas"));
            if (vistos.contains(r.codigo))
                return falha(n, QStringLiteral("registro %1 repetido").arg(QString::fromLatin1(r.codigo)));
            r.ordem = int(registros.size());
            vistos.insert(r.codigo, r.ordem);
            registros.append(r);
            continue;
        }
        if (registros.isEmpty())
            return falha(n, QStringLiteral("campo antes de qualquer registro"));
        if (p.size() != 5 && p.size() != 6)
            return falha(n, QStringLiteral("campo mal formado"));
        Campo c;
        c.nome = p[0];
        if (p[1] != "C" && p[1] != "N")
            return falha(n, QStringLiteral("tipo deve ser C ou N"));
        c.tipoGuia = p[1].at(0);
        QByteArray tam = p[2];
        if (tam != "-") {
            if (tam.endsWith('*')) {
                c.exato = true;
                tam.chop(1);
            }
            bool ok = false;
            c.tamanho = tam.toInt(&ok);
            if (!ok || c.tamanho <= 0)
                return falha(n, QStringLiteral("tamanho inválido"));
        }
        if (p[3] != "-") {
            bool ok = false;
            c.decimais = p[3].toInt(&ok);
            if (!ok || c.decimais < 0)
                return falha(n, QStringLiteral("decimais inválidas"));
        }
        if (p[4] == "O")
            c.presenca = Presenca::Obrigatorio;
        else if (p[4] == "OC")
            c.presenca = Presenca::Livre;
        else if (p[4] == "N")
            c.presenca = Presenca::Vazio;
        else
            return falha(n, QStringLiteral("obrigatoriedade deve ser O, OC ou N"));
        if (p.size() == 6 && !LeFaixa(p[5], c.desde, c.ate))
            return falha(n, QStringLiteral("versões inválidas"));
        c.tipo = TipoDeVerificacao(c);
        registros.last().campos.append(c);
    }
    return true;
}

const Registro *Leiaute::Busca(QByteArrayView reg)
{
    const Tabela &t = Dados();
    const int i = t.Indice(reg);
    return i < 0 ? nullptr : &t.registros.at(i);
}

bool Leiaute::Existe(QByteArrayView reg, int versao)
{
    const Registro *r = Busca(reg);
    return r && r->Existe(VersaoValida(versao));
}

const QList<Campo> *Leiaute::Campos(QByteArrayView reg, int versao)
{
    const Tabela &t = Dados();
    const int i = t.Indice(reg);
    if (i < 0)
        return nullptr;
    const QList<Campo> &lista = t.porVersao.at(i)[VersaoValida(versao)];
    return lista.isEmpty() ? nullptr : &lista;
}

int Leiaute::Posicao(QByteArrayView reg, QByteArrayView campo, int versao)
{
    const QList<Campo> *c = Campos(reg, versao);
    if (!c)
        return 0;
    for (int i = 1; i < c->size(); ++i)
        if (c->at(i).nome == campo)
            return i + 1;
    return 0;
}

int Leiaute::QtdRegistros()
{
    return int(Dados().registros.size());
}

QList<const Registro *> Leiaute::Registros(int versao)
{
    QList<const Registro *> r;
    for (const Registro &reg : Dados().registros)
        if (reg.Existe(VersaoValida(versao)))
            r.append(&reg);
    return r;
}

QByteArray Leiaute::Blocos(int versao)
{
    QByteArray r;
    for (const char b : QByteArrayView("0BCDEGHK19"))
        if (Existe(QByteArray(1, b) + "001", versao))
            r.append(b);
    return r;
}

int Leiaute::Ordem(QByteArrayView reg)
{
    return Dados().Indice(reg);
}

QByteArray Leiaute::Pai(QByteArrayView reg)
{
    const Registro *r = Busca(reg);
    return r ? r->pai : QByteArray();
}

QString Leiaute::CodigoVersao(const QDate &inicio, const QDate &fim)
{
    if (!inicio.isValid() || !fim.isValid())
        return QString();
    for (const FaixaVersao &f : kVersoes)
        if (inicio >= f.inicio && fim <= f.fim)
            return QStringLiteral("%1").arg(f.versao, 3, 10, QLatin1Char('0'));
    return QString();
}

QByteArray Leiaute::VersaoDoPeriodo(int anoFim, int mesFim)
{
    const QDate mes(anoFim, mesFim, 1);
    return CodigoVersao(mes, mes).toLatin1();
}

QDate Leiaute::InicioVersao(int versao)
{
    for (const FaixaVersao &f : kVersoes)
        if (f.versao == versao)
            return f.inicio;
    return {};
}

QDate Leiaute::FimVersao(int versao)
{
    for (const FaixaVersao &f : kVersoes)
        if (f.versao == versao)
            return f.fim;
    return {};
}
