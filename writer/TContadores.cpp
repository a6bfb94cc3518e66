#include "TContadores.h"

#include <QHash>

namespace {

using Membro = int TContadores::*;

const QHash<QString, Membro> &Tabela()
{
    static const QHash<QString, Membro> tabela = [] {
        QHash<QString, Membro> t;
#define SPED_REGISTRA_CONTADOR(n) t.insert(QStringLiteral(#n), &TContadores::Qtd_Lin_##n);
        SPED_CONTADORES_BLOCO(SPED_REGISTRA_CONTADOR)
        SPED_CONTADORES_REGISTRO(SPED_REGISTRA_CONTADOR)
#undef SPED_REGISTRA_CONTADOR
        return t;
    }();
    return tabela;
}

} // namespace

int *TContadores::Contador(const QString &codigo)
{
    const auto it = Tabela().constFind(codigo);
    return it == Tabela().constEnd() ? nullptr : &(this->*(it.value()));
}

int TContadores::Quantidade()
{
    return int(Tabela().size());
}
