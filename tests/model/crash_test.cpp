// The crash, signal and quit handling is process-wide, so each case runs in a child process
// (tests/model/helpers/diag_helper.cpp) whose log lands in a temporary support folder.
#include "model/crash_handler.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace tx {
namespace {

struct ChildResult {
    bool exited = false;
    int code = -1; // exit code when exited
    int signal = 0; // terminating signal otherwise
    bool logExists = false;
    QString log;
};

struct ChildResult;
// prepare: run on the child's support folder before it starts.
ChildResult runHelper(const char* mode, const std::function<void(const QString&)>& prepare = {});

ChildResult runHelper(const char* mode, const std::function<void(const QString&)>& prepare)
{
    auto dir = test::makeTempDir();
    if (prepare)
        prepare(dir->path());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).rfind("TX_SUPPORT_DIR=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("TX_SUPPORT_DIR=" + dir->path().toStdString());
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = TX_DIAG_HELPER;
    std::string arg = mode;
    char* argv[] = {program.data(), arg.data(), nullptr};

    ChildResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return result;
    // Bounded wait for the child to end.
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (i == 2999) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        const timespec pause {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    QFile f(dir->filePath("Logs/Tavrix Log.txt"));
    result.logExists = f.exists();
    if (f.open(QIODevice::ReadOnly))
        result.log = QString::fromUtf8(f.readAll());
    return result;
}

TEST(CrashTest, FatalSignalsWriteARawLineAndDieOfTheSignal)
{
    struct Case {
        const char* mode;
        int signal;
    } cases[] = {{"segv", SIGSEGV}, {"overflow", SIGSEGV}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChildResult r = runHelper(c.mode);
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_TRUE(r.log.contains(
            QStringLiteral("\n[crash] signal %1 while: testing %2\n").arg(c.signal).arg(c.mode)))
            << r.log.toStdString();
        // Every run starts after an empty line with a ruler and the start entry.
        EXPECT_TRUE(r.log.startsWith("\n" + QString(78, '=') + "\n["));
        EXPECT_TRUE(QRegularExpression(
            R"(\] START   Tavrix opened\n    .+ · .+ · \d+ cores · \d+ GB · Linux .+ · Tavrix 9\.9\n)")
                        .match(r.log)
                        .hasMatch())
            << r.log.toStdString();
    }
}

// The handler appends to an existing log but never creates one: it cannot make folders or files
// safely, and a fault before the log was ever opened has nothing to add to.
TEST(CrashTest, SignalBeforeAnyEntryWritesOnlyIntoAnExistingLog)
{
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        const ChildResult r = runHelper("quiet-segv", [&](const QString& support) {
            if (!exists)
                return;
            QDir().mkpath(support + "/Logs");
            QFile f(support + "/Logs/Tavrix Log.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier run\n");
        });
        EXPECT_EQ(r.signal, SIGSEGV);
        EXPECT_EQ(r.logExists, exists);
        if (exists) {
            EXPECT_EQ(r.log, "earlier run\n[crash] signal 11 while: testing quiet-segv\n");
        }
    }
}

TEST(CrashTest, UncaughtExceptionWritesACrashEntry)
{
    const ChildResult r = runHelper("throw");
    EXPECT_EQ(r.signal, SIGABRT);
    const QString head = "CRASH   Tavrix hit an error it couldn't recover from while: testing throw\n"
                         "    std::runtime_error: the disk is on fire\n";
    const qsizetype at = r.log.indexOf(head);
    ASSERT_GE(at, 0) << r.log.toStdString();
    // Then the call stack, indented, at most 14 lines, and the abort that follows.
    const QStringList after = r.log.mid(at + head.size()).split('\n');
    int stackLines = 0;
    while (stackLines < after.size() && after[stackLines].startsWith("    "))
        ++stackLines;
    EXPECT_GE(stackLines, 1);
    EXPECT_LE(stackLines, 14);
    EXPECT_TRUE(r.log.contains("[crash] signal 6 while: testing throw\n"));
}

TEST(CrashTest, TerminationSignalQuitsNormally)
{
    const ChildResult r = runHelper("term");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const qsizetype flushed = r.log.indexOf("INFO    session flushed\n");
    const qsizetype quit = r.log.indexOf("QUIT    Tavrix closed normally after 0 minutes\n");
    EXPECT_GE(flushed, 0) << r.log.toStdString();
    EXPECT_GT(quit, flushed);
    EXPECT_FALSE(r.log.contains("[crash]"));
}

TEST(CrashDetail, ReasonAndStackLimit)
{
    QStringList stack;
    for (int i = 0; i < 30; ++i)
        stack << QStringLiteral("frame %1").arg(i);
    const QString detail = CrashHandler::exceptionDetail("std::logic_error", "", stack);
    const QStringList lines = detail.split('\n');
    EXPECT_EQ(lines.first(), "std::logic_error: no reason given");
    EXPECT_EQ(lines.size(), 1 + 14);
    EXPECT_EQ(lines.last(), "frame 13");
    EXPECT_EQ(CrashHandler::exceptionDetail("E", "why", {"a"}), "E: why\na");
}

} // namespace
} // namespace tx
