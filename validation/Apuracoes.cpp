// Block E (ICMS assessment), block H (inventory), block 1, and the checks
// that need the whole file.
#include "validation/Validador_p.h"

#include <algorithm>

namespace Validacao {

namespace {

// Block 1 indicators and the register each one announces.
struct Indicador
{
    int campo;
    const char *reg;
};
const Indicador kIndicadores[] = {{2, "1100"},  {3, "1200"},  {4, "1300"},  {5, "1390"},  {6, "1400"},
                                  {7, "1500"},  {8, "1601"},  {9, "1700"},  {10, "1800"}, {11, "1960"},
                                  {12, "1970"}, {13, "1980"}, {14, "1250"}};

} // namespace

void Validador::Apuracoes(const Linha &l)
{
    const QByteArray &reg = l.reg;
    if (reg == "E100") {
        e100Ini = Data(l.f(2));
        e100Fim = Data(l.f(3));
        if (!linhaE100)
            linhaE100 = l.num;
        if (e100Ini.isValid() && e100Fim.isValid())
            periodosE100.append({e100Ini, e100Fim});
    } else if (reg == "E110") {
        linhaE110 = l.num;
        qint64 v[16] = {};
        for (int i = 2; i <= 15; ++i)
            v[i] = Centavos(l.f(i));
        // Debits, credits and document adjustments dated in the E100
        // period; extemporaneous credits go to the first period.
        Apuracao doPeriodo;
        if (e100Ini.isValid() && e100Fim.isValid()) {
            for (auto it = apuracaoPorDia.lowerBound(int(e100Ini.toJulianDay()));
                 it != apuracaoPorDia.cend() && it.key() <= e100Fim.toJulianDay(); ++it) {
                doPeriodo.debitos += it->debitos;
                doPeriodo.creditos += it->creditos;
                doPeriodo.ajDebitos += it->ajDebitos;
                doPeriodo.ajCreditos += it->ajCreditos;
                doPeriodo.deducoes += it->deducoes;
            }
            if (!periodosE100.isEmpty() && periodosE100.first().first == e100Ini) {
                doPeriodo.creditos += creditosExtemporaneos;
                doPeriodo.ajCreditos += ajCreditosExtemporaneos;
                doPeriodo.deducoes += deducoesExtemporaneas;
            }
        }
        e110Documentos = doPeriodo;
        // This system's own file written without the assessment: block E is
        // zero for the accountant to complete, which is said once.
        const bool zerado = std::all_of(v + 2, v + 16, [](qint64 x) { return x == 0; });
        const bool naoApurado = opcoes.semApuracao && zerado;
        blocoENaoApurado = blocoENaoApurado || naoApurado;
        if (naoApurado && (doPeriodo.debitos != 0 || doPeriodo.creditos != 0 || doPeriodo.ajDebitos != 0
                           || doPeriodo.ajCreditos != 0 || doPeriodo.deducoes != 0))
            Adv("E-03", l, 2, QStringLiteral("O ICMS não foi apurado: o bloco E foi gerado com valores zerados. Gere "
                                             "com \"Apurar o ICMS (E110 e E116)\" (--apurar-icms) ou complete a "
                                             "apuração antes de enviar o arquivo"),
                Reais(doPeriodo.debitos));
        if (!naoApurado && v[2] != doPeriodo.debitos)
            Erro("E-03", l, 2, QStringLiteral("Total de débitos difere do ICMS das saídas dos documentos do período "
                                              "(registros analíticos C190, C490, C590, D190 e demais)"),
                 Reais(doPeriodo.debitos));
        if (!naoApurado && v[6] != doPeriodo.creditos)
            Erro("E-04", l, 6, QStringLiteral("Total de créditos difere do ICMS das entradas dos documentos do período "
                                              "(registros analíticos C190, C590, D190, D590 e D730)"),
                 Reais(doPeriodo.creditos));
        std::copy(v, v + 16, e110);
        std::fill(std::begin(e111), std::end(e111), 0);
        const qint64 x = (v[2] + v[3] + v[4] + v[5]) - (v[6] + v[7] + v[8] + v[9] + v[10]);
        const qint64 apurado = qMax<qint64>(x, 0);
        if (v[11] != apurado)
            Erro("E-06", l, 11, QStringLiteral("Saldo devedor apurado difere de débitos menos créditos"), Reais(apurado));
        if (v[12] > v[11])
            Erro("E-06", l, 12, QStringLiteral("Deduções maiores que o saldo devedor apurado"), Reais(v[11]));
        const qint64 recolher = qMax<qint64>(v[11] - v[12], 0);
        if (v[13] != recolher)
            Erro("E-06", l, 13, QStringLiteral("ICMS a recolher difere do saldo apurado menos as deduções"),
                 Reais(recolher));
        const qint64 transportar = qMax<qint64>(v[12] - x, 0);
        if (v[14] != transportar)
            Erro("E-06", l, 14, QStringLiteral("Saldo credor a transportar difere de créditos menos débitos"),
                 Reais(transportar));
        recolherMaisDebEsp = v[13] + v[15];
        somaE116 = 0;
    } else if (reg == "E111") {
        // Adjustments of the assessment, by the fourth character of the code
        // ("0" third: the own operations' assessment).
        const Bytes cod = l.f(2);
        if (cod.size() >= 4 && cod[2] == '0' && cod[3] >= '0' && cod[3] <= '9')
            e111[cod[3] - '0'] += Centavos(l.f(4));
    } else if (reg == "E116") {
        somaE116 += Centavos(l.f(3));
        if (!(l.f(2) == "000" || l.f(2) == "003" || l.f(2) == "004" || l.f(2) == "005" || l.f(2) == "006"
              || l.f(2) == "090"))
            Erro("E-09", l, 2, QStringLiteral("Código da obrigação deve ser 000, 003, 004, 005, 006 ou 090"));
        const Bytes mes = l.f(10);
        if (mes.size() == 6 && SoDigitos(mes)) {
            const int m = mes.first(2).toByteArray().toInt();
            const int a = mes.sliced(2).toByteArray().toInt();
            if (m < 1 || m > 12)
                Erro("AMT-06", l, 10, QStringLiteral("Mês de referência deve ser mmaaaa"));
            else if (dtIni.isValid() && a * 12 + m > dtIni.year() * 12 + dtIni.month())
                Erro("E-09", l, 10, QStringLiteral("Mês de referência posterior ao período do arquivo"));
            else if (a < 2000)
                Adv("E-09", l, 10, QStringLiteral("Mês de referência anterior a 01/2000"));
        }
        if (!l.f(6).isEmpty() && (l.f(7).isEmpty() || l.f(8).isEmpty()))
            Erro("E-09", l, 6, QStringLiteral("Número do processo só com o indicador e a descrição do processo"));
    } else if (reg == "H005") {
        linhaH005 = l.num;
        vlInv = Centavos(l.f(3));
        somaH010 = 0;
        qtdH010 = 0;
        const QDate dt = Data(l.f(2));
        const Bytes mot = l.f(4);
        // MOT_INV exists from the layout of July 2012 on.
        const bool temMotivo = l.QtdCampos() >= 4;
        if (temMotivo && !(mot.size() == 2 && mot[0] == '0' && mot[1] >= '1' && mot[1] <= '6'))
            Erro("H-04", l, 4, QStringLiteral("Motivo do inventário deve ser de 01 a 06"));
        if (dt.isValid() && dtFin.isValid() && dt > dtFin)
            Erro("H-03", l, 2, QStringLiteral("Data do inventário posterior ao fim do período"));
        else if (dt.isValid() && dtIni.isValid() && mot == "01"
                 && (dtIni.year() * 12 + dtIni.month()) - (dt.year() * 12 + dt.month()) > 2)
            Erro("H-03", l, 2, QStringLiteral("Inventário de fim de período informado depois do segundo mês seguinte"));
        if (dt.isValid() && dtIni.isValid() && mot == "01" && dt == QDate(dtIni.year() - 1, 12, 31))
            h005Fevereiro = true;
        if (dt.isValid() && dtIni.isValid() && mot == "06" && dt == dtIni.addDays(-1))
            h005Motivo06 = true;
    } else if (reg == "H010") {
        ++qtdH010;
        somaH010 += Centavos(l.f(6));
        auto it = itens.find(l.f(2).toByteArray());
        if (it == itens.end()) {
            Erro("H-05", l, 2, QStringLiteral("Item do inventário não declarado no registro 0200"));
        } else {
            it->usado = true;
            if (Unid(l.f(3)) != Unid(it->unid))
                Erro("H-05", l, 3, QStringLiteral("Unidade do inventário deve ser a unidade de inventário do item (0200)"),
                     Texto(it->unid));
        }
        if (!l.f(3).isEmpty())
            UsaUnidade(l, 3);
        const Bytes prop = l.f(7);
        if (prop == "0") {
            if (!l.f(8).isEmpty())
                Erro("H-06", l, 8, QStringLiteral("Item de propriedade do informante em seu poder: participante vazio"));
        } else if (prop == "1" || prop == "2") {
            UsaParticipante(l, 8, false);
            if (l.f(8).isEmpty())
                Erro("H-06", l, 8, QStringLiteral("Item em poder de terceiros ou de terceiros em poder do informante: "
                                                  "informe o participante"));
        } else {
            Erro("H-06", l, 7, QStringLiteral("Indicador de propriedade deve ser 0, 1 ou 2"));
        }
        if ((perfil == "A" || perfil == "B") && l.f(10).isEmpty())
            Erro("H-07", l, 10, QStringLiteral("Conta contábil é obrigatória para os perfis A e B"));
    } else if (reg == "1010") {
        linha1010 = l.num;
        for (int i = 2; i <= l.QtdCampos(); ++i) {
            if (l.f(i).isEmpty())
                continue; // a required field left empty is already pointed out
            if (l.f(i) != "S" && l.f(i) != "N")
                Erro("B1-02", l, i, QStringLiteral("Indicador deve ser S ou N"));
            else if (i >= 11 && i <= 13 && l.f(i) == "S" && uf != "PE")
                Erro("B1-02", l, i, QStringLiteral("Indicador só pode ser S para contribuintes de Pernambuco"),
                     QStringLiteral("N"));
        }
        indCart.clear();
        for (int i = 2; i <= l.QtdCampos(); ++i)
            indCart.append(l.f(i).isEmpty() ? ' ' : l.f(i)[0]);
    } else if (reg == "1600") {
        UsaParticipante(l, 2, true);
        if (dtIni.isValid() && dtIni >= QDate(2022, 1, 1))
            Erro("B1-06", l, 0, QStringLiteral("O registro 1600 só existe até 31/12/2021; use o 1601"));
    } else if (reg == "1601") {
        UsaParticipante(l, 2, true);
        UsaParticipante(l, 3, false);
        if (dtIni.isValid() && dtIni < QDate(2022, 1, 1))
            Erro("B1-06", l, 0, QStringLiteral("O registro 1601 só existe a partir de 01/01/2022; use o 1600"));
    }
}

void Validador::FechaH005()
{
    if (vlInv != somaH010)
        Ocorre(TOcorrencia::Gravidade::Erro, "H-04", linhaH005, "H005", QStringLiteral("VL_INV"), Reais(vlInv),
               Reais(somaH010), QStringLiteral("Valor do inventário difere da soma dos itens (H010)"));
    linhaH005 = 0;
}

void Validador::FechaE110()
{
    // The adjustment fields against the adjustments of the documents (C197,
    // C597, C857, C897, D197, D737) and of the assessment (E111).
    const struct
    {
        int campo;
        qint64 esperado;
        const char *origem;
    } ajustes[] = {
        {3, e110Documentos.ajDebitos, "dos ajustes a débito dos documentos (C197, D197 e demais)"},
        {4, e111[0], "dos ajustes a débito do E111 (código com \"00\" no terceiro e quarto caracteres)"},
        {5, e111[1], "dos estornos de crédito do E111 (código com \"01\")"},
        {7, e110Documentos.ajCreditos, "dos ajustes a crédito dos documentos (C197, D197 e demais)"},
        {8, e111[2], "dos ajustes a crédito do E111 (código com \"02\")"},
        {9, e111[3], "dos estornos de débito do E111 (código com \"03\")"},
        {12, e110Documentos.deducoes + e111[4], "das deduções dos documentos e do E111 (código com \"04\")"},
        {15, debEspTotal + debEspAjustes + e111[5],
         "dos débitos especiais: ICMS dos documentos extemporâneos (situação 01/07), ajustes de débito especial dos "
         "documentos e do E111 (código com \"05\")"},
    };
    for (const auto &a : ajustes)
        if (e110[a.campo] != a.esperado)
            Ocorre(TOcorrencia::Gravidade::Erro, "E-05", linhaE110, "E110", NomeCampo("E110", a.campo),
                   Reais(e110[a.campo]), Reais(a.esperado),
                   QStringLiteral("Valor difere da soma %1").arg(QString::fromUtf8(a.origem)));
    if (recolherMaisDebEsp >= 0 && somaE116 != recolherMaisDebEsp)
        Ocorre(TOcorrencia::Gravidade::Erro, "E-08", linhaE110, "E110", QStringLiteral("VL_ICMS_RECOLHER"),
               Reais(somaE116), Reais(recolherMaisDebEsp),
               QStringLiteral("ICMS a recolher mais débitos especiais difere da soma das obrigações a recolher (E116)"));
    linhaE110 = 0;
    recolherMaisDebEsp = -1;
}

void Validador::FimApuracoes()
{
    // E100 periods: the whole file's period, without gap or overlap.
    if (dtIni.isValid() && dtFin.isValid() && !periodosE100.isEmpty()) {
        auto p = periodosE100;
        std::sort(p.begin(), p.end());
        QDate proximo = dtIni;
        bool ok = true;
        for (const auto &[ini, fim] : std::as_const(p)) {
            if (ini != proximo || fim < ini)
                ok = false;
            proximo = fim.addDays(1);
        }
        if (!ok || proximo != dtFin.addDays(1))
            Ocorre(TOcorrencia::Gravidade::Erro, "E-02", linhaE100, "E100", QStringLiteral("DT_INI"), {},
                   dtIni.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(" a ")
                       + dtFin.toString(QStringLiteral("ddMMyyyy")),
                   QStringLiteral("Os períodos de apuração (E100) devem cobrir o período do arquivo, sem falha nem "
                                  "sobreposição"));
    }
    if (indAtiv == "0") {
        if (!qtdPorReg.contains("E500"))
            Ocorre(TOcorrencia::Gravidade::Erro, "E-10", 1, "0000", QStringLiteral("IND_ATIV"), QStringLiteral("0"), {},
                   QStringLiteral("Estabelecimento industrial (IND_ATIV 0) exige a apuração do IPI (E500)"));
        // 0002 exists from layout 014 (2020) on.
        if (!qtdPorReg.contains("0002") && Leiaute::Campos("0002", versao))
            Ocorre(TOcorrencia::Gravidade::Erro, "OPN-06", 1, "0000", QStringLiteral("IND_ATIV"),
                   QStringLiteral("0"), {},
                   QStringLiteral("Estabelecimento industrial (IND_ATIV 0) exige o registro 0002"));
    } else if (indAtiv == "1" && qtdPorReg.contains("E500")) {
        // Files of 2012 (layouts up to 006) were signed with it.
        Ocorre(versao <= 6 ? TOcorrencia::Gravidade::Advertencia : TOcorrencia::Gravidade::Erro, "OPN-06", 1, "0000",
               QStringLiteral("IND_ATIV"), QStringLiteral("1"), QStringLiteral("0"),
               QStringLiteral("A apuração do IPI (E500) só existe para IND_ATIV 0"));
    }
    if (!qtdPorReg.contains("E200")) {
        if (qtdPorReg.contains("0015"))
            Ocorre(TOcorrencia::Gravidade::Erro, "E-11", linha0015, "0015", {}, {}, {},
                   QStringLiteral("Inscrição de substituto (0015) exige a apuração do ICMS ST (E200) dessa UF"));
        else if (stSaidas > 0)
            Ocorre(TOcorrencia::Gravidade::Advertencia, "E-11", linhaE001, "E001", {}, Reais(stSaidas), {},
                   QStringLiteral("Há ICMS ST nas saídas (C190), mas não há apuração do ICMS ST (E200)"));
    }
    if (linhaC101 && !qtdPorReg.contains("E300"))
        Ocorre(TOcorrencia::Gravidade::Erro, "DOC-16", linhaC101, "C101", {}, {}, {},
               QStringLiteral("Partilha do ICMS (C101) exige a apuração do DIFAL (E300) das UFs envolvidas"));
    if (!motivosC185.isEmpty() && !qtdPorReg.contains("1255"))
        Ocorre(TOcorrencia::Gravidade::Erro, "DOC-21", linhaMotivoC185, "C185", QStringLiteral("COD_MOT_REST_COMPL"),
               {}, {}, QStringLiteral("Cada motivo de restituição/complemento (C185) exige um registro 1255"));
    if (temC180C185 && !h005Motivo06)
        Ocorre(TOcorrencia::Gravidade::Erro, "DOC-22", linhaC180C185, "C180", {}, {},
               dtIni.isValid() ? dtIni.addDays(-1).toString(QStringLiteral("ddMMyyyy")) : QString(),
               QStringLiteral("Registros C180/C185 exigem o inventário com motivo 06 (H005) na véspera do período"));
    if (dtIni.isValid() && dtIni.month() == 2 && !h005Fevereiro && Leiaute::Campos("H005", versao)
        && Leiaute::Campos("H005", versao)->size() >= 4)
        Ocorre(TOcorrencia::Gravidade::Advertencia, "H-02", linhaH001, linhaH001 ? "H001" : "H005", QStringLiteral("DT_INV"), {},
               QStringLiteral("3112%1").arg(dtIni.year() - 1),
               QStringLiteral("Arquivo de fevereiro sem o inventário de 31/12 do ano anterior (motivo 01)"));

    // Block 1 indicators against the registers present.
    if (linha1010) {
        for (const Indicador &ind : kIndicadores) {
            if (ind.campo - 2 >= indCart.size())
                continue;
            const char v = indCart.at(ind.campo - 2);
            QByteArray reg = ind.reg;
            if (reg == "1601" && versao <= 15)
                reg = "1600";
            const bool presente = qtdPorReg.contains(reg);
            if ((v == 'S') != presente && (v == 'S' || v == 'N'))
                Ocorre(TOcorrencia::Gravidade::Erro, "B1-03", linha1010, "1010", NomeCampo("1010", ind.campo),
                       QString(QLatin1Char(v)), presente ? QStringLiteral("S") : QStringLiteral("N"),
                       presente ? QStringLiteral("O registro %1 existe: o indicador deve ser S").arg(QString::fromLatin1(reg))
                                : QStringLiteral("Indicador S exige o registro %1").arg(QString::fromLatin1(reg)));
        }
    }
}

} // namespace Validacao
