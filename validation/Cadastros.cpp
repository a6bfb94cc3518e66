// Opening registers (0000 to 0100), participants, units and items, and the
// references to them from the other blocks.
#include "validation/Validador_p.h"

#include "common/CnpjCpf.h"
#include "common/InscricaoEstadual.h"

namespace Validacao {

// ---------------------------------------------------------------- digits

namespace {

int Dig(Bytes v, qsizetype i) { return v[i] - '0'; }

struct Estado
{
    const char *uf;
    int codigo;
};
const Estado kEstados[] = {
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
    {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
    {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
};

QByteArray UfDoCodigo(int codigo)
{
    for (const Estado &e : kEstados)
        if (e.codigo == codigo)
            return e.uf;
    return {};
}

bool EmailValido(Bytes v)
{
    const qsizetype arroba = v.indexOf('@');
    if (arroba <= 0 || v.lastIndexOf('@') != arroba || v.indexOf(' ') >= 0)
        return false;
    const Bytes dominio = v.sliced(arroba + 1);
    const qsizetype ponto = dominio.indexOf('.');
    return ponto > 0 && ponto < dominio.size() - 1;
}

// Phone or fax with area code: 10 or 11 digits.
bool FoneValido(Bytes v) { return SoDigitos(v) && v.size() >= 10 && v.size() <= 11; }
// The guide asks for the area code and the number in digits; the official
// validator signs files with "47 3431570", so it is pointed out only.
const QString kFoneInvalido = QStringLiteral("Telefone fora da forma do Guia Prático: informe DDD e número, só dígitos");

} // namespace

bool CnpjValido(Bytes v) { return CnpjCpf::CnpjValido(v); }

bool CpfValido(Bytes v) { return CnpjCpf::CpfValido(v); }

int DigitoChave(Bytes chave43) { return CnpjCpf::DigitoChave(chave43); }

int CodigoUf(Bytes uf)
{
    for (const Estado &e : kEstados)
        if (uf == Bytes(e.uf))
            return e.codigo;
    return 0;
}

bool CodigoBarraValido(Bytes v, bool &verificavel)
{
    verificavel = SoDigitos(v) && (v.size() == 8 || v.size() == 12 || v.size() == 13 || v.size() == 14);
    if (!verificavel)
        return true;
    int soma = 0;
    for (qsizetype i = v.size() - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += Dig(v, i) * int(peso);
    return (10 - soma % 10) % 10 == Dig(v, v.size() - 1);
}

// ---------------------------------------------------------------- 0000

void Validador::VersaoDoArquivo(const Linha &l)
{
    temAbertura = true;
    codVer = l.f(2).toByteArray();
    dtIni = Data(l.f(4));
    dtFin = Data(l.f(5));
    const QByteArray doPeriodo = dtFin.isValid() ? Leiaute::VersaoDoPeriodo(dtFin.year(), dtFin.month()) : QByteArray();
    const int numero = codVer.toInt();
    if (codVer.size() == 3 && SoDigitos(codVer) && numero >= Leiaute::kPrimeiraVersao && numero <= Leiaute::kUltimaVersao)
        versao = numero;
    else if (!doPeriodo.isEmpty())
        versao = doPeriodo.toInt();
    else
        versao = Leiaute::kUltimaVersao;
    infoRegistros.clear(); // the registers are seen in the file's version from here on
}

void Validador::Abertura(const Linha &l)
{
    VersaoDoArquivo(l);
    cnpj = l.f(7).toByteArray();
    uf = l.f(9).toByteArray();
    perfil = l.f(14).toByteArray();
    indAtiv = l.f(15).toByteArray();

    const QByteArray doPeriodo = dtFin.isValid() ? Leiaute::VersaoDoPeriodo(dtFin.year(), dtFin.month()) : QByteArray();
    const int numero = codVer.toInt();
    if (codVer.size() != 3 || !SoDigitos(codVer))
        Erro("FS-03", l, 2, QStringLiteral("Versão do leiaute deve ter três dígitos"), QString::fromLatin1(doPeriodo));
    else if (!doPeriodo.isEmpty() && codVer != doPeriodo)
        Erro("FS-03", l, 2, QStringLiteral("Versão do leiaute não é a válida para o período do arquivo"),
             QString::fromLatin1(doPeriodo));
    else if (doPeriodo.isEmpty() && (numero < 2 || numero > 20))
        Erro("FS-03", l, 2, QStringLiteral("Versão do leiaute desconhecida"));

    if (dtIni.isValid() && dtIni < QDate(2009, 1, 1))
        Erro("OPN-01", l, 4, QStringLiteral("Data inicial anterior a 01/01/2009"));
    if (dtIni.isValid() && dtFin.isValid()) {
        if (dtIni > dtFin)
            Erro("OPN-01", l, 5, QStringLiteral("Data final anterior à data inicial"));
        else if (dtIni.month() != dtFin.month() || dtIni.year() != dtFin.year())
            Erro("OPN-01", l, 5, QStringLiteral("O período do arquivo deve estar dentro de um mesmo mês"));
    }
    if (l.f(3) != "0" && l.f(3) != "1")
        Erro("OPN-01", l, 3, QStringLiteral("Finalidade do arquivo deve ser 0 (original) ou 1 (substituto)"));

    const Bytes cpf = l.f(8);
    if (cnpj.isEmpty() == cpf.isEmpty())
        Erro("OPN-02", l, cnpj.isEmpty() ? 7 : 8, QStringLiteral("Informe exatamente um dos campos CNPJ ou CPF da entidade"));
    if (!cnpj.isEmpty() && !CnpjValido(cnpj))
        Erro("OPN-02", l, 7, QStringLiteral("CNPJ com dígito verificador inválido"));
    if (!cpf.isEmpty() && !CpfValido(cpf))
        Erro("OPN-02", l, 8, QStringLiteral("CPF com dígito verificador inválido"));

    const int codUf = CodigoUf(uf);
    if (codUf == 0)
        Erro("OPN-03", l, 9, QStringLiteral("Sigla de UF inválida"));
    else {
        if (!l.f(10).isEmpty() && !ConsisteIE(Texto(l.f(10)), QString::fromLatin1(uf)))
            Erro("OPN-03", l, 10, QStringLiteral("Inscrição estadual inválida para a UF %1").arg(QString::fromLatin1(uf)));
        const Bytes mun = l.f(11);
        if (mun.size() == 7 && SoDigitos(mun) && mun.first(2).toByteArray().toInt() != codUf)
            Erro("OPN-03", l, 11, QStringLiteral("Código do município não pertence à UF %1").arg(QString::fromLatin1(uf)),
                 QString::number(codUf) + QStringLiteral("xxxxx"));
    }
    const Bytes suframa = l.f(13);
    if (!suframa.isEmpty()) {
        bool ok = suframa.size() == 9 && SoDigitos(suframa);
        if (ok) {
            int s = 0;
            for (int i = 0; i < 8; ++i)
                s += Dig(suframa, i) * (9 - i);
            int dv = 11 - s % 11;
            if (dv >= 10)
                dv = 0;
            ok = dv == Dig(suframa, 8);
        }
        if (!ok)
            Erro("OPN-04", l, 13, QStringLiteral("Inscrição SUFRAMA com dígito verificador inválido"));
    }
    if (perfil != "A" && perfil != "B" && perfil != "C")
        Erro("OPN-05", l, 14, QStringLiteral("Perfil deve ser A, B ou C"));
    if (indAtiv != "0" && indAtiv != "1")
        Erro("OPN-06", l, 15, QStringLiteral("Indicador de atividade deve ser 0 (industrial) ou 1 (outros)"));
    else if (!cpf.isEmpty() && indAtiv != "1")
        Erro("OPN-06", l, 15, QStringLiteral("Contribuinte com CPF deve ter indicador de atividade 1"), QStringLiteral("1"));
}

// ---------------------------------------------------------------- block 0

void Validador::Cadastros(const Linha &l)
{
    const QByteArray &reg = l.reg;
    if (reg == "0005") {
        for (int i : {8, 9})
            if (!l.f(i).isEmpty() && !FoneValido(l.f(i)))
                Adv("OPN-07", l, i, kFoneInvalido);
        if (!l.f(10).isEmpty() && !EmailValido(l.f(10)))
            Erro("OPN-07", l, 10, QStringLiteral("Endereço de e-mail inválido"));
    } else if (reg == "0015") {
        if (!linha0015)
            linha0015 = l.num;
        const QByteArray ufSt = l.f(2).toByteArray();
        if (CodigoUf(ufSt) == 0)
            Erro("OPN-08", l, 2, QStringLiteral("Sigla de UF inválida"));
        else if (!ConsisteIE(Texto(l.f(3)), QString::fromLatin1(ufSt)))
            Erro("OPN-08", l, 3, QStringLiteral("Inscrição estadual de substituto inválida para a UF %1")
                                     .arg(QString::fromLatin1(ufSt)));
    } else if (reg == "0100") {
        if (!l.f(3).isEmpty() && !CpfValido(l.f(3)))
            Erro("OPN-09", l, 3, QStringLiteral("CPF do contabilista com dígito verificador inválido"));
        if (!l.f(5).isEmpty() && !CnpjValido(l.f(5)))
            Erro("OPN-09", l, 5, QStringLiteral("CNPJ do escritório de contabilidade com dígito verificador inválido"));
        for (int i : {11, 12})
            if (!l.f(i).isEmpty() && !FoneValido(l.f(i)))
                Adv("OPN-09", l, i, kFoneInvalido);
        if (!l.f(13).isEmpty() && !EmailValido(l.f(13)))
            Erro("OPN-09", l, 13, QStringLiteral("Endereço de e-mail inválido"));
        const Bytes mun = l.f(14);
        if (mun.size() == 7 && SoDigitos(mun) && UfDoCodigo(mun.first(2).toByteArray().toInt()).isEmpty())
            Erro("OPN-09", l, 14, QStringLiteral("Código de município inexistente (UF desconhecida)"));
    } else if (reg == "0150") {
        const QByteArray cod = l.f(2).toByteArray();
        if (participantes.contains(cod)) {
            Erro("PUI-01", l, 2, QStringLiteral("Código de participante repetido (já na linha %1)")
                                     .arg(participantes.value(cod).linha));
            return;
        }
        Participante p;
        p.linha = l.num;
        p.cnpj = l.f(5).toByteArray();
        p.cpf = l.f(6).toByteArray();
        p.codMun = l.f(8).toByteArray();
        participantes.insert(cod, p);

        const Bytes pais = l.f(4);
        const bool brasil = pais == "01058" || pais == "1058";
        if (!brasil && !SoDigitos(pais))
            Erro("PUI-03", l, 4, QStringLiteral("Código de país inválido (Brasil é 01058)"));
        if (brasil) {
            if (p.cnpj.isEmpty() == p.cpf.isEmpty())
                Erro("PUI-04", l, p.cnpj.isEmpty() ? 5 : 6,
                     QStringLiteral("Participante no Brasil: informe exatamente um dos campos CNPJ ou CPF"));
            if (!p.cnpj.isEmpty() && !CnpjValido(p.cnpj))
                Erro("PUI-06", l, 5, QStringLiteral("CNPJ do participante com dígito verificador inválido"));
            if (!p.cpf.isEmpty() && !CpfValido(p.cpf))
                Erro("PUI-06", l, 6, QStringLiteral("CPF do participante com dígito verificador inválido"));
            QByteArray ufMun;
            if (p.codMun.isEmpty())
                Erro("PUI-05", l, 8, QStringLiteral("Código do município é obrigatório para participante no Brasil"));
            else if (p.codMun == "9999999" || p.codMun.size() != 7
                     || (ufMun = UfDoCodigo(p.codMun.left(2).toInt())).isEmpty())
                Erro("PUI-08", l, 8, QStringLiteral("Código de município inexistente (os dois primeiros dígitos são o "
                                                    "código da UF)"));
            if (!l.f(7).isEmpty() && !ufMun.isEmpty() && !ConsisteIE(Texto(l.f(7)), QString::fromLatin1(ufMun))) {
                // The official validator takes a registration written without
                // its leading zeros when the padded form is valid.
                const QString completa = IEComZeros(Texto(l.f(7)), QString::fromLatin1(ufMun));
                if (!completa.isEmpty())
                    Adv("PUI-07", l, 7, QStringLiteral("Inscrição estadual sem os zeros à esquerda (%1): informe-a "
                                                       "completa")
                                            .arg(QString::fromLatin1(ufMun)),
                        completa);
                else
                    Erro("PUI-07", l, 7, QStringLiteral("Inscrição estadual inválida para a UF do município (%1)")
                                             .arg(QString::fromLatin1(ufMun)));
            }
        } else {
            for (int i : {5, 6, 7, 9})
                if (!l.f(i).isEmpty())
                    Erro("PUI-04", l, i, QStringLiteral("Participante do exterior: CNPJ, CPF, IE e SUFRAMA ficam vazios"));
            if (!p.codMun.isEmpty() && p.codMun != "9999999")
                Erro("PUI-05", l, 8, QStringLiteral("Participante do exterior: município vazio ou 9999999"));
        }
    } else if (reg == "0190") {
        // Units are told apart without regard to case, as the official validator does.
        const QByteArray unid = Unid(l.f(2));
        if (unidades.contains(unid))
            Erro("PUI-09", l, 2, QStringLiteral("Unidade repetida (já na linha %1)").arg(unidades.value(unid).linha));
        else
            unidades.insert(unid, Unidade{l.num, false});
    } else if (reg == "0200") {
        const QByteArray cod = l.f(2).toByteArray();
        if (itens.contains(cod)) {
            Erro("PUI-10", l, 2, QStringLiteral("Código de item repetido (já na linha %1)").arg(itens.value(cod).linha));
            return;
        }
        Item item;
        item.linha = l.num;
        item.unid = l.f(6).toByteArray();
        itens.insert(cod, item);
        ultimoItem = cod;
        if (!item.unid.isEmpty())
            UsaUnidade(l, 6);
        const QByteArray tipo = l.f(7).toByteArray();
        const int t = tipo.toInt();
        const bool tipoValido = tipo.size() == 2 && SoDigitos(tipo) && (t <= 10 || t == 99);
        if (!tipoValido)
            Erro("PUI-11", l, 7, QStringLiteral("Tipo do item deve ser de 00 a 10 ou 99"));
        const Bytes ncm = l.f(8);
        // Items of types 07 to 10 and 99 need no NCM, and the official
        // validator signed files with 99999999 on them.
        if (ncm == "99999999" && tipoValido && t >= 7)
            Adv("PUI-11", l, 8, QStringLiteral("Código NCM 99999999 não é um NCM: deixe o campo vazio neste tipo de "
                                               "item"));
        else if (ncm == "99999999")
            Erro("PUI-11", l, 8, QStringLiteral("Código NCM 99999999 não é aceito"));
        else if (ncm.isEmpty() && indAtiv == "0" && tipoValido && t < 7)
            Erro("PUI-11", l, 8, QStringLiteral("Código NCM é obrigatório para estabelecimento industrial"));
        const Bytes lst = l.f(11);
        // NN.NN from 2015 on; before it the code had four digits.
        if (!lst.isEmpty() && versao >= 9
            && !(lst.size() == 5 && lst[2] == '.' && SoDigitos(lst.first(2)) && SoDigitos(lst.sliced(3))))
            Erro("PUI-11", l, 11, QStringLiteral("Código de serviço deve ter a forma NN.NN"));
        bool verificavel = false;
        if (!CodigoBarraValido(l.f(4), verificavel))
            Adv("PUI-12", l, 4, QStringLiteral("Código de barras (GTIN) com dígito verificador inválido"));
    } else if (reg == "0205" || reg == "0220" || reg == "0221") {
        // An item with these children counts as used.
        auto it = itens.find(ultimoItem);
        if (it != itens.end())
            it->usado = true;
    } else if (reg == "0460") {
        observacoes.insert(l.f(2).toByteArray());
    }
}

// ---------------------------------------------------------------- references

void Validador::UsaParticipante(const Linha &l, int campo, bool obrigatorio)
{
    const Bytes cod = l.f(campo);
    if (cod.isEmpty()) {
        if (obrigatorio)
            Erro("DOC-05", l, campo, QStringLiteral("Código do participante é obrigatório neste registro"));
        return;
    }
    auto it = participantes.find(cod.toByteArray());
    if (it == participantes.end())
        Erro("PUI-13", l, campo, QStringLiteral("Participante não declarado no registro 0150"));
    else
        it->usado = true;
}

void Validador::UsaUnidade(const Linha &l, int campo)
{
    auto it = unidades.find(Unid(l.f(campo)));
    if (it == unidades.end())
        Erro("PUI-13", l, campo, QStringLiteral("Unidade não declarada no registro 0190"));
    else
        it->usada = true;
}

void Validador::UsaItem(const Linha &l, int campoItem, int campoUnid)
{
    auto it = itens.find(l.f(campoItem).toByteArray());
    if (it == itens.end())
        Erro("PUI-13", l, campoItem, QStringLiteral("Item não declarado no registro 0200"));
    else
        it->usado = true;
    if (campoUnid <= 0 || l.f(campoUnid).isEmpty())
        return;
    UsaUnidade(l, campoUnid);
    if (it != itens.end() && !it->unid.isEmpty() && Unid(l.f(campoUnid)) != Unid(it->unid)
        && !qtdPorReg.contains("0220"))
        Erro("PUI-13", l, campoUnid,
             QStringLiteral("Unidade diferente da unidade de inventário do item exige fator de conversão (0220)"),
             QString::fromLatin1(it->unid));
}

void Validador::FimCadastros()
{
    for (auto it = participantes.cbegin(); it != participantes.cend(); ++it)
        if (!it->usado)
            Ocorre(TOcorrencia::Gravidade::Erro, "PUI-01", it->linha, "0150", QStringLiteral("COD_PART"),
                   QString::fromLatin1(it.key()), {},
                   QStringLiteral("Participante declarado e não usado por nenhum registro: retire-o do 0150"));
    for (auto it = unidades.cbegin(); it != unidades.cend(); ++it)
        if (!it->usada)
            Ocorre(TOcorrencia::Gravidade::Erro, "PUI-09", it->linha, "0190", QStringLiteral("UNID"),
                   Texto(it.key()), {},
                   QStringLiteral("Unidade declarada e não usada por nenhum registro: retire-a do 0190"));
    for (auto it = itens.cbegin(); it != itens.cend(); ++it)
        if (!it->usado)
            Ocorre(TOcorrencia::Gravidade::Erro, "PUI-10", it->linha, "0200", QStringLiteral("COD_ITEM"),
                   Texto(it.key()), {},
                   QStringLiteral("Item declarado e não usado por nenhum registro: retire-o do 0200"));
}

} // namespace Validacao
