#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>


class TContextoRun;
class TCursorErp;
struct TipoParticipante;

// Participants (0150), units (0190) and items (0200), registered once per run
// as the documents name them; the staging tables are the registry.
//
// A family that knows which participants or products its documents will name
// loads them beforehand with one statement (Carrega...), codes the ERP does
// not have included; any other code is looked up on its own. Either way each
// code is read from the ERP at most once per run.
class TCadastros
{
public:
    explicit TCadastros(TContextoRun &ctx);

    void Grava0150(const QString &codigoParticipante);
    QString Grava0200(qint64 produto);         // the item code, also for a missing product
    QString Grava0190(const QString &unidade); // the unit code

    // Loads the participants of one kind (C, E or F) whose ERP code is
    // returned by `subconsulta` (a SELECT of one integer column).
    void CarregaParticipantes(QChar letra, const QString &subconsulta,
                              const QList<QPair<QString, QVariant>> &parametros = {});
    // Loads the products whose code `subconsulta` returns.
    void CarregaProdutos(const QString &subconsulta, const QList<QPair<QString, QVariant>> &parametros = {});

private:
    // A code's row (existe false: the ERP has none), its texts by role.
    struct Linha
    {
        bool existe = false;
        QString nome, cgc, cpf, inscricao, endereco, numero, complemento, bairro, codMun, uf; // participants
        QString codBarra, unidade, tipoProduto, ncm, cest;                                  // products
    };
    static Linha LeLinha(const TCursorErp &c, const TipoParticipante &tipo);
    void Carrega(const TipoParticipante &tipo, const QString &subconsulta,
                 const QList<QPair<QString, QVariant>> &parametros);
    // The row of a code (existe false: the ERP has none): known, or read alone.
    Linha Le(const TipoParticipante &tipo, int codigo);

    TContextoRun &m_ctx;
    QHash<QChar, QHash<int, Linha>> m_conhecidos; // per kind ('P': products)
    // Codes this run has staged already: their later uses look nothing up.
    QSet<QString> m_participantes;     // COD_PART of 0150
    QHash<QString, QString> m_unidades; // 0190 description -> unit code
    QSet<QString> m_produtos;          // COD_ITEM of 0200
};
