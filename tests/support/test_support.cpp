#include "test_support.h"
#include "platform/sys/argument_vector.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // fork() and exec, not QProcess: QProcess starts the child with a clone() that ThreadSanitizer
    // does not see, after which its record of the starting thread is wrong and it reports races
    // that are not. Everything the child needs is made before the fork; between fork and exec the
    // child only calls async-signal-safe functions. The child's output goes through a pipe (kept
    // when asked for, else dropped); its error stream is the test's.
    const ArgumentVector argv(program, args);

    // fds: the child's output. failed: closed by a successful exec, else it carries one byte.
    int fds[2];
    int failed[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(failed, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], failed[0], failed[1]})
            close(fd);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execvp(argv.program(), argv.data());
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(failed[1], &byte, 1);
        _exit(127);
    }
    close(fds[1]);
    close(failed[1]);
    char byte = 0;
    ssize_t got;
    while ((got = read(failed[0], &byte, 1)) < 0 && errno == EINTR) { }
    close(failed[0]);
    if (got > 0) {
        close(fds[0]);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
        return -1;
    }

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p {fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // end of the child's output
        if (out)
            out->append(buffer, qsizetype(n));
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (timedOut || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool makeMedia(const QString& path, const QStringList& inputAndCodecArgs)
{
    QStringList args {"-hide_banner", "-loglevel", "error", "-y"};
    args << inputAndCodecArgs << path;
    return runProgram("ffmpeg", args) == 0;
}

namespace {

QString sharedFixtureRoot()
{
    const QString root = qEnvironmentVariable("TX_TEST_TMP");
    return root.isEmpty() ? QDir::tempPath() : root;
}

QString makeSharedFixtureDir(const QString& root, const QString& name, const QString& final,
    const std::function<bool(const QString& dir)>& make)
{
    if (QFileInfo(final).isDir())
        return final;
    // Beside the final path, so the rename stays on one file system and is atomic. Left behind
    // only by a process that dies while making it; the name says what it is.
    QTemporaryDir making(root + "/" + name + "-making-XXXXXX");
    if (!making.isValid() || !make(making.path()))
        return {};
    if (std::rename(QFile::encodeName(making.path()).constData(), QFile::encodeName(final).constData())
        == 0) {
        making.setAutoRemove(false);
        return final;
    }
    // Another process renamed its folder into place first (ENOTEMPTY or EEXIST): ours is removed.
    return QFileInfo(final).isDir() ? final : QString();
}

} // namespace

QString sharedFixturePath(const QString& name, const QByteArray& recipe)
{
    const QByteArray hash = QCryptographicHash::hash(recipe, QCryptographicHash::Sha256).toHex().left(16);
    return sharedFixtureRoot() + "/" + name + "-" + QString::fromLatin1(hash);
}

QString sharedFixtureDir(
    const QString& name, const QByteArray& recipe, const std::function<bool(const QString& dir)>& make)
{
    const QString root = sharedFixtureRoot();
    QDir().mkpath(root);
    const QString final = sharedFixturePath(name, recipe);
    if (QFileInfo(final).isDir())
        return final;

    // Processes started together wait here for the first one's files rather than each making
    // their own. A lock of the file system, not of a thread: the kernel drops it when its holder
    // dies, and ThreadSanitizer does not track it. Without it (no lock file possible) each process
    // makes its own copy and the rename below still keeps one whole folder.
    const int lockFd = ::open(
        QFile::encodeName(root + "/" + name + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd >= 0)
        while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) { }
    const QString made = makeSharedFixtureDir(root, name, final, make);
    if (lockFd >= 0)
        close(lockFd); // releases the lock
    return made;
}

} // namespace tx::test
