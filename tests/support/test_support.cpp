#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

namespace tx::test {

std::unique_ptr<QTemporaryDir> makeTempDir()
{
    const QString root = qEnvironmentVariable("TX_TEST_TMP");
    if (!root.isEmpty()) {
        QDir().mkpath(root);
        return std::make_unique<QTemporaryDir>(root + "/tx-XXXXXX");
    }
    return std::make_unique<QTemporaryDir>();
}

int runProgram(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs)
{
    // On a short-lived thread of its own: Qt starts the child with a clone() that ThreadSanitizer
    // does not see, after which the sanitizer's record of the starting thread (the locks it holds,
    // what it has seen of other threads) is wrong and it reports races that are not. A thread that
    // ends right after keeps that away from the test's own threads.
    int rc = -1;
    std::thread([&] {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        p.start();
        if (!p.waitForStarted(10000))
            return;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return;
        }
        if (out)
            *out = p.readAllStandardOutput();
        rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }).join();
    return rc;
}

bool makeMedia(const QString& path, const QStringList& inputAndCodecArgs)
{
    QStringList args {"-hide_banner", "-loglevel", "error", "-y"};
    args << inputAndCodecArgs << path;
    return runProgram("ffmpeg", args) == 0;
}

} // namespace tx::test
