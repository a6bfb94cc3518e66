#include "layout/Leiaute.h"

#include <QtTest>

// The compiled-in catalogue of the layout: field counts and registers by
// version, its own consistency, and the reading of a catalogue text.
class TstLeiaute : public QObject
{
    Q_OBJECT

private slots:
    void quantidadeDeCampos_data();
    void quantidadeDeCampos();
    void registrosPorVersao_data();
    void registrosPorVersao();
    void obrigatoriosPorVersao_data();
    void obrigatoriosPorVersao();
    void catalogoCoerente();
    void camposEmOrdem();
    void versoesDosPeriodos_data();
    void versoesDosPeriodos();
    void campoPorVersao_data();
    void campoPorVersao();
    void textoMalFormado_data();
    void textoMalFormado();
};

void TstLeiaute::quantidadeDeCampos_data()
{
    // Field counts with REG, as a line of that register has them.
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<int>("versao");
    QTest::addColumn<int>("campos");
    const struct
    {
        const char *reg;
        int versao, campos;
    } casos[] = {
        {"0000", 2, 15},  {"0000", 20, 15}, {"0005", 18, 10}, {"0100", 18, 14}, {"0150", 18, 13}, {"0190", 18, 3},
        {"0200", 10, 12}, {"0200", 11, 13}, {"0200", 20, 13}, {"C100", 2, 29},  {"C100", 20, 29}, {"C101", 18, 4},
        {"C170", 12, 37}, {"C170", 13, 38}, {"C190", 18, 12}, {"C405", 18, 7},  {"C460", 18, 10}, {"C470", 18, 11},
        {"C490", 18, 8},  {"C500", 13, 27}, {"C500", 14, 33}, {"C500", 16, 40}, {"C590", 18, 11}, {"E100", 18, 3},
        {"E110", 2, 15},  {"E111", 18, 4},  {"E116", 3, 9},   {"E116", 4, 10},  {"H005", 5, 3},   {"H005", 6, 4},
        {"H010", 8, 10},  {"H010", 9, 11},  {"1010", 6, 10},  {"1010", 12, 10}, {"1010", 13, 13}, {"1010", 14, 14},
        {"1600", 15, 4},  {"1601", 16, 6},  {"9900", 18, 3},  {"9999", 18, 2},  {"D100", 11, 23}, {"D100", 12, 25},
        {"1310", 19, 10}, {"1310", 20, 11}, {"1310", 21, 11}, {"0000", 21, 15}, {"C170", 21, 38}, {"C190", 21, 12},
    };
    for (const auto &c : casos)
        QTest::addRow("%s %03d", c.reg, c.versao) << QByteArray(c.reg) << c.versao << c.campos;
}

void TstLeiaute::quantidadeDeCampos()
{
    QFETCH(QByteArray, reg);
    QFETCH(int, versao);
    QFETCH(int, campos);
    const QList<Leiaute::Campo> *c = Leiaute::Campos(reg, versao);
    QVERIFY(c);
    QCOMPARE(c->size(), campos);
    QCOMPARE(c->first().nome, QByteArray("REG"));
}

void TstLeiaute::registrosPorVersao_data()
{
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<int>("versao");
    QTest::addColumn<bool>("existe");
    const struct
    {
        const char *reg;
        int versao;
        bool existe;
    } casos[] = {
        {"B001", 12, false}, {"B001", 13, true},  {"K001", 9, false},  {"K001", 10, true},  {"G001", 3, false},
        {"G001", 4, true},   {"1010", 5, false},  {"1010", 6, true},   {"1600", 15, true},  {"1600", 16, false},
        {"1601", 15, false}, {"1601", 16, true},  {"C180", 13, false}, {"C180", 14, true},  {"C101", 9, false},
        {"C101", 10, true},  {"0221", 16, false}, {"0221", 17, true},  {"0151", 18, false}, {"D100", 2, true},
        {"0210", 8, false},  {"0210", 9, true},   {"0210", 15, true},  {"0210", 16, false},
    };
    for (const auto &c : casos)
        QTest::addRow("%s %03d", c.reg, c.versao) << QByteArray(c.reg) << c.versao << c.existe;
}

void TstLeiaute::registrosPorVersao()
{
    QFETCH(QByteArray, reg);
    QFETCH(int, versao);
    QFETCH(bool, existe);
    QCOMPARE(Leiaute::Existe(reg, versao), existe);
    QCOMPARE(Leiaute::Campos(reg, versao) != nullptr, existe);
}

void TstLeiaute::obrigatoriosPorVersao_data()
{
    // Fields whose required mark changed from one version to the next.
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<QByteArray>("campo");
    QTest::addColumn<int>("versao");
    QTest::addColumn<bool>("obrigatorio");
    const struct
    {
        const char *reg, *campo;
        int versao;
        bool obrigatorio;
    } casos[] = {
        // The accountant's e-mail, required from 2013 (007) on.
        {"0100", "EMAIL", 6, false},
        {"0100", "EMAIL", 7, true},
        {"0100", "EMAIL", 9, true},
        {"0100", "EMAIL", 10, true},
    };
    for (const auto &c : casos)
        QTest::addRow("%s %s %03d", c.reg, c.campo, c.versao)
            << QByteArray(c.reg) << QByteArray(c.campo) << c.versao << c.obrigatorio;
}

void TstLeiaute::obrigatoriosPorVersao()
{
    QFETCH(QByteArray, reg);
    QFETCH(QByteArray, campo);
    QFETCH(int, versao);
    QFETCH(bool, obrigatorio);
    const int pos = Leiaute::Posicao(reg, campo, versao);
    QVERIFY(pos > 0);
    const Leiaute::Campo &c = Leiaute::Campos(reg, versao)->at(pos - 1);
    QCOMPARE(c.presenca == Leiaute::Presenca::Obrigatorio, obrigatorio);
}

void TstLeiaute::catalogoCoerente()
{
    // In every version: a register's parent exists too, one level up; the
    // registers of a block follow its opener and precede its closer; no
    // field name twice in a register.
    for (int v = Leiaute::kPrimeiraVersao; v <= Leiaute::kUltimaVersao; ++v) {
        const QList<const Leiaute::Registro *> regs = Leiaute::Registros(v);
        QVERIFY(regs.size() > 100);
        QCOMPARE(regs.first()->codigo, QByteArray("0000"));
        QCOMPARE(regs.last()->codigo, QByteArray("9999"));
        QByteArray bloco;
        for (const Leiaute::Registro *r : regs) {
            const QByteArray nome = r->codigo + " " + QByteArray::number(v);
            if (!r->pai.isEmpty()) {
                const Leiaute::Registro *pai = Leiaute::Busca(r->pai);
                QVERIFY2(pai && pai->Existe(v), nome.constData());
                QCOMPARE(r->nivel, pai->nivel + 1);
                QCOMPARE(r->codigo.at(0), pai->codigo.at(0));
            }
            if (r->codigo.endsWith("001"))
                bloco = r->codigo.left(1);
            else if (r->codigo != "0000" && r->codigo != "9999")
                QVERIFY2(r->codigo.left(1) == bloco, nome.constData());
            const QList<Leiaute::Campo> *campos = Leiaute::Campos(r->codigo, v);
            QSet<QByteArray> nomes;
            for (const Leiaute::Campo &c : *campos) {
                QVERIFY2(!nomes.contains(c.nome), (nome + " " + c.nome).constData());
                nomes.insert(c.nome);
            }
        }
        QCOMPARE(Leiaute::Blocos(v), QByteArray(v >= 13 ? "0BCDEGHK19" : v >= 10 ? "0CDEGHK19" : v >= 4 ? "0CDEGH19" : "0CDEH19"));
    }
}

void TstLeiaute::camposEmOrdem()
{
    // Names, types and positions the writer and the validator rely on.
    QCOMPARE(Leiaute::Posicao("C100", "COD_SIT", 18), 6);
    QCOMPARE(Leiaute::Posicao("C100", "VL_COFINS_ST", 18), 29);
    QCOMPARE(Leiaute::Posicao("C170", "VL_ABAT_NT", 13), 38);
    QCOMPARE(Leiaute::Posicao("C170", "VL_ABAT_NT", 12), 0);
    QCOMPARE(Leiaute::Posicao("E110", "DEB_ESP", 18), 15);
    const QList<Leiaute::Campo> &c100 = *Leiaute::Campos("C100", 18);
    QCOMPARE(c100.at(9).tipo, Leiaute::Tipo::Data);        // DT_DOC
    QCOMPARE(c100.at(11).tipo, Leiaute::Tipo::Numero);     // VL_DOC
    QCOMPARE(c100.at(11).decimais, 2);
    QCOMPARE(c100.at(8).tipo, Leiaute::Tipo::Digitos);     // CHV_NFE
    QCOMPARE(c100.at(8).tamanho, 44);
    QCOMPARE(c100.at(7).tipo, Leiaute::Tipo::Inteiro);     // NUM_DOC
    QCOMPARE(c100.at(1).presenca, Leiaute::Presenca::Obrigatorio);
    QCOMPARE(Leiaute::Campos("0200", 18)->at(4).presenca, Leiaute::Presenca::Vazio); // COD_ANT_ITEM
    QVERIFY(Leiaute::Ordem("C100") < Leiaute::Ordem("C170"));
    QVERIFY(Leiaute::Ordem("C170") < Leiaute::Ordem("C190"));
    QVERIFY(Leiaute::Ordem("C990") < Leiaute::Ordem("D001"));
    QCOMPARE(Leiaute::Pai("C170"), QByteArray("C100"));
    QCOMPARE(Leiaute::Pai("C001"), QByteArray());
}

void TstLeiaute::versoesDosPeriodos_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<QString>("codigo");
    QTest::newRow("2009") << QDate(2009, 3, 1) << QDate(2009, 3, 31) << "002";
    QTest::newRow("first half of 2012") << QDate(2012, 6, 1) << QDate(2012, 6, 30) << "005";
    QTest::newRow("second half of 2012") << QDate(2012, 7, 1) << QDate(2012, 7, 31) << "006";
    QTest::newRow("2024") << QDate(2024, 1, 1) << QDate(2024, 1, 31) << "018";
    QTest::newRow("2026") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "020";
    QTest::newRow("2027") << QDate(2027, 1, 1) << QDate(2027, 1, 31) << "021";
    QTest::newRow("2028") << QDate(2028, 1, 1) << QDate(2028, 1, 31) << "";
    QTest::newRow("across two versions") << QDate(2012, 6, 15) << QDate(2012, 7, 15) << "";
}

void TstLeiaute::versoesDosPeriodos()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(QString, codigo);
    QCOMPARE(Leiaute::CodigoVersao(inicio, fim), codigo);
}

void TstLeiaute::campoPorVersao_data()
{
    // A field as the guide of each version defines it, on both sides of the
    // version it changed in: type (C/N), size (negative: exact), required.
    // A register absent from a version: type '-'.
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<QByteArray>("campo");
    QTest::addColumn<int>("versao");
    QTest::addColumn<char>("tipo");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<bool>("obrigatorio");
    const struct
    {
        const char *reg, *campo;
        int versao;
        char tipo;
        int tamanho;
        bool obrigatorio;
    } casos[] = {
        // 1310 CAP_TANQUE from 2026 (guide 3.1.9).
        {"1310", "CAP_TANQUE", 19, '-', 0, false},
        {"1310", "CAP_TANQUE", 20, 'N', 6, true},
        // D700 SER: optional in 017, required from 018, text from 020 (guide 3.2.1).
        {"D700", "SER", 17, 'N', 3, false},
        {"D700", "SER", 18, 'N', 3, true},
        {"D700", "SER", 19, 'N', 3, true},
        {"D700", "SER", 20, 'C', 3, true},
        {"D700", "CHV_DOCe", 17, 'N', -44, false},
        {"D700", "CHV_DOCe", 18, 'N', -44, true},
        {"D700", "FIN_DOCe", 18, 'N', -1, false},
        {"D700", "FIN_DOCe", 19, 'N', -1, true},
        {"D700", "TIP_FAT", 18, 'N', -1, false},
        {"D700", "TIP_FAT", 19, 'N', -1, true},
        // D750 PIS and COFINS required up to 018.
        {"D750", "VL_PIS", 18, 'N', 0, true},
        {"D750", "VL_PIS", 19, 'N', 0, false},
        {"D750", "VL_COFINS", 18, 'N', 0, true},
        {"D750", "VL_COFINS", 19, 'N', 0, false},
        // C176 fields 12 to 15 required from 016 (guide 3.0.7).
        {"C176", "ALIQ_ICMS_ULT_E", 15, 'N', 0, false},
        {"C176", "ALIQ_ICMS_ULT_E", 16, 'N', 0, true},
        // C495 ends with 2013.
        {"C495", "ALIQ_ICMS", 7, 'N', 0, false},
        {"C495", "ALIQ_ICMS", 8, '-', 0, false},
    };
    for (const auto &c : casos)
        QTest::addRow("%s %s %03d", c.reg, c.campo, c.versao)
            << QByteArray(c.reg) << QByteArray(c.campo) << c.versao << c.tipo << c.tamanho << c.obrigatorio;
}

void TstLeiaute::campoPorVersao()
{
    QFETCH(QByteArray, reg);
    QFETCH(QByteArray, campo);
    QFETCH(int, versao);
    QFETCH(char, tipo);
    QFETCH(int, tamanho);
    QFETCH(bool, obrigatorio);
    const int pos = Leiaute::Posicao(reg, campo, versao);
    if (tipo == '-') {
        QCOMPARE(pos, 0);
        return;
    }
    QVERIFY(pos > 1);
    const Leiaute::Campo &c = Leiaute::Campos(reg, versao)->at(pos - 1);
    QCOMPARE(c.tipoGuia, tipo);
    if (tamanho != 0) {
        QCOMPARE(c.tamanho, qAbs(tamanho));
        QCOMPARE(c.exato, tamanho < 0);
    }
    QCOMPARE(c.presenca == Leiaute::Presenca::Obrigatorio, obrigatorio);
}

void TstLeiaute::textoMalFormado_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("motivo");
    const QByteArray base = "REG C001 1 - 1 002-\n  IND_MOV C 1* - O\n";
    QTest::newRow("parent not declared") << base + "REG C170 3 C100 1:N 002-\n" << "pai C100";
    QTest::newRow("level not parent's plus one") << base + "REG C100 3 C001 V 002-\n" << "nível";
    QTest::newRow("unknown occurrence") << base + "REG C100 2 C001 2:N 002-\n" << "ocorrência";
    QTest::newRow("versions backwards") << base + "REG C100 2 C001 V 013-002\n" << "versões";
    QTest::newRow("field type") << base + "REG C100 2 C001 V 002-\n  IND_OPER X 1 - O\n" << "tipo";
    QTest::newRow("field required mark") << base + "REG C100 2 C001 V 002-\n  IND_OPER C 1 - S\n" << "obrigatoriedade";
    QTest::newRow("field before a register") << QByteArray("  IND_MOV C 1* - O\n") << "campo antes";
    QTest::newRow("register twice") << base + base << "repetido";
}

void TstLeiaute::textoMalFormado()
{
    QFETCH(QByteArray, texto);
    QFETCH(QString, motivo);
    QList<Leiaute::Registro> regs;
    QString erro;
    QVERIFY(!Leiaute::Carrega(texto, regs, &erro));
    QVERIFY2(erro.contains(motivo), qPrintable(erro));
    QVERIFY(erro.startsWith(QStringLiteral("linha ")));
}

QTEST_GUILESS_MAIN(TstLeiaute)
#include "tst_leiaute.moc"
