// Documents: C100 and its children, the access key and the sums between
// C100, C190 and C170.
#include "validation/Validador_p.h"

#include "common/CnpjCpf.h"

namespace Validacao {

namespace {

bool Em(Bytes v, std::initializer_list<const char *> lista)
{
    for (const char *x : lista)
        if (v == Bytes(x))
            return true;
    return false;
}

// CST + CFOP + rate, the rate in hundredths so that 18 and 18,00 meet.
QByteArray Chave(Bytes cst, Bytes cfop, Bytes aliq)
{
    return cst.toByteArray() + '|' + cfop.toByteArray() + '|' + QByteArray::number(Centavos(aliq));
}

bool CstSemBase(Bytes cst) // x02, x15, x53, x61: single-phase ICMS
{
    const Bytes fim = cst.size() >= 2 ? cst.last(2) : cst;
    return Em(fim, {"02", "15", "53", "61"});
}

QString Campos(Bytes chave)
{
    return Texto(chave).replace(u'|', QStringLiteral(" / "));
}

} // namespace

void Validador::Documentos(const Linha &l)
{
    const QByteArray &reg = l.reg;
    if (doc.linhaC140 && reg != "C141")
        FechaC140();

    if (reg == "C100") {
        doc = Documento();
        doc.aberto = true;
        doc.camposValidos = true;
        doc.linha = l.num;
        doc.indOper = l.f(2).toByteArray();
        doc.indEmit = l.f(3).toByteArray();
        doc.codPart = l.f(4).toByteArray();
        doc.codMod = l.f(5).toByteArray();
        doc.codSit = l.f(6).toByteArray();
        doc.ser = l.f(7).toByteArray();
        doc.numDoc = l.f(8).toByteArray();
        doc.chave = l.f(9).toByteArray();
        doc.dtDoc = Data(l.f(10));
        doc.dtEs = Data(l.f(11));
        doc.vlDoc = Centavos(l.f(12));
        doc.vlDesc = Centavos(l.f(14));
        doc.vlAbat = Centavos(l.f(15));
        doc.vlMerc = Centavos(l.f(16));
        doc.vlBc = Centavos(l.f(21));
        doc.vlIcms = Centavos(l.f(22));
        doc.vlBcSt = Centavos(l.f(23));
        doc.vlIcmsSt = Centavos(l.f(24));
        doc.vlIpi = Centavos(l.f(25));

        const Bytes sit = l.f(6);
        const bool cancelado = Em(sit, {"02", "03", "04", "05"});
        if (!Em(sit, {"00", "01", "02", "03", "04", "05", "06", "07", "08"}))
            Erro("DOC-02", l, 6, QStringLiteral("Situação do documento deve ser de 00 a 08"));
        else if (Em(sit, {"04", "05"}) && dtIni.isValid() && dtIni > QDate(2022, 12, 31))
            Erro("DOC-02", l, 6, QStringLiteral("Situações 04 e 05 só valem até 31/12/2022"));
        if (!Em(l.f(5), {"01", "1B", "04", "55", "65"}))
            Erro("DOC-06", l, 5, QStringLiteral("Modelo de documento deve ser 01, 1B, 04, 55 ou 65"));
        if (SoDigitos(l.f(8)) && l.f(8).toByteArray().toLongLong() <= 0)
            Erro("AMT-03", l, 8, QStringLiteral("Número do documento deve ser maior que zero"));
        const bool eletronico = Em(l.f(5), {"55", "65"});
        // Three positions for the series of NF-e and NFC-e from 2015 on, as
        // the guide has it; the official validator signs files with one or
        // two ("1", "7"), so a short series is pointed out, not refused.
        if (eletronico && versao >= 9 && l.f(7).size() != 3) {
            const QString esperado = l.f(7).isEmpty() ? QStringLiteral("000") : Texto(l.f(7)).rightJustified(3, u'0');
            const QString msg = QStringLiteral("Série de NF-e/NFC-e tem 3 posições (\"000\" sem série; Guia Prático, "
                                               "C100 campo 07)");
            if (l.f(7).size() == 1 || l.f(7).size() == 2)
                Adv("DOC-06", l, 7, msg, esperado);
            else
                Erro("DOC-06", l, 7, msg, esperado);
        }

        // The access key. Third parties' keys are required from April 2012;
        // files of the months before were signed without them.
        const Bytes chave = l.f(9);
        if (eletronico && sit != "05" && chave.isEmpty()) {
            if (l.f(3) == "1" && dtIni.isValid() && dtIni < QDate(2012, 4, 1))
                Adv("DOC-07", l, 9, QStringLiteral("Chave de acesso das NF-e de terceiros: obrigatória a partir de "
                                                   "abril de 2012; informe-a se a tiver"));
            else
                Erro("DOC-07", l, 9, QStringLiteral("Chave de acesso obrigatória para os modelos 55 e 65"));
        }
        if (chave.size() == 44 && (SoDigitos(chave) || (versao >= 20 && CnpjCpf::FormaChave(chave)))) {
            const int dv = DigitoChave(chave.first(43));
            if (dv != chave[43] - '0')
                Erro("DOC-08", l, 9, QStringLiteral("Dígito verificador da chave de acesso inválido"),
                     Texto(chave.first(43)) + QString::number(dv));
            if (chave.sliced(20, 2) != l.f(5))
                Erro("DOC-09", l, 9, QStringLiteral("O modelo na chave de acesso (posições 21-22) difere do COD_MOD"),
                     Texto(l.f(5)));
            if (chave.sliced(22, 3).toByteArray().toLongLong() != l.f(7).toByteArray().toLongLong()
                || (l.f(7).size() && !SoDigitos(l.f(7))))
                Erro("DOC-09", l, 9, QStringLiteral("A série na chave de acesso (posições 23-25) difere do campo SER"),
                     Texto(l.f(7)));
            if (chave.sliced(25, 9).toByteArray().toLongLong() != l.f(8).toByteArray().toLongLong())
                Erro("DOC-09", l, 9, QStringLiteral("O número na chave de acesso (posições 26-34) difere do NUM_DOC"),
                     Texto(l.f(8)));
            const int cUf = chave.first(2).toByteArray().toInt();
            // An NF-e avulsa (series 890 to 899) is issued by the tax
            // authority, whose CNPJ is the one in the key.
            const int serie = SoDigitos(l.f(7)) ? l.f(7).toByteArray().toInt() : -1;
            const bool avulsa = serie >= 890 && serie <= 899;
            if (!avulsa && l.f(3) == "0") {
                if (cnpj.size() == 14 && chave.sliced(6, 8) != Bytes(cnpj).first(8))
                    Erro("DOC-10", l, 9, QStringLiteral("A raiz do CNPJ na chave de acesso (posições 7-14) difere da "
                                                        "do CNPJ do registro 0000"),
                         QString::fromLatin1(cnpj.left(8)));
                if (CodigoUf(uf) != 0 && cUf != CodigoUf(uf))
                    Erro("DOC-11", l, 9, QStringLiteral("O código da UF na chave de acesso difere da UF do registro 0000"),
                         QString::number(CodigoUf(uf)));
            } else if (auto p = participantes.constFind(doc.codPart); !avulsa && p != participantes.constEnd()) {
                const QByteArray emitente = p->cnpj.isEmpty() ? p->cpf.rightJustified(14, '0') : p->cnpj;
                if (chave.sliced(6, 14) != Bytes(emitente))
                    Erro("DOC-10", l, 9, QStringLiteral("O CNPJ/CPF na chave de acesso (posições 7-20) difere do "
                                                        "participante do registro 0150"),
                         QString::fromLatin1(emitente));
                if (p->codMun.size() == 7 && cUf != p->codMun.left(2).toInt())
                    Adv("DOC-11", l, 9, QStringLiteral("O código da UF na chave de acesso difere da UF do município do "
                                                       "participante"),
                        QString::fromLatin1(p->codMun.left(2)));
            }
            if (doc.dtDoc.isValid() && chave.sliced(2, 4) != Bytes(doc.dtDoc.toString(QStringLiteral("yyMM")).toLatin1()))
                Adv("DOC-12", l, 9, QStringLiteral("Ano e mês na chave de acesso (posições 3-6) diferem da data do "
                                                   "documento"),
                    doc.dtDoc.toString(QStringLiteral("yyMM")));
        }

        // Duplicates.
        const QByteArray parte = doc.indEmit == "1" ? doc.codPart : QByteArray();
        const QByteArray forte = doc.indOper + '|' + doc.indEmit + '|' + parte + '|' + doc.codMod + '|' + doc.codSit
                                 + '|' + doc.ser + '|' + doc.numDoc + '|' + doc.chave;
        if (chavesDoc.contains(forte))
            Erro("DOC-13", l, 8, QStringLiteral("Documento informado mais de uma vez"));
        else
            chavesDoc.insert(forte);
        if (!eletronico) {
            const QByteArray fraca = doc.indEmit + '|' + doc.codSit + '|' + doc.codPart + '|' + doc.ser + '|' + doc.numDoc;
            if (chavesDocFracas.contains(fraca))
                Adv("DOC-13", l, 8, QStringLiteral("Outro documento com a mesma série, número, situação e participante"));
            else
                chavesDocFracas.insert(fraca);
        }

        if (cancelado) {
            // Cancelled, denied or voided: only the identification.
            if (!l.f(4).isEmpty())
                Erro("DOC-02", l, 4, QStringLiteral("Documento cancelado, denegado ou inutilizado não informa participante"));
            if (sit == "05" && !chave.isEmpty())
                Erro("DOC-02", l, 9, QStringLiteral("Numeração inutilizada não informa chave de acesso"));
            // Each field filled is pointed out, so that one pass shows all there is to empty.
            for (int i = 10; i <= 29; ++i)
                if (!l.f(i).isEmpty())
                    Erro("DOC-02", l, i, QStringLiteral("Documento cancelado, denegado ou inutilizado: os campos a partir "
                                                        "de DT_DOC ficam vazios"));
            return;
        }
        if (l.f(3) == "1" && l.f(2) != "0")
            Erro("DOC-03", l, 2, QStringLiteral("Documento de terceiros só pode ser de entrada"), QStringLiteral("0"));
        if (l.f(5) == "65") {
            if (l.f(3) != "0" || l.f(2) != "1")
                Erro("DOC-04", l, l.f(3) != "0" ? 3 : 2, QStringLiteral("NFC-e só como saída de emissão própria"));
            if (!l.f(4).isEmpty())
                Erro("DOC-04", l, 4, QStringLiteral("NFC-e não informa participante"));
            for (int i = 23; i <= 29; ++i)
                if (!l.f(i).isEmpty()) {
                    Erro("DOC-04", l, i, QStringLiteral("NFC-e: os campos de VL_BC_ICMS_ST a VL_COFINS_ST ficam vazios"));
                    break;
                }
        } else if (sit == "08" && l.f(4).isEmpty()) {
            Adv("DOC-05", l, 4, QStringLiteral("Documento de regime especial (situação 08) sem participante: o Guia "
                                               "Prático pede o COD_PART"));
        } else {
            UsaParticipante(l, 4, true);
        }
        // Regime especial and complements (06 to 08) may leave the indicators empty.
        const bool indicadoresFacultativos = Em(sit, {"06", "07", "08"});
        if (!(l.f(13).isEmpty() && indicadoresFacultativos) && !Em(l.f(13), {"0", "1", "2", "9"}))
            Erro("DOC-06", l, 13, QStringLiteral("Indicador de pagamento deve ser 0, 1, 2 ou 9"));
        if (!(l.f(17).isEmpty() && indicadoresFacultativos) && !Em(l.f(17), {"0", "1", "2", "3", "4", "9"}))
            Erro("DOC-06", l, 17, QStringLiteral("Indicador de frete deve ser 0 a 4 ou 9"));

        // Dates.
        const QDate minimo(2000, 1, 1);
        if (l.f(10).isEmpty() && sit == "08")
            Adv("DOC-14", l, 10, QStringLiteral("Documento de regime especial (situação 08) sem data: o Guia Prático "
                                                "pede o DT_DOC"));
        else if (l.f(10).isEmpty())
            Erro("DOC-14", l, 10, QStringLiteral("Data do documento é obrigatória"));
        else if (doc.dtDoc.isValid() && (doc.dtDoc < minimo || (dtFin.isValid() && doc.dtDoc > dtFin)))
            Erro("DOC-14", l, 10, QStringLiteral("Data do documento deve ser de 2000 em diante e até o fim do período"));
        if (l.f(11).isEmpty()) {
            if (l.f(2) == "0")
                Erro("DOC-14", l, 11, QStringLiteral("Data de entrada é obrigatória nos documentos de entrada"));
        } else if (doc.dtEs.isValid()) {
            if (doc.dtEs < minimo || (dtFin.isValid() && doc.dtEs > dtFin))
                Erro("DOC-14", l, 11, QStringLiteral("Data de entrada/saída deve ser de 2000 em diante e até o fim do "
                                                     "período"));
            else if (doc.dtDoc.isValid() && doc.dtEs < doc.dtDoc) {
                if (sit == "08")
                    Adv("DOC-14", l, 11, QStringLiteral("Data de entrada/saída anterior à data do documento"));
                else
                    Erro("DOC-14", l, 11, QStringLiteral("Data de entrada/saída anterior à data do documento"));
            }
        }
        const QDate data = doc.dtEs.isValid() ? doc.dtEs : doc.dtDoc;
        if (data.isValid() && dtIni.isValid() && dtFin.isValid()) {
            const bool noPeriodo = data >= dtIni && data <= dtFin;
            if (sit == "00" && !noPeriodo)
                Erro("DOC-15", l, doc.dtEs.isValid() ? 11 : 10,
                     QStringLiteral("Documento regular (situação 00) com data fora do período do arquivo"));
            else if ((sit == "01" || sit == "07") && noPeriodo)
                Erro("DOC-15", l, 6, QStringLiteral("Documento extemporâneo (situação 01/07) com data dentro do período"));
        }
        return;
    }

    if (!doc.aberto)
        return;
    const bool regular = !Em(Bytes(doc.codSit), {"02", "03", "04", "05"});
    if (reg == "C101") {
        linhaC101 = l.num;
    } else if (reg == "C140") {
        doc.linhaC140 = l.num;
        doc.qtdParc = l.f(6).toByteArray().toInt();
        doc.qtdC141 = 0;
        doc.numParc.clear();
    } else if (reg == "C141") {
        ++doc.qtdC141;
        const QByteArray num = l.f(2).toByteArray();
        if (doc.numParc.contains(num))
            Erro("DOC-17", l, 2, QStringLiteral("Número de parcela repetido"));
        doc.numParc.insert(num);
        const QDate vcto = Data(l.f(3));
        if (vcto.isValid() && doc.dtDoc.isValid() && vcto < doc.dtDoc)
            Erro("DOC-17", l, 3, QStringLiteral("Vencimento anterior à data do documento"));
    } else if (reg == "C170") {
        ++doc.qtdC170;
        const QByteArray num = l.f(2).toByteArray();
        if (SoDigitos(l.f(2)) && num.toInt() <= 0)
            Erro("DOC-18", l, 2, QStringLiteral("Número do item deve ser maior que zero"));
        else if (doc.numItens.contains(num))
            Erro("DOC-18", l, 2, QStringLiteral("Número do item repetido no documento"));
        doc.numItens.insert(num);
        UsaItem(l, 3, 6);
        if (Numero(l.f(5)) <= 0 && !Em(Bytes(doc.codSit), {"06", "07"}))
            Erro("AMT-03", l, 5, QStringLiteral("Quantidade deve ser maior que zero"));
        const Bytes cfop = l.f(11);
        if (!cfop.isEmpty()) {
            const char c = cfop[0];
            if (doc.indOper == "0" ? !(c >= '1' && c <= '3') : !(c >= '5' && c <= '7'))
                Erro("DOC-19", l, 11, doc.indOper == "0" ? QStringLiteral("CFOP de saída num documento de entrada")
                                                         : QStringLiteral("CFOP de entrada num documento de saída"));
        }
        const Bytes cstIpi = l.f(20);
        if (SoDigitos(cstIpi)) {
            const int n = cstIpi.toByteArray().toInt();
            if (doc.indOper == "0" ? n >= 50 : n < 50)
                Erro("DOC-19", l, 20, doc.indOper == "0" ? QStringLiteral("CST do IPI de entrada deve ser menor que 50")
                                                         : QStringLiteral("CST do IPI de saída deve ser 50 ou mais"));
        }
        const Bytes cst = l.f(10);
        // The rate is checked on exits only: an entry may carry no credit.
        if (doc.indOper == "1" && cst.size() == 3 && Em(cst.last(2), {"00", "10", "20", "70"}) && Centavos(l.f(14)) <= 0)
            Erro("DOC-19", l, 14, QStringLiteral("Alíquota do ICMS deve ser maior que zero para este CST"));
        if (doc.indOper == "0" && CstSemBase(cst) && (Centavos(l.f(13)) != 0 || Centavos(l.f(16)) != 0))
            Erro("DOC-19", l, Centavos(l.f(13)) != 0 ? 13 : 16,
                 QStringLiteral("CST de ICMS monofásico: bases de cálculo do ICMS e do ICMS ST devem ser zero"),
                 QStringLiteral("0,00"));
        for (int i : {14, 17, 23, 27, 33})
            if (Numero(l.f(i)) >= 1000)
                Erro("AMT-04", l, i, QStringLiteral("Alíquota deve ser menor que 1000"));
        Somas &s = doc.c170[Chave(cst, cfop, l.f(14))];
        if (s.linha == 0)
            s.linha = l.num;
        s.bc += Centavos(l.f(13));
        s.icms += Centavos(l.f(15));
        s.bcSt += Centavos(l.f(16));
        s.icmsSt += Centavos(l.f(18));
        doc.somaItem += Centavos(l.f(7));
        doc.somaDescItem += Centavos(l.f(8));
        doc.somaAbatItem += Centavos(l.f(38));
    } else if (reg == "C173") {
        if (Centavos(l.f(8)) <= 0)
            Erro("AMT-03", l, 8, QStringLiteral("Preço máximo deve ser maior que zero"));
        for (int i : {4, 5}) {
            const QDate d = Data(l.f(i));
            if (d.isValid() && d < QDate(2000, 1, 1))
                Erro("DOC-20", l, i, QStringLiteral("Data anterior a 2000"));
        }
    } else if (reg == "C180" || reg == "C185") {
        if (!temC180C185)
            linhaC180C185 = l.num;
        temC180C185 = true;
        const bool c180 = reg == "C180";
        const int quant = c180 ? 3 : 7;
        if (Numero(l.f(quant)) <= 0)
            Erro("AMT-03", l, quant, QStringLiteral("Quantidade convertida deve ser maior que zero"));
        if (c180) {
            UsaUnidade(l, 4);
        } else {
            UsaItem(l, 3, 0);
            UsaUnidade(l, 8);
            if (!l.f(5).isEmpty() && !(l.f(5)[0] >= '5' && l.f(5)[0] <= '7'))
                Erro("DOC-21", l, 5, QStringLiteral("CFOP do registro C185 deve ser de saída (5, 6 ou 7)"));
            if (!l.f(6).isEmpty() && !motivosC185.contains(l.f(6).toByteArray())) {
                motivosC185.insert(l.f(6).toByteArray());
                if (!linhaMotivoC185)
                    linhaMotivoC185 = l.num;
            }
        }
    } else if (reg == "C190") {
        ++doc.qtdC190;
        const Bytes cst = l.f(2);
        const Bytes cfop = l.f(3);
        const QByteArray k = Chave(cst, cfop, l.f(4));
        if (doc.c190.contains(k)) {
            Erro("SUM-03", l, 2, QStringLiteral("Combinação de CST, CFOP e alíquota repetida no documento"));
            return;
        }
        Somas &s = doc.c190[k];
        s.linha = l.num;
        s.opr = Centavos(l.f(5));
        s.bc = Centavos(l.f(6));
        s.icms = Centavos(l.f(7));
        s.bcSt = Centavos(l.f(8));
        s.icmsSt = Centavos(l.f(9));
        s.ipi = Centavos(l.f(11));
        const char c = cfop.isEmpty() ? '0' : cfop[0];
        // A complementary document with the other direction's CFOP is signed
        // by the official validator: pointed out only.
        const bool complementar = doc.Complementar();
        if (doc.codMod == "65" ? c != '5' : doc.indOper == "0" ? !(c >= '1' && c <= '3') : !(c >= '5' && c <= '7'))
            Aponta(complementar && doc.codMod != "65" ? TOcorrencia::Gravidade::Advertencia : TOcorrencia::Gravidade::Erro,
                   doc.codMod == "65" ? "DOC-04" : "SUM-08", l, 3,
                 doc.codMod == "65"  ? QStringLiteral("NFC-e só admite CFOP iniciado por 5")
                 : doc.indOper == "0" ? QStringLiteral("CFOP de saída num documento de entrada")
                                      : QStringLiteral("CFOP de entrada num documento de saída"));
        if (cst.size() == 3 && Em(cst.last(2), {"20", "70"}) && Em(Bytes(doc.codSit), {"00", "01"})
            && Centavos(l.f(10)) <= 0)
            Erro("SUM-09", l, 10, QStringLiteral("CST com redução de base: informe o valor da redução (VL_RED_BC)"));
        if (CstSemBase(cst) && (s.bc != 0 || s.bcSt != 0))
            Erro("SUM-09", l, s.bc != 0 ? 6 : 8,
                 QStringLiteral("CST de ICMS monofásico: bases de cálculo do ICMS e do ICMS ST devem ser zero"),
                 QStringLiteral("0,00"));
        if (!l.f(12).isEmpty() && !observacoes.contains(l.f(12).toByteArray()))
            Erro("SUM-10", l, 12, QStringLiteral("Código de observação não declarado no registro 0460"));
        if (Numero(l.f(4)) >= 1000)
            Erro("AMT-04", l, 4, QStringLiteral("Alíquota deve ser menor que 1000"));

        // ICMS ST of the exits, for the ST assessment's check.
        if (regular) {
            if (c >= '5' && c <= '7')
                stSaidas += s.icmsSt;
        }
    }
}

void Validador::FechaC140()
{
    if (doc.qtdParc != doc.qtdC141)
        Ocorre(TOcorrencia::Gravidade::Erro, "DOC-17", doc.linhaC140, "C140", QStringLiteral("QTD_PARC"),
               QString::number(doc.qtdParc), QString::number(doc.qtdC141),
               QStringLiteral("Quantidade de parcelas difere do número de registros C141"));
    doc.linhaC140 = 0;
}

void Validador::FechaDocumento()
{
    if (doc.linhaC140)
        FechaC140();
    doc.aberto = false;
    const auto erro = [this](const char *regra, const QString &campo, qint64 valor, qint64 esperado, const QString &msg) {
        Ocorre(TOcorrencia::Gravidade::Erro, regra, doc.linha, "C100", campo, Reais(valor), Reais(esperado), msg);
    };
    const bool cancelado = Em(Bytes(doc.codSit), {"02", "03", "04", "05"});
    if (cancelado) {
        if (doc.qtdC190 + doc.qtdC170 > 0)
            Ocorre(TOcorrencia::Gravidade::Erro, "DOC-01", doc.linha, "C100", QStringLiteral("COD_SIT"),
                   QString::fromLatin1(doc.codSit), {},
                   QStringLiteral("Documento cancelado, denegado ou inutilizado não tem registros filhos"));
        return;
    }
    if (doc.qtdC190 == 0)
        Ocorre(TOcorrencia::Gravidade::Erro, "DOC-01", doc.linha, "C100", {}, {}, {},
               QStringLiteral("Registro filho obrigatório não foi informado: o documento não tem registro C190"));
    const bool semItens = (doc.indEmit == "0" && doc.codMod == "55") || doc.codMod == "65";
    // A complementary document may carry tax only: the official validator
    // signs third parties' ones without items.
    const bool complementar = doc.Complementar();
    if (doc.qtdC170 == 0 && !semItens)
        Ocorre(complementar ? TOcorrencia::Gravidade::Advertencia : TOcorrencia::Gravidade::Erro, "DOC-01", doc.linha,
               "C100", {}, {}, {},
               complementar ? QStringLiteral("Documento complementar sem itens: informe os registros C170 se o "
                                             "documento tiver itens")
                            : QStringLiteral("Documento sem itens: informe os registros C170"));
    if (!doc.camposValidos)
        return;

    Somas t;
    for (const Somas &s : std::as_const(doc.c190)) {
        t.bc += s.bc;
        t.icms += s.icms;
        t.bcSt += s.bcSt;
        t.icmsSt += s.icmsSt;
        t.ipi += s.ipi;
        t.opr += s.opr;
    }
    if (doc.qtdC190 > 0) {
        const QString msg = QStringLiteral("Valor difere da soma do mesmo campo nos registros C190 do documento");
        if (doc.vlBc != t.bc)
            erro("SUM-01", QStringLiteral("VL_BC_ICMS"), doc.vlBc, t.bc, msg);
        if (doc.vlIcms != t.icms)
            erro("SUM-01", QStringLiteral("VL_ICMS"), doc.vlIcms, t.icms, msg);
        if (doc.vlBcSt != t.bcSt)
            erro("SUM-01", QStringLiteral("VL_BC_ICMS_ST"), doc.vlBcSt, t.bcSt, msg);
        if (doc.vlIcmsSt != t.icmsSt)
            erro("SUM-01", QStringLiteral("VL_ICMS_ST"), doc.vlIcmsSt, t.icmsSt, msg);
        if (doc.vlIpi != t.ipi)
            erro("SUM-01", QStringLiteral("VL_IPI"), doc.vlIpi, t.ipi, msg);
        // From layout 020 VL_OPR leaves out CBS/IBS/IS and is no longer compared.
        if (versao <= 19 && doc.vlDoc != t.opr)
            Ocorre(TOcorrencia::Gravidade::Advertencia, "SUM-02", doc.linha, "C100", QStringLiteral("VL_DOC"),
                   Reais(doc.vlDoc), Reais(t.opr),
                   QStringLiteral("Valor do documento difere da soma de VL_OPR dos registros C190"));
    }
    if (doc.qtdC170 == 0)
        return;
    for (auto it = doc.c190.cbegin(); it != doc.c190.cend(); ++it) {
        auto item = doc.c170.constFind(it.key());
        if (item == doc.c170.constEnd()) {
            Ocorre(TOcorrencia::Gravidade::Erro, "SUM-04", it->linha, "C190", QStringLiteral("CST_ICMS"),
                   Campos(it.key()), {},
                   QStringLiteral("Nenhum item (C170) do documento tem esta combinação de CST, CFOP e alíquota"));
            continue;
        }
        const QString msg = QStringLiteral("Valor difere da soma do mesmo campo nos itens (C170) de mesmo CST, CFOP e "
                                           "alíquota");
        const struct
        {
            const char *campo;
            qint64 c190, c170;
        } pares[] = {{"VL_BC_ICMS", it->bc, item->bc},
                     {"VL_ICMS", it->icms, item->icms},
                     {"VL_BC_ICMS_ST", it->bcSt, item->bcSt},
                     {"VL_ICMS_ST", it->icmsSt, item->icmsSt}};
        for (const auto &p : pares)
            if (p.c190 != p.c170)
                Ocorre(TOcorrencia::Gravidade::Erro, "SUM-05", it->linha, "C190", QLatin1String(p.campo), Reais(p.c190),
                       Reais(p.c170), msg);
    }
    for (auto it = doc.c170.cbegin(); it != doc.c170.cend(); ++it)
        if (!doc.c190.contains(it.key()))
            Ocorre(TOcorrencia::Gravidade::Advertencia, "SUM-04", it->linha, "C170", QStringLiteral("CST_ICMS"),
                   Campos(it.key()), {},
                   QStringLiteral("Combinação de CST, CFOP e alíquota do item sem registro C190 no documento"));
    // An NF-e's goods total is the one the key's document holds; its items
    // need not add up to it here.
    if (doc.codMod != "55" && doc.vlMerc < doc.somaItem)
        erro("SUM-06", QStringLiteral("VL_MERC"), doc.vlMerc, doc.somaItem,
             QStringLiteral("Valor das mercadorias menor que a soma dos itens (C170 VL_ITEM)"));
    if (doc.vlDesc != doc.somaDescItem)
        erro("SUM-07", QStringLiteral("VL_DESC"), doc.vlDesc, doc.somaDescItem,
             QStringLiteral("Desconto difere da soma dos descontos dos itens (C170)"));
    if (versao >= 13 && doc.vlAbat != doc.somaAbatItem)
        erro("SUM-07", QStringLiteral("VL_ABAT_NT"), doc.vlAbat, doc.somaAbatItem,
             QStringLiteral("Abatimento difere da soma dos abatimentos dos itens (C170)"));
}

} // namespace Validacao
