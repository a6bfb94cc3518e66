#pragma once

#include "TdtmSPED.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <map>
#include <tuple>

// The analytic rows (C190) of one document: its items summed per CST as it
// will be written (three digits, left-padded with zeros), CFOP and ICMS rate
// (a null rate is 0), so that no two rows of a document share the three.
// The groups come out in ascending order of CST, CFOP and rate.
class TAgrupaC190
{
public:
    struct Valores
    {
        double vlOpr = 0, vlBcIcms = 0, vlIcms = 0, vlBcIcmsSt = 0, vlIcmsSt = 0, vlRedBc = 0, vlIpi = 0;
    };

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

    // Stages the groups under the C100 row idPai; `antes` runs before each
    // insert (progress). Returns the sum of VL_OPR.
    template<typename Antes>
    double Grava(TdtmSPED &dtm, qint64 idPai, Antes antes) const
    {
        double soma = 0;
        for (const auto &[chave, g] : m_grupos) {
            antes();
            const auto &[cst, cfop, aliq] = chave;
            dtm.Insere(QStringLiteral("REG_C190"), {{QStringLiteral("ID"), dtm.ProximoID(QStringLiteral("REG_C190"))},
                                                    {QStringLiteral("ID_PAI"), idPai},
                                                    {QStringLiteral("REG"), QStringLiteral("C190")},
                                                    {QStringLiteral("CST_ICMS"), cst},
                                                    {QStringLiteral("CFOP"), cfop},
                                                    {QStringLiteral("ALIQ_ICMS"), double(aliq) / 10000.0},
                                                    {QStringLiteral("VL_OPR"), g.vlOpr},
                                                    {QStringLiteral("VL_BC_ICMS"), g.vlBcIcms},
                                                    {QStringLiteral("VL_ICMS"), g.vlIcms},
                                                    {QStringLiteral("VL_BC_ICMS_ST"), g.vlBcIcmsSt},
                                                    {QStringLiteral("VL_ICMS_ST"), g.vlIcmsSt},
                                                    {QStringLiteral("VL_RED_BC"), g.vlRedBc},
                                                    {QStringLiteral("VL_IPI"), g.vlIpi},
                                                    {QStringLiteral("COD_OBS"), QString()}});
            soma += g.vlOpr;
        }
        return soma;
    }

private:
    std::map<std::tuple<QString, QString, qint64>, Valores> m_grupos;
};
