#pragma once

#include <QDialog>

// "Sobre": the program's version and the layouts of the EFD ICMS/IPI it
// knows, each with the period it applies to.
class TDialogoSobre : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogoSobre(QWidget *parent = nullptr);

    static QString Versao();
    // "002 (2009) a 021 (2027)": the first and the last layout known.
    static QString FaixaDeLeiautes();
    // One line per layout: "021 — 01/01/2027 a 31/12/2027".
    static QStringList Leiautes();
};
