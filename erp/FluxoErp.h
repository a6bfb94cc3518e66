#pragma once

#include "common/ErroSped.h"
#include "erp/LeitorErp.h"

#include <functional>

// A stream of ERP rows in the same order as the documents they belong to (the
// same ORDER BY over the same period), merged by key with the documents'
// cursor: for each document, consume the rows while De(key) is true. Rows of
// documents that have none simply do not occur. A row left over at the end
// means the two orders differ, which ConfereFim reports instead of leaving the
// row out of the file.
template<typename Chave>
class TFluxoErp
{
public:
    using FnChave = std::function<Chave(const TCursorErp &)>;

    TFluxoErp(TCursorErp c, FnChave chave) : m_c(std::move(c)), m_fnChave(std::move(chave)) { Avanca(); }

    bool De(const Chave &chave) const { return m_tem && m_chave == chave; }
    const TCursorErp &Linha() const { return m_c; }
    void Avanca()
    {
        m_tem = m_c.Proximo();
        if (m_tem)
            m_chave = m_fnChave(m_c);
    }
    void ConfereFim(const QString &oque)
    {
        if (m_tem)
            throw ESpedErro(QStringLiteral("%1 fora da ordem dos documentos").arg(oque));
    }

private:
    TCursorErp m_c;
    FnChave m_fnChave;
    bool m_tem = false;
    Chave m_chave{};
};
