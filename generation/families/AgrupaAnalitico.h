#pragma once

#include "layout/Leiaute.h"
#include "staging/BancoTrabalho.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <map>
#include <tuple>

// The analytic rows of one document (C190 under C100; the same form serves
// C590, D190 and the other analytic registers): its items summed per CST as it
// will be written (three digits, left-padded with zeros), CFOP and ICMS rate
// (a null rate is 0), so that no two rows of a document share the three. The
// groups come out in ascending order of CST, CFOP and rate.
class TAgrupaAnalitico
{
public:
    struct Valores
    {
        double vlOpr = 0, vlBcIcms = 0, vlIcms = 0, vlBcIcmsSt = 0, vlIcmsSt = 0, vlRedBc = 0, vlIpi = 0;
    };

    explicit TAgrupaAnalitico(const QString &registro = QStringLiteral("C190"))
        : m_registro(registro), m_tabela(QStringLiteral("REG_") + registro)
    {
        // The amounts the register has in the layout (D190 has no IPI, C590 no ST).
        if (const Leiaute::Registro *def = Leiaute::Busca(registro.toLatin1()))
            for (const Leiaute::Campo &c : def->campos) {
                m_temSt = m_temSt || c.nome == "VL_ICMS_ST";
                m_temIpi = m_temIpi || c.nome == "VL_IPI";
            }
    }

    static QString CstComoEscrito(const QString &cst) { return cst.trimmed().rightJustified(3, u'0'); }

    void Soma(const QString &cst, const QString &cfop, const QVariant &aliquota, const Valores &v)
    {
        // Rates are kept to four decimals by the ERP; compared as integers.
        const qint64 aliq = aliquota.isNull() ? 0 : std::llround(aliquota.toDouble() * 10000.0);
        Valores &g = m_grupos[{CstComoEscrito(cst), cfop, aliq}];
        g.vlOpr += v.vlOpr;
        g.vlBcIcms += v.vlBcIcms;
        g.vlIcms += v.vlIcms;
        g.vlBcIcmsSt += v.vlBcIcmsSt;
        g.vlIcmsSt += v.vlIcmsSt;
        g.vlRedBc += v.vlRedBc;
        g.vlIpi += v.vlIpi;
    }

    void Limpa() { m_grupos.clear(); }

    // Stages the groups under the document row idPai; `antes` runs before
    // each insert (progress). Returns the sum of VL_OPR.
    template<typename Antes>
    double Grava(TBancoTrabalho &dtm, qint64 idPai, Antes antes) const
    {
        double soma = 0;
        for (const auto &[chave, g] : m_grupos) {
            antes();
            const auto &[cst, cfop, aliq] = chave;
            QList<TBancoTrabalho::Campo> valores{{QStringLiteral("ID"), dtm.ProximoID(m_tabela)},
                                           {QStringLiteral("ID_PAI"), idPai},
                                           {QStringLiteral("REG"), m_registro},
                                           {QStringLiteral("CST_ICMS"), cst},
                                           {QStringLiteral("CFOP"), cfop},
                                           {QStringLiteral("ALIQ_ICMS"), double(aliq) / 10000.0},
                                           {QStringLiteral("VL_OPR"), g.vlOpr},
                                           {QStringLiteral("VL_BC_ICMS"), g.vlBcIcms},
                                           {QStringLiteral("VL_ICMS"), g.vlIcms}};
            if (m_temSt) {
                valores.append({QStringLiteral("VL_BC_ICMS_ST"), g.vlBcIcmsSt});
                valores.append({QStringLiteral("VL_ICMS_ST"), g.vlIcmsSt});
            }
            valores.append({QStringLiteral("VL_RED_BC"), g.vlRedBc});
            if (m_temIpi)
                valores.append({QStringLiteral("VL_IPI"), g.vlIpi});
            valores.append({QStringLiteral("COD_OBS"), QString()});
            dtm.Insere(m_tabela, valores);
            soma += g.vlOpr;
        }
        return soma;
    }

private:
    QString m_registro, m_tabela;
    bool m_temSt = false, m_temIpi = false; // the register has these amounts
    std::map<std::tuple<QString, QString, qint64>, Valores> m_grupos;
};
