#include "TEscritorSped.h"

#include "ErroSped.h"
#include "TArquivoSped.h"
#include "TStr.h"
#include "TdtmSPED.h"

#include <QSqlRecord>

TEscritorSped::TEscritorSped(TContextoEscrita contexto, TdtmSPED &dtmSPED, TArquivoSped &arquivo)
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

void TEscritorSped::GravaLinha(const char *reg, int &qtdBloco, int &qtdReg, const QStringList &campos)
{
    ++qtdBloco;
    ++qtdReg;
    if (m_ctx.Progresso)
        m_ctx.Progresso(QLatin1String(reg));
    QString linha;
    linha.reserve(64 + campos.size() * 12);
    linha += u'|';
    linha += QLatin1String(reg);
    linha += u'|';
    for (const QString &c : campos) {
        linha += Campo(c);
        linha += u'|';
    }
    m_arquivo.GravaLinha(linha);
}

void TEscritorSped::GravaLinha(const char *reg, int &qtdBloco, int &qtdReg, std::initializer_list<QString> campos)
{
    GravaLinha(reg, qtdBloco, qtdReg, QStringList(campos));
}

// ---------------------------------------------------------------- framing

void TEscritorSped::AbreBloco(const QString &aBloco, int aQtd)
{
    m_arquivo.GravaLinha(u'|' + aBloco + QStringLiteral("001|") + (aQtd > 0 ? u'0' : u'1') + u'|');
}

void TEscritorSped::FechaBloco(const QString &aBloco, int aQtd)
{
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
    qtdBloco = 0;
    AbreBloco(bloco, 0);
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
    AbreBloco(QStringLiteral("9"), 1);
    m_c.Qtd_Lin_9999 = 0;

    const int versao = VersaoLeiaute();
    struct Entrada
    {
        const char *reg;
        int qtd; // the fixed count, or -1 for the register's counter
    };
    const Entrada lista[] = {
        {"0000", 1}, {"0001", 1}, {"0005", 1}, {"0015", -1}, {"0100", -1}, {"0150", -1}, {"0190", -1},
        {"0200", -1}, {"0400", -1}, {"0990", 1}, {"1001", 1}, {"1010", -1}, {"1600", -1}, {"1601", -1},
        {"1990", 1}, {"9001", 1}, {"9990", 1}, {"9999", 1}, {"B001", versao > 12 ? 1 : 0},
        {"B990", versao > 12 ? 1 : 0}, {"C001", 1}, {"C100", -1}, {"C101", -1}, {"C140", -1},
        {"C141", -1}, {"C170", -1}, {"C173", -1}, {"C180", versao > 13 ? -1 : 0},
        {"C185", versao > 13 ? -1 : 0}, {"C190", -1}, {"C400", -1}, {"C405", -1}, {"C420", -1},
        {"C425", -1}, {"C460", -1}, {"C470", -1}, {"C490", -1}, {"C990", 1}, {"D001", 1}, {"D990", 1},
        {"E001", 1}, {"E100", -1}, {"E110", -1}, {"E116", -1}, {"E990", 1}, {"G001", 1}, {"G990", 1},
        {"H001", 1}, {"H005", -1}, {"H010", -1}, {"H990", 1}, {"K001", 1}, {"K990", 1},
    };
    for (const Entrada &e : lista) {
        const QString reg = QLatin1String(e.reg);
        GravaReg9900(reg, e.qtd >= 0 ? e.qtd : *m_c.Contador(reg));
    }
    GravaReg9900(QStringLiteral("9900"), m_c.Qtd_Lin_9);

    ++m_c.Qtd_Lin_9;
    FechaBloco(QStringLiteral("9"), m_c.Qtd_Lin_9 + 1);

    if (m_ctx.Progresso)
        m_ctx.Progresso(QStringLiteral("9999"));
    m_arquivo.GravaLinha(QStringLiteral("|9999|") + QString::number(m_c.Qtd_Lin_9999) + u'|');
}
