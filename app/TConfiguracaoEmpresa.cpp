#include "app/TConfiguracaoEmpresa.h"

#include "app/TConfiguracao.h"
#include "common/Dinheiro.h"
#include "common/TStr.h"

#include <QDir>
#include <QSettings>

namespace {

QSettings Configuracoes()
{
    return TConfiguracao::Arquivo();
}

} // namespace

TConfiguracaoEmpresa::TConfiguracaoEmpresa(const QString &cnpj) : m_chave(TStr::SoNumero(cnpj, 14))
{
}

QString TConfiguracaoEmpresa::Chave(const QString &nome) const
{
    return QStringLiteral("empresa-%1/%2").arg(m_chave, nome);
}

bool TConfiguracaoEmpresa::ApurarIcms() const
{
    return Identificada() && Configuracoes().value(Chave(QStringLiteral("apurar-icms")), false).toBool();
}

void TConfiguracaoEmpresa::setApurarIcms(bool apurar)
{
    if (Identificada())
        Configuracoes().setValue(Chave(QStringLiteral("apurar-icms")), apurar);
}

int TConfiguracaoEmpresa::DiaVencimentoIcms() const
{
    if (!Identificada())
        return 0;
    const int dia = Configuracoes().value(Chave(QStringLiteral("vencimento-icms")), 0).toInt();
    return dia >= 1 && dia <= 31 ? dia : 0;
}

void TConfiguracaoEmpresa::setDiaVencimentoIcms(int dia)
{
    if (!Identificada())
        return;
    QSettings s = Configuracoes();
    if (dia >= 1 && dia <= 31)
        s.setValue(Chave(QStringLiteral("vencimento-icms")), dia);
    else
        s.remove(Chave(QStringLiteral("vencimento-icms")));
}

QString TConfiguracaoEmpresa::CodigoReceitaIcms() const
{
    return Identificada() ? Configuracoes().value(Chave(QStringLiteral("receita-icms"))).toString().trimmed()
                          : QString();
}

void TConfiguracaoEmpresa::setCodigoReceitaIcms(const QString &codigo)
{
    if (!Identificada())
        return;
    QSettings s = Configuracoes();
    if (codigo.trimmed().isEmpty())
        s.remove(Chave(QStringLiteral("receita-icms")));
    else
        s.setValue(Chave(QStringLiteral("receita-icms")), codigo.trimmed());
}

std::optional<qint64> TConfiguracaoEmpresa::SaldoCredorTransportar(const QDate &data) const
{
    if (!Identificada() || !data.isValid())
        return std::nullopt;
    const QVariant v =
        Configuracoes().value(Chave(QStringLiteral("saldo-credor-") + data.toString(QStringLiteral("yyyy-MM"))));
    if (!v.isValid())
        return std::nullopt;
    return Dinheiro::LeCentavos(v.toString());
}

qint64 TConfiguracaoEmpresa::SaldoCredorAnteriorPadrao(const QDate &inicioPeriodo) const
{
    if (!inicioPeriodo.isValid())
        return 0;
    return SaldoCredorTransportar(inicioPeriodo.addMonths(-1)).value_or(0);
}

QString TConfiguracaoEmpresa::GuardaApuracao(const QDate &inicioPeriodo, const TCalculoIcms::Totais &totais)
{
    if (!Identificada() || !inicioPeriodo.isValid())
        return QString();
    // Kept with a decimal point: a comma would read back as a list.
    const qint64 c = totais.SaldoCredorTransportar;
    QSettings s = Configuracoes();
    s.setValue(Chave(QStringLiteral("saldo-credor-") + inicioPeriodo.toString(QStringLiteral("yyyy-MM"))),
               QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QChar(u'0')));
    s.sync();
    if (s.status() == QSettings::NoError)
        return QString();
    return QStringLiteral("Não foi possível guardar o saldo credor a transportar em %1; "
                          "informe-o no próximo mês")
        .arg(QDir::toNativeSeparators(s.fileName()));
}
