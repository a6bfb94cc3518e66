#pragma once

#include "writer/ContextoEscrita.h"
#include "writer/TContadores.h"
#include "staging/BancoTrabalho.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <map>
#include <QSqlQuery>
#include <QString>

#include <initializer_list>

class TArquivoSped;
class TBancoTrabalho;

// The writing phase: walks the staging tables in the order of the layout and
// writes one line per row, with the block openers and closers and block 9.
class TEscritorSped
{
public:
    TEscritorSped(TContextoEscrita contexto, TBancoTrabalho &dtmSPED, TArquivoSped &arquivo);

    void Escreve(); // every block, 0 to 9

    // Block framing and block 9. A block has data (IND_MOV 0) when a register
    // of the block in the catalogue will have lines.
    void AbreBloco(const QString &aBloco);
    void FechaBloco(const QString &aBloco, int aQtd);
    void GravaReg9900(const QString &aReg, int aQtd);

    void GravaBloco0();
    void GravaBlocoB();
    void GravaBlocoC();
    void GravaBlocoD() { GravaBlocoVazio(QStringLiteral("D"), m_c.Qtd_Lin_D); }
    void GravaBlocoE();
    void GravaBlocoG() { GravaBlocoVazio(QStringLiteral("G"), m_c.Qtd_Lin_G); }
    void GravaBlocoH();
    void GravaBlocoK() { GravaBlocoVazio(QStringLiteral("K"), m_c.Qtd_Lin_K); }
    void GravaBloco1();
    void GravaBloco9();

    TContadores &Contadores() { return m_c; }
    // The registers of the file with their line counts, as its 9900 lines give
    // them, once block 9 is written.
    const QList<QPair<QString, qint64>> &Registros9900() const { return m_registros9900; }

    // The layout version of the staged 0000 row, once block 0 is written;
    // raises "Versão do LEIAUTE invalida" when it is not a number.
    int VersaoLeiaute() const;

    // The fields the writer gives a register, by their names in the layout's
    // catalogue, in the order of the values it passes; null for a register it
    // does not write.
    static const QList<QByteArray> *CamposEscritos(QByteArrayView reg);
    static QList<QByteArray> RegistrosEscritos();

    // A field value as it may stand between two bars: a "|" would shift the
    // fields and a line break would split the line, so they are replaced.
    static QString Campo(const QString &valor);

private:
    // One staging row being read, with its columns found by name once per table.
    class TCursor
    {
    public:
        TCursor(QSqlQuery *q, const QHash<QString, int> *colunas) : m_q(q), m_colunas(colunas) {}
        bool Proximo() { return m_q && TBancoTrabalho::Proximo(*m_q); }
        qint64 ID() const;
        QString T(const char *coluna) const;             // text
        QString D(const char *coluna) const;             // date ddMMyyyy
        QString V(const char *coluna, int decimais) const; // amount
        QString NT(const char *coluna) const;            // number as text
        double N(const char *coluna) const;

    private:
        QVariant Valor(const char *coluna) const;
        QSqlQuery *m_q;                       // null: a table without rows
        const QHash<QString, int> *m_colunas;
    };

    TCursor Abre(const QString &tabela, qint64 idPai = 0);
    // Whether a table has any row: the children of a table without rows are
    // not looked for parent by parent.
    bool TemLinhas(const QString &tabela);
    QHash<QString, bool> m_temLinhas;
    qint64 Conta(const char *tabela);

    // One line of a register: the values follow CamposEscritos(reg); the
    // line has the fields of the catalogue for the file's version, in its order.
    void GravaLinha(const char *reg, int &qtdBloco, std::initializer_list<QString> valores);
    void GravaLinha(const char *reg, int &qtdBloco, const QStringList &valores);
    // For each field of the register in the file's version, the position of
    // its value in the writer's list (-1: written empty).
    const QList<int> &Mapa(const char *reg);
    QHash<QByteArray, QList<int>> m_mapas;
    // The lines a register of the catalogue will have in this file.
    qint64 LinhasAEscrever(const QByteArray &reg);
    void GravaBlocoVazio(const QString &bloco, int &qtdBloco);

    // The participants, items and units named by the lines the file will
    // have: block 0 declares only those.
    void LeReferencias();
    QSet<QString> Valores(const QString &sql); // the first column of every row
    // The 1600 and 1601 rows that have a line: a total of nothing has none.
    static const QString k1600Escritos, k1601Escritos;
    QSet<QString> m_participantesUsados, m_itensUsados, m_unidadesUsadas;

    void GravaC100(TCursor &c100);
    void GravaC400(TCursor &c400);

    TContextoEscrita m_ctx;
    QString m_codVer;
    TBancoTrabalho &m_dtm;
    TArquivoSped &m_arquivo;
    TContadores m_c;
    QList<QPair<QString, qint64>> m_registros9900;
    std::map<QString, QHash<QString, int>> m_colunas; // node-based: references stay valid
};
