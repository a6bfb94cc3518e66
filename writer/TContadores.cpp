#include "writer/TContadores.h"

#include "common/ErroSped.h"
#include "layout/Leiaute.h"

#include <QHash>

namespace {

using Membro = int TContadores::*;

const QHash<QString, Membro> &Blocos()
{
    static const QHash<QString, Membro> tabela = [] {
        QHash<QString, Membro> t;
#define SPED_REGISTRA_CONTADOR(n) t.insert(QStringLiteral(#n), &TContadores::Qtd_Lin_##n);
        SPED_CONTADORES_BLOCO(SPED_REGISTRA_CONTADOR)
#undef SPED_REGISTRA_CONTADOR
        t.insert(QStringLiteral("9999"), &TContadores::Qtd_Lin_9999);
        return t;
    }();
    return tabela;
}

} // namespace

TContadores::TContadores() : m_registros(Leiaute::QtdRegistros(), 0) {}

int *TContadores::Contador(const QString &codigo)
{
    const auto it = Blocos().constFind(codigo);
    if (it != Blocos().constEnd())
        return &(this->*(it.value()));
    const QByteArray reg = codigo.toLatin1();
    const int ordem = Leiaute::Ordem(reg);
    return ordem < 0 ? nullptr : &m_registros[ordem];
}

int &TContadores::Registro(QByteArrayView reg)
{
    const int ordem = Leiaute::Ordem(reg);
    if (ordem < 0)
        throw ESpedErro(QStringLiteral("O registro %1 não existe no leiaute").arg(QString::fromLatin1(reg)));
    return m_registros[ordem];
}

int TContadores::Quantidade()
{
    return int(Blocos().size()) + Leiaute::QtdRegistros() - 1; // 9999 counts the whole file
}
