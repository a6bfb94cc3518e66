#include "erp/MotivoFalhaErp.h"

#include "common/TSistemaArquivos.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>

namespace {

bool Tem(const QString &texto, const char *trecho)
{
    return texto.contains(QLatin1String(trecho), Qt::CaseInsensitive);
}

// The file the engine names ("... for file "/dados/LOJA.FDB" ..."), or the
// configured database when it names none.
QString Arquivo(const QString &textoMotor, const QString &banco)
{
    static const QRegularExpression arquivo(QStringLiteral("for file \"([^\"]+)\""));
    const QRegularExpressionMatch m = arquivo.match(textoMotor);
    return QDir::toNativeSeparators(m.hasMatch() ? m.captured(1) : banco);
}

QString Usuario(const QString &usuario)
{
    return usuario.trimmed().isEmpty() ? QStringLiteral("configurado") : usuario.trimmed();
}

// "no permission for SELECT access to TABLE CONEXAO": what may not be done,
// on what.
QString FrasePermissao(const QRegularExpressionMatch &m, const QString &usuario)
{
    const QString operacao = m.captured(1).toUpper();
    const QString tipo = m.captured(2).toUpper();
    const QString objeto = m.captured(3);
    QString oque;
    if (operacao == u"SELECT")
        oque = QStringLiteral("leitura");
    else if (operacao == u"UPDATE" || operacao == u"INSERT" || operacao == u"DELETE")
        oque = QStringLiteral("gravação");
    else if (operacao == u"EXECUTE")
        oque = QStringLiteral("execução");
    else
        oque = operacao;
    QString onde;
    if (tipo == u"TABLE")
        onde = QStringLiteral("na tabela %1").arg(objeto);
    else if (tipo == u"VIEW")
        onde = QStringLiteral("na visão %1").arg(objeto);
    else if (tipo == u"COLUMN")
        onde = QStringLiteral("na coluna %1").arg(objeto);
    else if (tipo == u"PROCEDURE")
        onde = QStringLiteral("no procedimento %1").arg(objeto);
    else
        onde = QStringLiteral("em %1 %2").arg(tipo, objeto);
    return QStringLiteral("O usuário %1 do Firebird não tem permissão de %2 %3 do banco de dados.")
        .arg(Usuario(usuario), oque, onde);
}

} // namespace

QString MotivoFalhaErp::Frase(const QString &textoMotor, const QString &banco, const QString &usuario)
{
    const QString caminho = QDir::toNativeSeparators(banco);
    if (Tem(textoMotor, "No space left on device") || Tem(textoMotor, "Disk quota exceeded"))
        return QStringLiteral("Erro ao gravar %1: %2").arg(Arquivo(textoMotor, banco), TSistemaArquivos::Motivo(ENOSPC));
    if (Tem(textoMotor, "Read-only file system"))
        return QStringLiteral("Erro ao gravar %1: %2").arg(Arquivo(textoMotor, banco), TSistemaArquivos::Motivo(EROFS));
    if (Tem(textoMotor, "attempted update on read-only database"))
        return QStringLiteral("O banco de dados %1 está configurado como somente leitura e não pode ser gravado.")
            .arg(caminho);
    if (Tem(textoMotor, "no permission for read-write access to database"))
        return QStringLiteral("O banco de dados %1 não pode ser gravado com o usuário %2 do Firebird: o arquivo ou a "
                              "pasta dele está somente leitura ou sem permissão de gravação para o Firebird.")
            .arg(caminho, Usuario(usuario));
    static const QRegularExpression permissao(QStringLiteral("no permission for (\\S+) access to (\\S+) \"?([^\\s\"]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = permissao.match(textoMotor); m.hasMatch())
        return FrasePermissao(m, usuario);
    if (Tem(textoMotor, "I/O error during \"read\" operation") || Tem(textoMotor, "is not a valid database")
        || Tem(textoMotor, "database file appears corrupt") || Tem(textoMotor, "internal Firebird consistency check"))
        return QStringLiteral("O arquivo %1 não é um banco de dados do Firebird ou está danificado.").arg(caminho);
    return QString();
}

QString MotivoFalhaErp::Explica(const QString &textoMotor, const QString &banco, const QString &usuario)
{
    const QString frase = Frase(textoMotor, banco, usuario);
    return frase.isEmpty() ? textoMotor : frase + u'\n' + textoMotor;
}
