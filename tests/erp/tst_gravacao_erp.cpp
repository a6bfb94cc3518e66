#include "ErpTeste.h"
#include "OutroPrograma.h"
#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"
#include "erp/LeitorErp.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// The reader's one instant and the writes beside it: a write commits at once
// on a connection of its own, waits a limited time for a record another
// program holds, goes on when that program lets go, and gives way to the
// cancel flag; the reads see the ERP as it was at the first one.
class TstGravacaoErp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gravaEConfirmaNaHora();
    void registroLiberado_data();
    void registroLiberado();
    void esperaAteOLimite();
    void cancelamentoEncerraAEspera();
    void canceladoAntesDeGravar();
    void leiturasNumSoInstante();
    void gravacaoDepoisDaLeituraRecusada();

private:
    static QString Sql() { return QStringLiteral("UPDATE PARAMETRO2 SET NOME_CONTADOR = :N WHERE CODIGO = 1"); }
    static QString Bloqueio() { return QStringLiteral("UPDATE PARAMETRO2 SET NOME_CONTADOR = 'OUTRO' WHERE CODIGO = 1"); }
    QString Contador() { return m_erp->Valor("SELECT NOME_CONTADOR FROM PARAMETRO2 WHERE CODIGO = 1").toString(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ErpTeste> m_erp;
};

void TstGravacaoErp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_erp = std::make_unique<ErpTeste>(m_dir->filePath("ERP.FDB"));
    m_erp->Insere("PARAMETRO2", QVariantMap{{"CODIGO", 1}, {"NOME_CONTADOR", "ANTES"}});
    m_erp->Insere("TPMOEDAS", QVariantMap{{"CODIGO", 1}, {"TPMOEDA_SPED", "DI"}});
}

void TstGravacaoErp::cleanup()
{
    m_erp.reset();
    m_dir.reset();
}

// Committed before Grava returns: another connection sees it.
void TstGravacaoErp::gravaEConfirmaNaHora()
{
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    luma.Grava(Sql(), {{":N", "JOSE"}}, nullptr);
    QCOMPARE(Contador(), QStringLiteral("JOSE"));
}

void TstGravacaoErp::registroLiberado_data()
{
    QTest::addColumn<int>("depois");
    QTest::newRow("the other program commits") << int(OutroPrograma::Depois::Confirma);
    QTest::newRow("the other program rolls back") << int(OutroPrograma::Depois::Desfaz);
}

// The write waits for the record and is done once the other program lets it
// go; when that program committed first, the write runs again on its row.
void TstGravacaoErp::registroLiberado()
{
    QFETCH(int, depois);
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    OutroPrograma outro(m_erp->Parametros(), Bloqueio());
    outro.AoEsperar("UPDATE PARAMETRO2", 0, OutroPrograma::Depois(depois));
    try {
        luma.Grava(Sql(), {{":N", "JOSE"}}, nullptr);
    } catch (const ESpedErro &e) {
        QFAIL(qPrintable(e.mensagem()));
    }
    QVERIFY(outro.Esperou());
    QCOMPARE(Contador(), QStringLiteral("JOSE"));
}

// A record held beyond the connection's limit: the write gives up, names the
// table, and leaves the other program's change alone.
void TstGravacaoErp::esperaAteOLimite()
{
    TParametrosConexao p = m_erp->Parametros();
    p.EsperaBloqueioMs = 1500;
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(p);
    {
        OutroPrograma outro(p, Bloqueio());
        try {
            luma.Grava(Sql(), {{":N", "JOSE"}}, nullptr);
            QFAIL("written");
        } catch (const ESpedCancelado &) {
            QFAIL("cancelled");
        } catch (const ESpedErro &e) {
            QCOMPARE(e.mensagem(), QString::fromUtf8("Um registro da tabela PARAMETRO2 do ERP está bloqueado por outro "
                                                     "programa há 1,5 segundo: conclua no ERP a alteração em andamento e "
                                                     "gere o arquivo de novo."));
        }
    }
    QCOMPARE(Contador(), QStringLiteral("ANTES"));
}

// The cancel flag ends the wait (the limit is far away) with a message that
// says what the run was waiting for.
void TstGravacaoErp::cancelamentoEncerraAEspera()
{
    TParametrosConexao p = m_erp->Parametros();
    p.EsperaBloqueioMs = 600000;
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(p);
    std::atomic<bool> cancelar{false};
    {
        OutroPrograma outro(p, Bloqueio());
        // A second and more after the write began to wait.
        outro.AoEsperar("UPDATE PARAMETRO2", 1200, OutroPrograma::Depois::Mantem, [&cancelar] { cancelar = true; });
        try {
            luma.Grava(Sql(), {{":N", "JOSE"}}, &cancelar);
            QFAIL("written");
        } catch (const ESpedCancelado &e) {
            QCOMPARE(e.mensagem(), QString::fromUtf8("Geração cancelada pelo usuário enquanto esperava por outro "
                                                     "programa: um registro da tabela PARAMETRO2 do ERP estava bloqueado "
                                                     "por ele."));
        }
        QVERIFY(outro.Esperou());
    }
    QCOMPARE(Contador(), QStringLiteral("ANTES"));
}

// A run cancelled before its write writes nothing.
void TstGravacaoErp::canceladoAntesDeGravar()
{
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    std::atomic<bool> cancelar{true};
    TLeitorErp leitor(luma, &cancelar);
    QVERIFY_THROWS_EXCEPTION(ESpedCancelado, leitor.Executa(Sql(), {{":N", "JOSE"}}));
    QCOMPARE(Contador(), QStringLiteral("ANTES"));
}

// What another program commits after the first read is seen by no later read
// of the reader, statements prepared before or after alike; a new connection
// sees it.
void TstGravacaoErp::leiturasNumSoInstante()
{
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    TLeitorErp leitor(luma);
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM TPMOEDAS");
    QCOMPARE(leitor.Conta(conta), qint64(1));
    m_erp->Insere("TPMOEDAS", QVariantMap{{"CODIGO", 2}, {"TPMOEDA_SPED", "CC"}});
    QCOMPARE(leitor.Conta(conta), qint64(1));
    QCOMPARE(leitor.Conta(QStringLiteral("SELECT COUNT(*) FROM TPMOEDAS WHERE CODIGO > 0")), qint64(1));
    TCursorErp c = leitor.Abre(QStringLiteral("SELECT CODIGO FROM TPMOEDAS ORDER BY CODIGO"));
    QVERIFY(c.Proximo());
    QCOMPARE(c.Valor("CODIGO").toInt(), 1);
    QVERIFY(!c.Proximo());

    TCadastroEmpresas outra;
    outra.ConectaEmpresa(m_erp->Parametros());
    TLeitorErp depois(outra);
    QCOMPARE(depois.Conta(conta), qint64(2));
}

// A write after the reads began would not be seen by them: refused.
void TstGravacaoErp::gravacaoDepoisDaLeituraRecusada()
{
    TCadastroEmpresas luma;
    luma.ConectaEmpresa(m_erp->Parametros());
    TLeitorErp leitor(luma);
    leitor.Executa(Sql(), {{":N", "ANTES DA LEITURA"}});
    QCOMPARE(leitor.Conta(QStringLiteral("SELECT COUNT(*) FROM TPMOEDAS")), qint64(1));
    QVERIFY_THROWS_EXCEPTION(ESpedErro, leitor.Executa(Sql(), {{":N", "JOSE"}}));
    QCOMPARE(Contador(), QStringLiteral("ANTES DA LEITURA"));
}

QTEST_GUILESS_MAIN(TstGravacaoErp)
#include "tst_gravacao_erp.moc"
