#include "Arquivos.h"
#include "Bloco9.h"
#include "ErpTeste.h"
#include "RetornoTeste.h"
#include "generation/TGeracaoSped.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The ERP's texts read exactly whatever its column types: fixed-length CHAR
// codes and flags, and texts in CHARACTER SET NONE columns holding
// Windows-1252 bytes, give the same file as VARCHAR columns in WIN1252; so do
// ISO8859_1 and UTF8 columns. A text the connection cannot carry fails the run.
class TstTextos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mesmoArquivoQualquerTipo_data();
    void mesmoArquivoQualquerTipo();
    void textoLongoDemaisFalha();

private:
    static QByteArray Variante(const QString &tipo);
    static QString Dados();
    TResultadoGeracao Gera(ErpTeste &erp, const QString &saida);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstTextos::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TstTextos::cleanup()
{
    m_dir.reset();
}

// erp.sql with its VARCHAR columns declared another way.
QByteArray TstTextos::Variante(const QString &tipo)
{
    QString ddl = QString::fromLatin1(ErpTeste::DdlPadrao());
    static const QRegularExpression varchar(QStringLiteral("VARCHAR\\((\\d+)\\)"));
    QString r;
    qsizetype pos = 0;
    auto it = varchar.globalMatch(ddl);
    while (it.hasNext()) {
        const auto m = it.next();
        r += ddl.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        const int n = m.captured(1).toInt();
        if (tipo == u"char-none")
            r += n <= 4 ? QStringLiteral("CHAR(%1)").arg(n) : QStringLiteral("VARCHAR(%1) CHARACTER SET NONE").arg(n);
        else
            r += QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(n).arg(tipo.toUpper());
    }
    r += ddl.mid(pos);
    return r.toLatin1();
}

// A company, a customer with accents in every text, a sale and a consumer sale.
QString TstTextos::Dados()
{
    return QString::fromUtf8(
        "INSERT INTO PARAMETR (CODIGO,RAZAO_SOCIAL,FANTASIA,CGC,INSCRICAO,UF,CEP,ENDERECO,NUMERO,BAIRRO,FONE,E_MAIL)\n"
        "VALUES (1,'Padaria São José Ltda','Pão Quente','12.345.678/0001-90','13.123.456-7','MT','78000-000',"
        "'Rua Conceição','10','Centro Histórico','(65) 3321-4567','pao@quente.com.br');\n"
        "INSERT INTO PARAMETRO2 (CODIGO,NOME_CONTADOR,CPF_CONTADOR,CRC_CONTADOR,FONE_CONTADOR,EMAIL_CONTADOR,"
        "END_CONTADOR,BAIRRO_CONTADOR,COD_MUNICIPIO)\n"
        "VALUES (1,'José Antônio Araújo','123.456.789-09','MT-001234/O','6533334444','jose@contab.com.br',"
        "'Av. Getúlio Vargas, nº 5','Goiabeiras',5103403);\n"
        "INSERT INTO CIDADE (CODIGO,COD_CID_IBGE,UF) VALUES (1,5103403,'MT');\n"
        "INSERT INTO ACADCLIE (CODIGO,NOME,CPF,ENDERECO,NUMERO,PONTO_REFERENCIA,BAIRRO,CIDADE_ASMAT)\n"
        "VALUES (123,'Maria da Conceição Gonçalves','123.456.789-09','Avenida São João','1ª','Próximo à praça',"
        "'Jardim Aclimação',1);\n"
        "INSERT INTO TPMOEDAS (CODIGO,TPMOEDA_SPED) VALUES (1,'DI');\n"
        "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR,VNF,VPROD,VDESC,MODFRETE,VFRETE,VSEG,"
        "VOUTRO,VBC,VICMS,VBCST,VST,VIPI,VPIS,VCOFINS)\n"
        "VALUES (7,'55','1',100,'51260112345678000190550010000000071000000070','2026-01-10 10:30:00',123,'V',1,"
        "118,100,0,'9',0,0,0,100,18,0,0,0,0,0);\n"
        "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR,VNF,VPROD,VDESC,MODFRETE,VFRETE,VSEG,"
        "VOUTRO,VBC,VICMS,VBCST,VST,VIPI,VPIS,VCOFINS)\n"
        "VALUES (8,'65','1',100,'51260112345678000190650010000000081000000080','2026-01-11 09:00:00',0,'V',2,"
        "30,30,0,NULL,0,0,0,0,0,0,0,0,0,0);\n"
        "INSERT INTO NFE (NNF,MODELO,SERIE,CSTAT,CHNFE,DEMI,DEST,TPOPR,CODOPR) VALUES "
        "(9,'55','1',101,'51260112345678000190550010000000091000000090','2026-01-12 09:00:00',123,'V',3);\n"
        "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD,ICMS_VBC,ICMS_VICMS)\n"
        "VALUES (7,'55','1','00','5102',18,60,60,10.8);\n"
        "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD,ICMS_VBC,ICMS_VICMS)\n"
        "VALUES (7,'55','1','0','5102',18,40,40,7.2);\n"
        "INSERT INTO NFE_ITEM (NNF,MODELO,SERIE,ICMS_CST,PROD_CFOP,ICMS_PICMS,PROD_VPROD) VALUES "
        "(8,'65','1','60','5405',NULL,30);\n");
}

TResultadoGeracao TstTextos::Gera(ErpTeste &erp, const QString &saida)
{
    TOpcoesGeracao op;
    op.DataInicial = "01/01/2026";
    op.DataFinal = "31/01/2026";
    op.PastaSaida = saida;
    op.PastaBase = m_dir->filePath("base");
    op.Erp = erp.Parametros();
    RetornoTeste retorno;
    TGeracaoSped run(op, retorno);
    return run.Executa();
}

void TstTextos::mesmoArquivoQualquerTipo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("CHAR codes, NONE texts with Windows-1252 bytes") << "char-none";
    QTest::newRow("ISO8859_1") << "iso8859_1";
    QTest::newRow("UTF8") << "utf8";
}

void TstTextos::mesmoArquivoQualquerTipo()
{
    QFETCH(QString, tipo);
    ErpTeste base(m_dir->filePath("BASE.FDB"));
    base.ExecutaScriptWin1252(Dados());
    const TResultadoGeracao r1 = Gera(base, m_dir->filePath("saida-base"));
    QVERIFY2(r1.gerado(), qPrintable(r1.mensagem));
    const QStringList l = LinhasArquivo(r1.arquivo);
    QVERIFY(l.value(0).contains("|Padaria Sao Jose Ltda|12345678000190||MT|131234567|5103403|"));
    QVERIFY(l.contains(QString::fromUtf8("|0150|123|Maria da Conceicao Goncalves|01058||12345678909||5103403||"
                                         "Avenida Sao Joao|1ª|Proximo a praca|Jardim Aclimacao|")));
    QVERIFY(l.contains("|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||"));
    QVERIFY(l.contains("|C190|060|5405|0,00|30,00|0,00|0,00|0,00|0,00|0,00|0,00||"));
    QCOMPARE(ConfereBloco9(l), QString());

    ErpTeste variante(m_dir->filePath("VARIANTE.FDB"), "erp-" + tipo + ".sql", Variante(tipo));
    variante.ExecutaScriptWin1252(Dados());
    const TResultadoGeracao r2 = Gera(variante, m_dir->filePath("saida-variante"));
    QVERIFY2(r2.gerado(), qPrintable(r2.mensagem));
    QCOMPARE(r2.qtdErros, r1.qtdErros);
    QCOMPARE(LinhasArquivo(r2.arquivo), l);
    QCOMPARE(BytesArquivo(r2.arquivo), BytesArquivo(r1.arquivo));
}

// A customer name longer than the UTF-8 connection can carry: the read fails,
// and with it the run, keeping the previous file (never "not found").
void TstTextos::textoLongoDemaisFalha()
{
    ErpTeste erp(m_dir->filePath("ERP.FDB"));
    erp.Executa("ALTER TABLE ACADCLIE ALTER NOME TYPE VARCHAR(10000)");
    erp.ExecutaScriptWin1252(Dados() + QStringLiteral("UPDATE ACADCLIE SET NOME = '%1';\n")
                                          .arg(QString(10000, QChar(0xE9))));
    const QString saida = m_dir->filePath("saida");
    QDir().mkpath(saida);
    {
        QFile f(QDir(saida).filePath("SPED.TXT"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    const TResultadoGeracao r = Gera(erp, saida);
    QCOMPARE(r.situacao, TResultadoGeracao::Situacao::Falha);
    QVERIFY(!r.mensagem.isEmpty());
    QCOMPARE(BytesArquivo(QDir(saida).filePath("SPED.TXT")), QByteArray("anterior\r\n"));
    QCOMPARE(QDir(saida).entryList(QDir::Files), QStringList{"SPED.TXT"});
}

QTEST_GUILESS_MAIN(TstTextos)
#include "tst_textos.moc"
