// Helpers shared by the benchmark programs that make their media with the ffmpeg program.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tx::bench {

// One folder per benchmark program for the media it makes, removed when the program ends.
inline QTemporaryDir& mediaDir()
{
    static QTemporaryDir d;
    return d;
}

// Runs the ffmpeg program with the arguments (an argument list, never a shell); true on success.
inline bool runFfmpeg(const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.setProgram("ffmpeg");
    p.setArguments(QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    p.start();
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace tx::bench
