#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

// The real program, started as an office would from a script: no display.
inline void IniciaSemTela(QProcess &p, const QString &programa, const QStringList &argumentos)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(programa, argumentos);
}

// Waits until a run of the program is under way: its staging file exists in
// <base>/DBSPED once the period was accepted. False when the program ended first.
inline bool EsperaExecucao(QProcess &p, const QString &base, int limiteMs = 60000)
{
    const QDir dbsped(QDir(base).filePath(QStringLiteral("DBSPED")));
    QElapsedTimer relogio;
    relogio.start();
    while (dbsped.entryList({QStringLiteral("*.sped")}, QDir::Files).isEmpty() && p.state() == QProcess::Running
           && relogio.elapsed() < limiteMs)
        QThread::msleep(5);
    return p.state() == QProcess::Running;
}
