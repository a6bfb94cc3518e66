#include "writer/TEscritorSped.h"

#include "common/ErroSped.h"
#include "layout/Leiaute.h"
#include "writer/TArquivoSped.h"
#include "common/TStr.h"
#include "staging/BancoTrabalho.h"

#include <QSqlRecord>

#include <algorithm>

TEscritorSped::TEscritorSped(TContextoEscrita contexto, TBancoTrabalho &dtmSPED, TArquivoSped &arquivo)
    : m_ctx(std::move(contexto)), m_dtm(dtmSPED), m_arquivo(arquivo)
{
}

int TEscritorSped::VersaoLeiaute() const
{
    bool ok = false;
    const int v = m_codVer.trimmed().toInt(&ok);
    if (!ok || v < 1)
        throw ESpedErro(QStringLiteral("Versão do LEIAUTE invalida"));
    return v;
}

// ---------------------------------------------------------------- reading

qint64 TEscritorSped::TCursor::ID() const
{
    return Valor("ID").toLongLong();
}

QVariant TEscritorSped::TCursor::Valor(const char *coluna) const
{
    const int i = m_colunas->value(QLatin1String(coluna), -1);
    if (i < 0)
        throw ESpedErro(QStringLiteral("Coluna %1 não existe no banco de trabalho").arg(QLatin1String(coluna)));
    return m_q->value(i);
}

QString TEscritorSped::TCursor::T(const char *coluna) const
{
    return Valor(coluna).toString();
}

double TEscritorSped::TCursor::N(const char *coluna) const
{
    return Valor(coluna).toDouble();
}

QString TEscritorSped::TCursor::D(const char *coluna) const
{
    // A date column without a value gives an empty field.
    return TStr::FormataData(QDate::fromString(Valor(coluna).toString().left(10), Qt::ISODate));
}

QString TEscritorSped::TCursor::V(const char *coluna, int decimais) const
{
    return TStr::FormataValor(N(coluna), decimais);
}

QString TEscritorSped::TCursor::NT(const char *coluna) const
{
    const QVariant v = Valor(coluna);
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QString();
    QString r = TStr::FormataValor(v.toDouble(), 6);
    while (r.endsWith(u'0'))
        r.chop(1);
    if (r.endsWith(u','))
        r.chop(1);
    return r;
}

bool TEscritorSped::TemLinhas(const QString &tabela)
{
    auto it = m_temLinhas.constFind(tabela);
    if (it == m_temLinhas.constEnd())
        it = m_temLinhas.insert(tabela, m_dtm.ContaLinhas(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + tabela
                                                         + QStringLiteral(")")) > 0);
    return *it;
}

TEscritorSped::TCursor TEscritorSped::Abre(const QString &tabela, qint64 idPai)
{
    if (idPai > 0 && !TemLinhas(tabela))
        return TCursor(nullptr, nullptr);
    QSqlQuery &q = m_dtm.AbreQry(tabela, idPai);
    auto it = m_colunas.find(tabela);
    if (it == m_colunas.end()) {
        QHash<QString, int> colunas;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            colunas.insert(rec.fieldName(i).toUpper(), i);
        it = m_colunas.emplace(tabela, std::move(colunas)).first;
    }
    return TCursor(&q, &it->second);
}

qint64 TEscritorSped::Conta(const char *tabela)
{
    return m_dtm.ContaLinhas(QStringLiteral("SELECT COUNT(ID) FROM ") + QLatin1String(tabela));
}

// ---------------------------------------------------------------- lines

QString TEscritorSped::Campo(const QString &valor)
{
    bool limpo = true;
    for (const QChar c : valor)
        if (c == u'|' || c.unicode() < 32) {
            limpo = false;
            break;
        }
    if (limpo)
        return valor;
    QString r = valor;
    for (QChar &c : r) {
        if (c == u'|')
            c = u'/';
        else if (c.unicode() < 32)
            c = u' ';
    }
    return r;
}

const QList<int> &TEscritorSped::Mapa(const char *reg)
{
    auto it = m_mapas.constFind(QByteArray::fromRawData(reg, qstrlen(reg)));
    if (it != m_mapas.constEnd())
        return *it;
    const int versao = VersaoLeiaute();
    const QList<QByteArray> *nomes = CamposEscritos(reg);
    const QList<Leiaute::Campo> *campos = Leiaute::Campos(reg, versao);
    if (!nomes || !campos)
        throw ESpedErro(QStringLiteral("O registro %1 não existe no leiaute %2").arg(QLatin1String(reg), m_codVer));
    QList<int> mapa;
    for (int i = 1; i < campos->size(); ++i)
        mapa.append(int(nomes->indexOf(campos->at(i).nome)));
    return *m_mapas.insert(QByteArray(reg), mapa);
}

void TEscritorSped::GravaLinha(const char *reg, int &qtdBloco, const QStringList &valores)
{
    const QList<int> &mapa = Mapa(reg);
    ++qtdBloco;
    ++m_c.Registro(reg);
    if (m_ctx.Progresso)
        m_ctx.Progresso(QLatin1String(reg));
    QString linha;
    linha.reserve(64 + valores.size() * 12);
    linha += u'|';
    linha += QLatin1String(reg);
    linha += u'|';
    for (const int i : mapa) {
        if (i >= 0 && i < valores.size())
            linha += Campo(valores.at(i));
        linha += u'|';
    }
    m_arquivo.GravaLinha(linha);
}

void TEscritorSped::GravaLinha(const char *reg, int &qtdBloco, std::initializer_list<QString> valores)
{
    GravaLinha(reg, qtdBloco, QStringList(valores));
}

// ---------------------------------------------------------------- framing

qint64 TEscritorSped::LinhasAEscrever(const QByteArray &reg)
{
    if (reg == "9900")
        return 1; // block 9 always lists the file's registers
    if (!CamposEscritos(reg))
        return 0; // a register this writer never writes
    const int versao = VersaoLeiaute();
    if (reg == "C400")
        return Conta("REG_C405"); // a printer is written with its reductions only
    if (reg == "1600")
        return m_ctx.Cb1600 && versao <= 15
                   ? m_dtm.ContaLinhas(QStringLiteral("SELECT COUNT(ID) FROM REG_1600\n") + k1600Escritos)
                   : 0;
    if (reg == "1601")
        return m_dtm.ContaLinhas(QStringLiteral("SELECT COUNT(ID) FROM REG_1601\n") + k1601Escritos);
    return Conta(("REG_" + reg).constData());
}

void TEscritorSped::AbreBloco(const QString &aBloco)
{
    const QByteArray bloco = aBloco.toLatin1();
    bool temDados = false;
    for (const Leiaute::Registro *r : Leiaute::Registros(VersaoLeiaute()))
        if (r->nivel == 2 && r->codigo.startsWith(bloco) && LinhasAEscrever(r->codigo) > 0) {
            temDados = true;
            break;
        }
    ++m_c.Registro(bloco + "001");
    m_arquivo.GravaLinha(u'|' + aBloco + QStringLiteral("001|") + (temDados ? u'0' : u'1') + u'|');
}

void TEscritorSped::FechaBloco(const QString &aBloco, int aQtd)
{
    ++m_c.Registro(aBloco.toLatin1() + "990");
    m_arquivo.GravaLinha(u'|' + aBloco + QStringLiteral("990|") + QString::number(aQtd) + u'|');
}

void TEscritorSped::GravaReg9900(const QString &aReg, int aQtd)
{
    const QString reg9900 = QStringLiteral("9900");
    if (aQtd > 0) {
        ++m_c.Qtd_Lin_9;
        m_c.Qtd_Lin_9999 += aQtd;
        m_registros9900.append({aReg, aQtd});
        m_arquivo.GravaLinha(QStringLiteral("|9900|") + aReg + u'|' + QString::number(aQtd) + u'|');
    }
    if (m_ctx.Progresso)
        m_ctx.Progresso(reg9900);
}

void TEscritorSped::GravaBlocoVazio(const QString &bloco, int &qtdBloco)
{
    // Blocks B (2019), G (2011) and K (2016) exist from their version on.
    if (!Leiaute::Blocos(VersaoLeiaute()).contains(bloco.toLatin1()))
        return;
    AbreBloco(bloco);
    qtdBloco = 2;
    FechaBloco(bloco, qtdBloco);
}

void TEscritorSped::Escreve()
{
    GravaBloco0();
    GravaBlocoB();
    GravaBlocoC();
    GravaBlocoD();
    GravaBlocoE();
    GravaBlocoG();
    GravaBlocoH();
    GravaBlocoK();
    GravaBloco1();
    GravaBloco9();
}

void TEscritorSped::GravaBloco9()
{
    m_c.Qtd_Lin_9 = 1;
    AbreBloco(QStringLiteral("9"));
    m_c.Qtd_Lin_9999 = 0;

    // One 9900 line per register of the file, by code (digits before
    // letters), 9900 itself last; 9990 and 9999 are still to come.
    m_c.Registro("9990") = 1;
    m_c.Registro("9999") = 1;
    QList<QByteArray> regs;
    for (const Leiaute::Registro *r : Leiaute::Registros(VersaoLeiaute()))
        if (r->codigo != "9900" && m_c.Registro(r->codigo) > 0)
            regs.append(r->codigo);
    std::sort(regs.begin(), regs.end());
    for (const QByteArray &reg : std::as_const(regs))
        GravaReg9900(QString::fromLatin1(reg), m_c.Registro(reg));
    GravaReg9900(QStringLiteral("9900"), m_c.Qtd_Lin_9);

    ++m_c.Qtd_Lin_9;
    FechaBloco(QStringLiteral("9"), m_c.Qtd_Lin_9 + 1);

    if (m_ctx.Progresso)
        m_ctx.Progresso(QStringLiteral("9999"));
    m_arquivo.GravaLinha(QStringLiteral("|9999|") + QString::number(m_c.Qtd_Lin_9999) + u'|');
}
