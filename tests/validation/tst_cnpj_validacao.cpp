#include "ListaOcorrencias.h"
#include "ArquivoSped.h"
#include "validation/TValidadorSped.h"

#include <QtTest>

// The pre-validation and the alphanumeric CNPJ: the valid month moved to
// another year, its supplier under a CNPJ with letters, in its 0150 and in
// the access key of its NF-e.
class TstCnpjValidacao : public QObject
{
    Q_OBJECT

private slots:
    void fornecedorAlfanumerico_data();
    void fornecedorAlfanumerico();
};

namespace {

} // namespace

void TstCnpjValidacao::fornecedorAlfanumerico_data()
{
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("emitente"); // the CNPJ in the NF-e key; empty: the participant's
    QTest::addColumn<QString>("regra");    // the error expected; empty: no finding at all
    QTest::addColumn<QString>("campo");
    QTest::newRow("2026, 020") << "2026" << "020" << "12ABC34501DE35" << "" << "" << "";
    QTest::newRow("2027, 021") << "2027" << "021" << "12ABC34501DE35" << "" << "" << "";
    QTest::newRow("2026, wrong check digit") << "2026" << "020" << "12ABC34501DE36" << "" << "PUI-06" << "CNPJ";
    QTest::newRow("2026, letter in a check digit") << "2026" << "020" << "12ABC34501DE3A" << "" << "AMT-06" << "CNPJ";
    QTest::newRow("2026, lower case") << "2026" << "020" << "12abc34501de35" << "" << "AMT-06" << "CNPJ";
    QTest::newRow("2026, key of another issuer") << "2026" << "020" << "12ABC34501DE35" << "12ABC34501FG35" << "DOC-10"
                                                 << "CHV_NFE";
    // Before 2026 a CNPJ has digits only.
    QTest::newRow("2025, 019") << "2025" << "019" << "12ABC34501DE35" << "" << "AMT-06" << "CNPJ";
}

void TstCnpjValidacao::fornecedorAlfanumerico()
{
    QFETCH(QString, ano);
    QFETCH(QString, versao);
    QFETCH(QString, cnpj);
    QFETCH(QString, emitente);
    QFETCH(QString, regra);
    QFETCH(QString, campo);
    QString texto = CorpoSpedValido().join(u'\n');
    texto.replace("2024|", ano + "|");
    texto.replace("|0000|018|", "|0000|" + versao + "|");
    const QString aa = ano.right(2);
    texto.replace("35240111444777000161550010000001231123456780",
                  ComDigito("35" + aa + "01" + (emitente.isEmpty() ? cnpj.toUpper() : emitente)
                            + "55001000000123112345678"));
    texto.replace("35240111222333000181550010000004561876543211",
                  ComDigito("35" + aa + "011122233300018155001000000456187654321"));
    texto.replace("|11444777000161|", "|" + cnpj + "|");
    const TResultadoValidacao r = TValidadorSped::ValidaConteudo(MontaArquivoSped(texto.split(u'\n')));
    QVERIFY(r.lido);
    QCOMPARE(r.versao, versao);
    if (regra.isEmpty()) {
        QVERIFY2(r.ocorrencias.isEmpty(), qPrintable(Lista(r)));
        return;
    }
    bool achou = false;
    for (const TOcorrencia &o : r.ocorrencias)
        achou = achou || (o.regra == regra && o.campo == campo && o.Erro());
    QVERIFY2(achou, qPrintable(Lista(r)));
}

QTEST_GUILESS_MAIN(TstCnpjValidacao)
#include "tst_cnpj_validacao.moc"
