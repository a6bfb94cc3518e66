#include "erp/GravacaoErp.h"

#include "common/ErroSped.h"
#include "erp/CadastroEmpresas.h"
#include "erp/ClienteFirebird.h"
#include "erp/MotivoFalhaErp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A write of the run takes milliseconds; one that has run this long was
// waiting for a record another transaction holds.
constexpr std::chrono::milliseconds kEsperaDeBloqueio{1000};

// The table an UPDATE writes, for the messages.
QString TabelaGravada(const QString &sql)
{
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return update.match(sql).captured(1).toUpper();
}

// "registro da tabela PARAMETRO2 do ERP".
QString Registro(const QString &tabela)
{
    return tabela.isEmpty() ? QStringLiteral("registro do ERP")
                            : QStringLiteral("registro da tabela %1 do ERP").arg(tabela);
}

// "30 segundos", "1 segundo", "1,5 segundo".
QString Segundos(int ms)
{
    const QString numero = ms % 1000 == 0 ? QString::number(ms / 1000)
                                          : QString::number(ms / 1000.0, 'f', 1).replace(u'.', u',');
    return numero + (ms >= 2000 ? QStringLiteral(" segundos") : QStringLiteral(" segundo"));
}

// Another transaction committed a change to the record first (after the wait).
bool Conflito(const QString &textoMotor)
{
    return textoMotor.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
           || textoMotor.contains(QLatin1String("deadlock"), Qt::CaseInsensitive);
}

} // namespace

void TGravacaoErp::Executa(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar)
{
    QElapsedTimer espera;
    espera.start();
    while (!Tenta(sql, parametros, cancelar, m_p.EsperaBloqueioMs - espera.elapsed())) {
    }
}

QString TGravacaoErp::Explica(const QSqlError &e) const
{
    return MotivoFalhaErp::Explica(TCadastroEmpresas::MensagemErro(e), m_p.Banco, m_p.Usuario);
}

bool TGravacaoErp::Tenta(const QString &sql, const Parametros &parametros, const std::atomic<bool> *cancelar,
                         qint64 restanteMs)
{
    if (!m_db.transaction())
        throw ESpedErro(Explica(m_db.lastError()) + u'\n' + sql);
    QSqlError erro;
    TVigiaComando::Motivo motivo = TVigiaComando::Motivo::Nenhum;
    std::chrono::milliseconds duracao{0};
    {
        QSqlQuery q(m_db);
        if (q.prepare(sql)) {
            for (const auto &[nome, valor] : parametros)
                q.bindValue(nome, valor);
            TVigiaComando vigia(m_db, cancelar, std::chrono::milliseconds(qMax<qint64>(0, restanteMs)));
            const bool ok = q.exec();
            motivo = vigia.Encerra();
            duracao = vigia.Duracao();
            if (!ok)
                erro = q.lastError();
        } else {
            erro = q.lastError();
        }
    }
    if (!erro.isValid()) {
        if (m_db.commit())
            return true;
        erro = m_db.lastError();
    }
    m_db.rollback();
    const QString registro = Registro(TabelaGravada(sql));
    if (motivo == TVigiaComando::Motivo::Cancelado || (cancelar && cancelar->load())) {
        if (duracao < kEsperaDeBloqueio)
            throw ESpedCancelado();
        throw ESpedCancelado(QStringLiteral("Geração cancelada pelo usuário enquanto esperava por outro programa: "
                                            "um %1 estava bloqueado por ele.")
                                 .arg(registro));
    }
    const bool conflito = Conflito(TCadastroEmpresas::MensagemErro(erro));
    if (motivo == TVigiaComando::Motivo::Limite || (conflito && restanteMs <= 0))
        throw ESpedErro(QStringLiteral("Um %1 está bloqueado por outro programa há %2: conclua no ERP a alteração em "
                                       "andamento e gere o arquivo de novo.")
                            .arg(registro, Segundos(m_p.EsperaBloqueioMs)));
    if (conflito)
        return false; // the other program committed first: again, on what it left
    throw ESpedErro(Explica(erro) + u'\n' + sql);
}
