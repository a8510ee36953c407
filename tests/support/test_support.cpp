#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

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
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p.start();
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool makeMedia(const QString& path, const QStringList& inputAndCodecArgs)
{
    QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
    args << inputAndCodecArgs << path;
    return runProgram("ffmpeg", args) == 0;
}

} // namespace tx::test
