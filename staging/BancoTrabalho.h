#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The per-run SQLite staging database. The file is created at the first
// statement of a run in <base>/DBSPED/<alias>-<yyyyMMdd-hhmmss>[-<n>].sped (the
// company's alias made safe for a file name; only the stamp without one; a
// number when the folder already has a name of that second or later, so that
// names sort in the order the runs began and are never reused), its schema comes
// from the five bundled scripts, and every write of the run goes into one
// transaction. Confirma commits it once the extraction is over and raises when
// the commit fails; Fechar commits what is still open (also after a failed run,
// so the rows already staged stay in the file).
class TBancoTrabalho
{
public:
    explicit TBancoTrabalho(QString pastaBase, QString alias = QString());
    ~TBancoTrabalho();

    TBancoTrabalho(const TBancoTrabalho &) = delete;
    TBancoTrabalho &operator=(const TBancoTrabalho &) = delete;

    // Opens the connection and creates the file if the run has none yet.
    void Conectar();
    bool Conectado() const;
    // Commits what the run staged; raises with the file and the reason when
    // the commit fails (the transaction is then rolled back).
    void Confirma();
    // Commits what is still open and releases the file; the next run gets a new one.
    void Fechar();

    QString ArquivoBanco() const { return m_arquivo; }
    // The run's log, beside the staging file (empty before the file exists).
    QString ArquivoLog() const;
    QString PastaBanco() const;
    // The folder of the staging files under a base folder: <base>/DBSPED.
    static QString PastaDe(const QString &pastaBase);

    // Removes the files of the company's older runs in `pasta` (each run's
    // staging file, its SQLite journal and its log; a run that wrote no file
    // left its log alone), the oldest run first: those beyond the newest
    // `guardados` runs, and while the company's files take more than
    // `maximoBytes` (below 0: no bound). The newest run, other companies'
    // files, any other file, `emUso` and the files of runs still under way
    // (in any process) stay. Returns the paths that could not be removed.
    static QStringList RemoveAntigos(const QString &pasta, const QString &alias, int guardados,
                                     const QString &emUso = QString(), qint64 maximoBytes = -1);
    // Removes a released staging file and its journal (not its log): the
    // file of a run that wrote nothing. Returns the paths that could not be removed.
    static QStringList Descarta(const QString &arquivo);
    // SQLite's rollback journal of a staging file, beside it while a
    // transaction is open (and after a run that was killed).
    static QString ArquivoJournal(const QString &arquivo) { return arquivo + QStringLiteral("-journal"); }

    // A prepared statement for this text, prepared once per run and reused.
    QSqlQuery &Prepara(const QString &sql);

    // SELECT * FROM <table> (children of aIDPAI when it is above 0), positioned
    // before the first row; read it with next(). Rows come in insertion order.
    QSqlQuery &AbreQry(const QString &aNOMETABELA, qint64 aIDPAI = 0);

    // Next free ID of a table: COALESCE(MAX(ID),0) + 1.
    qint64 ProximoID(const QString &tabela);

    // INSERT INTO tabela (col, ...) VALUES (:co, ...): the parameters are
    // named after their columns with the last letter dropped.
    using Campo = std::pair<QString, QVariant>;
    void Insere(const QString &tabela, std::initializer_list<Campo> campos);
    void Insere(const QString &tabela, const QList<Campo> &campos);

    // COUNT(*) of a table, for the writer's block openers and the tests.
    qint64 ContaLinhas(const QString &sql);

    // The next row of a staging read: false at the end of the rows, and an
    // exception (never false) when the read failed.
    static bool Proximo(QSqlQuery &q);

    // Runs a statement and raises on failure; used for ad hoc updates.
    void Executa(QSqlQuery &q);

    // A write to the staging file that failed for a reason the user can act
    // on, in the words of the SPED file's writer ("Erro ao gravar <file>:
    // disco cheio", "...: arquivo ou pasta somente leitura"), with SQLite's own
    // text on the next line; empty for any other failure.
    static QString MotivoGravacao(const QString &arquivo, const QSqlError &erro);

    QSqlDatabase banco() const;


private:
    void CriaSchema();
    // MotivoGravacao of this file's failure, or `outra` when it is none of those.
    QString Falha(const QSqlError &erro, const QString &outra) const;
    // Creates the run's file under a new name and holds it until LiberaArquivo.
    void CriaArquivo();
    void LiberaArquivo();

    QString m_pastaBase;
    QString m_alias;
    QString m_conexao;
    QString m_arquivo;
    int m_trava = -1; // descriptor of the run's file, locked while the run has it
    bool m_aberto = false;
    bool m_emTransacao = false;
    QHash<QString, QSqlQuery *> m_preparadas;
    struct Insercao
    {
        QSqlQuery *q = nullptr; // owned by m_preparadas
        QStringList parametros;
    };
    QHash<QString, Insercao> m_insercoes; // table and columns -> its INSERT
};
