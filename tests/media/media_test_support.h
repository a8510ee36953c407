// Helpers for the media ingest tests: running the event loop until something happened, a fake
// ffmpeg program written as a shell script, and FIFOs that nothing may open.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tx::test {

// Runs the event loop until pred() holds. Blocks on events (child process output, posted calls),
// never on a clock; the deadline only turns a hang into a failure.
template <class Pred> bool runUntil(Pred pred)
{
    QDeadlineTimer deadline(120000);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Writes an executable script that appends its arguments (one per line, then "--") to argvFile,
// runs body and exits with exitCode. In body, "$out" is the last argument.
inline QString writeFakeFfmpeg(
    const QString& path, const QString& argvFile, const QString& body, int exitCode)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                          "echo -- >> '%1'\n"
                                          "for out in \"$@\"; do :; done\n"
                                          "%2\n"
                                          "exit %3\n")
                               .arg(argvFile, body)
                               .arg(exitCode);
    f.write(script.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Makes a FIFO at path. Opening it for reading waits until a writer comes, and none ever does:
// code that opens one blocks for ever, so a test that gives one can only end if it is not opened.
inline QString makeFifo(const QString& path)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    return path;
}

} // namespace tx::test
