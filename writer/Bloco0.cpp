// Blocks 0 and B.
#include "writer/TEscritorSped.h"


void TEscritorSped::GravaBloco0()
{
    {
        TCursor c = Abre(QStringLiteral("REG_0000"));
        while (c.Proximo()) {
            m_codVer = c.T("COD_VER");
            GravaLinha("0000", m_c.Qtd_Lin_0,
                       {c.T("COD_VER"), c.T("COD_FIN"), c.D("DT_INI"), c.D("DT_FIN"), c.T("NOME"), c.T("CNPJ"),
                        c.T("CPF"), c.T("UF"), c.T("IE"), c.T("COD_MUN"), c.T("IM"), c.T("SUFRAMA"),
                        c.T("IND_PERFIL"), c.T("IND_ATIV")});
        }
    }
    LeReferencias();
    AbreBloco(QStringLiteral("0"));
    ++m_c.Qtd_Lin_0;

    {
        TCursor c = Abre(QStringLiteral("REG_0005"));
        while (c.Proximo())
            GravaLinha("0005", m_c.Qtd_Lin_0,
                       {c.T("FANTASIA"), c.T("CEP"), c.T("ENDERECO"), c.T("NUM"), c.T("COMPL"), c.T("BAIRRO"),
                        c.T("FONE"), c.T("FAX"), c.T("EMAIL")});
    }
    {
        // 0015 only when the substitute's registration has more than 4 characters.
        TCursor c = Abre(QStringLiteral("REG_0015"));
        if (c.Proximo() && c.T("IE_ST").trimmed().size() > 4) {
            do {
                GravaLinha("0015", m_c.Qtd_Lin_0, {c.T("UF_ST"), c.T("IE_ST")});
            } while (c.Proximo());
        }
    }
    {
        TCursor c = Abre(QStringLiteral("REG_0100"));
        while (c.Proximo())
            GravaLinha("0100", m_c.Qtd_Lin_0,
                       {c.T("NOME"), c.T("CPF"), c.T("CRC"), c.T("CNPJ"), c.T("CEP"), c.T("ENDERECO"), c.T("NUM"),
                        c.T("COMPL"), c.T("BAIRRO"), c.T("FONE"), c.T("FAX"), c.T("EMAIL"), c.T("COD_MUN")});
    }
    {
        TCursor c = Abre(QStringLiteral("REG_0150"));
        while (c.Proximo()) {
            if (!m_participantesUsados.contains(c.T("COD_PART")))
                continue;
            const QString cnpj = c.T("CNPJ");
            GravaLinha("0150", m_c.Qtd_Lin_0,
                       {c.T("COD_PART"), c.T("NOME"), c.T("COD_PAIS"), cnpj,
                        cnpj.trimmed().isEmpty() ? c.T("CPF") : QString(), c.T("IE"), c.T("COD_MUN"),
                        c.T("SUFRAMA"), c.T("ENDERECO"), c.T("NUM"), c.T("COMPL"), c.T("BAIRRO")});
        }
    }
    {
        TCursor c = Abre(QStringLiteral("REG_0190"));
        while (c.Proximo())
            if (m_unidadesUsadas.contains(c.T("UNID")))
                GravaLinha("0190", m_c.Qtd_Lin_0, {c.T("UNID"), c.T("DESCR")});
    }
    {
        TCursor c = Abre(QStringLiteral("REG_0200"));
        while (c.Proximo()) {
            if (!m_itensUsados.contains(c.T("COD_ITEM")))
                continue;
            GravaLinha("0200", m_c.Qtd_Lin_0,
                       {c.T("COD_ITEM"), c.T("DESCR_ITEM"), c.T("COD_BARRA"), c.T("COD_ANT_ITEM"), c.T("UNID_INV"),
                        c.T("TIPO_ITEM"), c.T("COD_NCM"), c.T("EX_IPI"), c.T("COD_GEN"), c.T("COD_LST"),
                        c.V("ALIQ_ICMS", 2), c.T("CEST")});
        }
    }
    {
        TCursor c = Abre(QStringLiteral("REG_0400"));
        while (c.Proximo())
            GravaLinha("0400", m_c.Qtd_Lin_0, {c.T("COD_NAT"), c.T("DESCR_NAT")});
    }
    ++m_c.Qtd_Lin_0;
    FechaBloco(QStringLiteral("0"), m_c.Qtd_Lin_0);
}

void TEscritorSped::GravaBlocoB()
{
    GravaBlocoVazio(QStringLiteral("B"), m_c.Qtd_Lin_B);
}
