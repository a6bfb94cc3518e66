#pragma once

#include <QSettings>
#include <QString>

#include <optional>

// The program's settings: Firebird user and password, output and base folders
// and the support telephone. The password lives in the operating system's
// credential store, never in the settings file; ISC_USER and ISC_PASSWORD
// override the stored values.
class TConfiguracao
{
public:
    // The executable's folder, with a trailing separator.
    static QString PathExecutavel();
    // The program's settings file (the user's, in INI form).
    static QSettings Arquivo();

    static QString UsuarioPadrao() { return QStringLiteral("SYSDBA"); }
    static QString SenhaPadrao() { return QStringLiteral("masterkey"); }
    static QString PastaSaidaPadrao();

    QString Usuario() const;          // ISC_USER, else the setting, else SYSDBA
    QString UsuarioGravado() const;   // the setting alone
    void setUsuario(const QString &usuario);

    QString PastaSaida() const;
    void setPastaSaida(const QString &pasta);
    // "Uma pasta por empresa": the window writes each company's files into
    // its own folder under the output folder, SAIDA/ALIAS/, as the command
    // line does for several companies ("pastas/por-empresa", off by default).
    bool PastaPorEmpresa() const;
    void setPastaPorEmpresa(bool porEmpresa);

    // Holds LUMA.CFG and receives DBSPED/ (the executable's folder by default).
    QString PastaBase() const;
    void setPastaBase(const QString &pasta);

    QString TelefoneSuporte() const;
    void setTelefoneSuporte(const QString &telefone);

    // How many staging files (with their logs) each company keeps in DBSPED/:
    // "dbsped/guardados", 10 when unset or not a number of at least 1.
    static int StagingsGuardadosPadrao() { return 10; }
    int StagingsGuardados() const;
    void setStagingsGuardados(int quantidade);
    // The megabytes each company's staging files may take together:
    // "dbsped/maximo-mb", 1024 when unset or not a number of at least 1.
    static int StagingsMaximoMbPadrao() { return 1024; }
    int StagingsMaximoMb() const;

    // ISC_PASSWORD when set (the store is then not consulted at all).
    static std::optional<QString> SenhaAmbiente();

    // Whether a credential store can be reached without waiting.
    static bool CofreDisponivel();
    // The stored password; nullopt when the store is unavailable or holds none.
    static std::optional<QString> SenhaGuardada();
    // Saves (or, with an empty text, removes) the stored password.
    static bool GuardaSenha(const QString &senha, QString *erro = nullptr);
};
