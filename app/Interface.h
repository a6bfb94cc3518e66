#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QApplication;
class QWidget;
class TT_Principal;

// The program's title: message boxes carry it in their title bar.
QString TituloAplicacao();

// Every message box of the windows goes through CaixaMensagem. By default it
// shows a modal QMessageBox; DefineCaixaMensagem replaces it (tests record the
// text and answer at once, the screenshot mode answers by itself). An empty
// function brings the real boxes back.
using TFnCaixa = std::function<QMessageBox::StandardButton(QWidget *pai, QMessageBox::Icon icone,
                                                           const QString &texto,
                                                           QMessageBox::StandardButtons botoes)>;
void DefineCaixaMensagem(TFnCaixa fn);
// `padrao` is the button Enter presses (none given: "Sim" when the box has it).
QMessageBox::StandardButton CaixaMensagem(QWidget *pai, QMessageBox::Icon icone, const QString &texto,
                                          QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                                          QMessageBox::StandardButton padrao = QMessageBox::NoButton);

// Opens a file or a folder with the desktop's own program (QDesktopServices);
// false when none took it. DefineAbreNoSistema replaces it (tests record the
// address); an empty function brings the desktop's back.
using TFnAbre = std::function<bool(const QUrl &endereco)>;
void DefineAbreNoSistema(TFnAbre fn);
bool AbreNoSistema(const QUrl &endereco);

// Password of the Firebird connections: ISC_PASSWORD, else the credential
// store (no entry there: the default password), else asked from the user.
// nullopt when the user cancelled the question.
std::optional<QString> SenhaConexoes(QWidget *pai = nullptr);

// Runs the windows: the main window, which opens the company dialog when it is
// first shown, until the program ends. Returns the event loop's exit code.
// antesDeMostrar, when given, receives the main window before it is shown.
int ExecutaInterface(QApplication &app, const std::function<void(TT_Principal &)> &antesDeMostrar = {});
