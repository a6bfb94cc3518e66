#include "app/janela/TPreferenciasJanela.h"

#include "app/TConfiguracao.h"

#include <QSettings>

namespace {

const QString kGrupo = QStringLiteral("janela");

QVariant Le(const QString &chave)
{
    return TConfiguracao::Arquivo().value(kGrupo + u'/' + chave);
}

void Grava(const QString &chave, const QVariant &valor)
{
    QSettings s = TConfiguracao::Arquivo();
    s.setValue(kGrupo + u'/' + chave, valor);
}

} // namespace

QByteArray TPreferenciasJanela::Geometria()
{
    return Le(QStringLiteral("geometria")).toByteArray();
}

void TPreferenciasJanela::setGeometria(const QByteArray &geometria)
{
    Grava(QStringLiteral("geometria"), geometria);
}

QByteArray TPreferenciasJanela::Divisor(const QString &nome)
{
    return Le(QStringLiteral("divisor-") + nome).toByteArray();
}

void TPreferenciasJanela::setDivisor(const QString &nome, const QByteArray &estado)
{
    Grava(QStringLiteral("divisor-") + nome, estado);
}

QString TPreferenciasJanela::UltimaEmpresa()
{
    return Le(QStringLiteral("ultimaEmpresa")).toString();
}

void TPreferenciasJanela::setUltimaEmpresa(const QString &alias)
{
    Grava(QStringLiteral("ultimaEmpresa"), alias);
}

void TPreferenciasJanela::Esquece()
{
    QSettings s = TConfiguracao::Arquivo();
    s.remove(kGrupo);
}
