/*
 * Tests the parts that run ffmpeg and read its output: LineSplitter turns raw reads into lines,
 * and FfmpegRunner finds the duration, progress and last useful line in them. The rest starts real
 * processes to check how a runner ends: when it is deleted, when its own process is killed, and
 * when the program can't start. The kill test runs this test binary a second time, with a disabled
 * test as the editor's side, and learns the program's process id through a pipe.
 */
#include "media/ffmpeg_runner.h"
#include "media/line_splitter.h"

#include "media_test_support.h"
#include "support/test_support.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tx {
namespace {

// The reads are pushed one by one as given, so where a case cuts its bytes is part of the test.
struct SplitCase {
    const char* name;
    std::vector<QByteArray> reads;
    QStringList lines;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineSplitting : public testing::TestWithParam<SplitCase> { };

TEST_P(LineSplitting, GivesWholeLinesWhateverTheReads)
{
    LineSplitter splitter;
    QStringList got;
    for (const QByteArray& read : GetParam().reads)
        got += splitter.push(read);
    // Gives the last line when no separator ended it, like "next" in the first case.
    got += splitter.finish();
    EXPECT_EQ(got, GetParam().lines);
}

// The byte sequences in AllSeparators are U+0085, U+2028 and U+2029 in UTF-8. The literals are
// broken after them because a hex escape takes in every hex digit that follows: \x85e would be one
// escape. Neither \r\n nor \n\n gives an empty line. A separator or character cut between reads
// must wait for its remaining bytes, and a line that isn't valid UTF-8 is dropped without harming
// its neighbours.
INSTANTIATE_TEST_SUITE_P(Reads, LineSplitting,
    testing::Values(SplitCase {"DurationCutInTwo", {"  Dura", "tion: 00:00:10.00, start: 0\nnext"},
                        {"  Duration: 00:00:10.00, start: 0", "next"}},
        SplitCase {"AllSeparators",
            {"a\r\nb\vc\fd\xC2\x85"
             "e\xE2\x80\xA8"
             "f\xE2\x80\xA9g\n\n"},
            {"a", "b", "c", "d", "e", "f", "g"}},
        SplitCase {"SeparatorCutInTwo",
            {"a\xE2\x80",
                "\xA8"
                "b"},
            {"a", "b"}},
        SplitCase {"CharacterCutInTwo", {"caf\xC3", "\xA9\n"}, {QString::fromUtf8("caf\xC3\xA9")}},
        SplitCase {"InvalidLineDropped", {"ok\n\xFF\xFE\nalso ok"}, {"ok", "also ok"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(FfmpegRunner, ReadsTheDurationOnceFromTheLog)
{
    // 01:02:03.50 is 3600 + 120 + 3.5 = 3723.5 seconds. The match is case-sensitive, and N/A gives
    // no value rather than zero.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"Duration: 01:02:03.50, start: 0.000000, bitrate: 1000 kb/s", 3723.5},
        {"Duration: 00:01:23.45, start: 0.000000", 83.45},
        {"Duration: N/A, start: 0.000000, bitrate: N/A", std::nullopt},
        {"Stream #0:0: Video: h264", std::nullopt},
        {"duration: 00:00:01.00", std::nullopt},
    };
    for (const auto& [line, seconds] : cases) {
        const auto got = FfmpegRunner::parseDuration(line);
        ASSERT_EQ(got.has_value(), seconds.has_value()) << line;
        if (got) {
            EXPECT_NEAR(*got, *seconds, 1e-9) << line;
        }
    }
}

TEST(FfmpegRunner, ProgressIsAFractionOfTheDurationBelowOne)
{
    // 5000000 microseconds of 10 s is 0.5. 9990000 would be 0.999 and is held at 0.99, so a
    // running job can't look finished. Zero gives no value, not a fraction of 0.
    const std::tuple<const char*, double, std::optional<double>> cases[] = {
        {"out_time_us=5000000", 10, 0.5},
        {"out_time_ms=5000000", 10, 0.5}, // also microseconds
        {"out_time_us=9990000", 10, 0.99},
        {"out_time_us=12000000", 10, 0.99},
        {"out_time_us=0", 10, std::nullopt},
        {"out_time_us=N/A", 10, std::nullopt},
        {"out_time_us=", 10, std::nullopt},
        {"out_time_us=5000000", 0, std::nullopt}, // duration not known yet
        {"out_time=00:00:05.000000", 10, std::nullopt},
    };
    for (const auto& [line, duration, expected] : cases) {
        const auto us = FfmpegRunner::parseOutTime(line);
        // Joins both steps, so a row without a value may be refused by either the parsing or the
        // division.
        const auto got = us ? FfmpegRunner::fraction(*us, duration) : std::nullopt;
        ASSERT_EQ(got.has_value(), expected.has_value()) << line;
        if (got) {
            EXPECT_NEAR(*got, *expected, 1e-12) << line;
        }
    }
}

TEST(FfmpegRunner, TheLastUsefulLineSkipsThePrompt)
{
    EXPECT_EQ(FfmpegRunner::lastUsefulLine({"x", "Input/output error", "Press [q] to stop", ""}),
        "Input/output error");
    // With nothing useful in the log the answer is an empty string.
    EXPECT_EQ(FfmpegRunner::lastUsefulLine({"Press [q] to stop"}), "");
    EXPECT_EQ(FfmpegRunner::lastUsefulLine({}), "");
}

TEST(FfmpegRunner, DestroyingARunningRunnerEndsItsChild)
{
    // The exec in the script makes tail take over the shell's process, so the id seen below is
    // that of the program itself and not of a shell with a child.
    auto dir = test::makeTempDir();
    // A program that never ends on its own and ignores its (null) input.
    const QString program = test::writeFakeFfmpeg(
        dir->path() + "/ffmpeg", dir->path() + "/argv.txt", "exec tail -f /dev/null", 0);
    bool finished = false;
    auto* runner
        = new FfmpegRunner(program, {"x"}, nullptr, [&](const FfmpegRunner::Result&) { finished = true; });
    runner->start();
    ASSERT_TRUE(test::runUntil([&] { return runner->processId() > 0; }));
    // Copied now, because the runner is gone when the id is checked. Signal 0 sends nothing and
    // only asks whether the process exists; a zombie would still count, so ESRCH shows that it was
    // also waited for.
    const auto pid = pid_t(runner->processId());
    delete runner;
    EXPECT_EQ(::kill(pid, 0), -1); // reaped: no such process
    EXPECT_EQ(errno, ESRCH);
    // Deleting the runner must not call back, since the owner may be going away too.
    EXPECT_FALSE(finished);
}

// Whether a process still runs: it exists and is not a zombie left for its new parent to reap.
bool running(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The text looks like "42 (a) b) S 1 ...", so only the last parenthesis surely ends the name.
    // The state letter stands two characters after it.
    const qsizetype close = text.lastIndexOf(')'); // the name in parentheses may hold anything
    const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : 'X';
    return state != 'Z' && state != 'X';
}

// Carries the number of the pipe's write end to the second process.
constexpr const char* parentFdVariable = "TX_RUNNER_PARENT_FD";

// The editor's side of the next test, run only in the process that test starts: a runner on a job
// of an hour, the program's process id written to the inherited pipe, then nothing until killed.
TEST(FfmpegRunnerParent, DISABLED_StartsALongJobAndWaitsToBeKilled)
{
    // The DISABLED_ prefix keeps this out of ordinary runs, and the variable keeps it from hanging
    // when disabled tests are run by hand.
    const char* fdText = std::getenv(parentFdVariable);
    if (!fdText)
        GTEST_SKIP() << "started by TheProgramEndsWhenTheEditorIsKilled";
    const int fd = std::atoi(fdText);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC); // the program must not hold the pipe open
    // -re reads the input at its own speed; without it ffmpeg would finish the hour's pattern far
    // sooner. Should the program end anyway, the callback leaves the process at once.
    FfmpegRunner runner(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
        {"-nostdin", "-v", "error", "-nostats", "-re", "-f", "lavfi", "-i",
            "testsrc2=size=64x36:rate=25:duration=3600", "-f", "null", "-"},
        nullptr, [](const FfmpegRunner::Result&) { std::_Exit(3); });
    runner.setDiesWithParent(true);
    runner.start();
    ASSERT_TRUE(test::runUntil([&] { return runner.processId() > 0; }));
    // The newline tells the reader that the number is complete.
    const std::string pid = std::to_string(runner.processId()) + "\n";
    ASSERT_EQ(::write(fd, pid.data(), pid.size()), ssize_t(pid.size()));
    ::close(fd);
    // pause() returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

TEST(FfmpegRunner, TheProgramEndsWhenTheEditorIsKilled)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "no ffmpeg program";
    // The write end stays open across exec so the new process can use it; the read end is closed
    // there.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Everything the new process needs is made before fork(): after it, only exec and its kin.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string filter = "--gtest_filter=FfmpegRunnerParent.DISABLED_StartsALongJobAndWaitsToBeKilled";
    const std::string fdSetting = std::string(parentFdVariable) + "=" + std::to_string(fds[1]);
    // These arrays only point into the strings above, which must stay unchanged until execve.
    std::vector<char*> argv {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
        const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(fdSetting.c_str()));
    env.push_back(nullptr);
    // Named for its part in the test: it is the parent of the ffmpeg program, and a child of this
    // process.
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execve(self.c_str(), argv.data(), env.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // This process has closed its write end, so if the other side dies early the read ends with 0
    // instead of blocking.
    std::string text;
    char buffer[32];
    // One line; the end of the pipe is not waited for, in case anything else still holds it.
    while (text.find('\n') == std::string::npos) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    // Text without a number gives 0. That is checked only after the child has been killed and
    // waited for, so a failure leaves no process behind, and before any kill(), where 0 would mean
    // this whole process group.
    const pid_t program = pid_t(std::atol(text.c_str()));
    ::kill(parent, SIGKILL);
    int status = 0;
    ::waitpid(parent, &status, 0);
    ASSERT_GT(program, 0) << "the editor's side wrote no process id";

    // The kernel sends the signal as the parent dies; give it a generous bound to land.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running(program) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once and kept, because the program is then killed so that it can't run on for an hour
    // after a failed test.
    const bool survived = running(program);
    if (survived)
        ::kill(program, SIGKILL);
    EXPECT_FALSE(survived) << "the ffmpeg program outlived the editor";
}

TEST(FfmpegRunner, AProgramThatCannotStartIsReportedFromTheEventLoop)
{
    std::optional<FfmpegRunner::Result> result;
    FfmpegRunner runner(
        "/nonexistent/ffmpeg", {}, nullptr, [&](const FfmpegRunner::Result& r) { result = r; });
    runner.start();
    // start() must return before the failure is reported, so a caller is never called back in the
    // middle of its own call.
    EXPECT_FALSE(result);
    ASSERT_TRUE(test::runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->started);
    EXPECT_FALSE(result->startError.isEmpty());
}

} // namespace
} // namespace tx
