#include "media/ffmpeg_runner.h"
#include "media/line_splitter.h"

#include "media_test_support.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>

namespace tx {
namespace {

struct SplitCase {
    const char* name;
    std::vector<QByteArray> reads;
    QStringList lines;
};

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
    got += splitter.finish();
    EXPECT_EQ(got, GetParam().lines);
}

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
    EXPECT_EQ(FfmpegRunner::lastUsefulLine({"Press [q] to stop"}), "");
    EXPECT_EQ(FfmpegRunner::lastUsefulLine({}), "");
}

TEST(FfmpegRunner, DestroyingARunningRunnerEndsItsChild)
{
    auto dir = test::makeTempDir();
    // A program that never ends on its own and ignores its (null) input.
    const QString program = test::writeFakeFfmpeg(
        dir->path() + "/ffmpeg", dir->path() + "/argv.txt", "exec tail -f /dev/null", 0);
    bool finished = false;
    auto* runner
        = new FfmpegRunner(program, {"x"}, nullptr, [&](const FfmpegRunner::Result&) { finished = true; });
    runner->start();
    ASSERT_TRUE(test::runUntil([&] { return runner->processId() > 0; }));
    const auto pid = pid_t(runner->processId());
    delete runner;
    EXPECT_EQ(::kill(pid, 0), -1); // reaped: no such process
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(finished);
}

TEST(FfmpegRunner, AProgramThatCannotStartIsReportedFromTheEventLoop)
{
    std::optional<FfmpegRunner::Result> result;
    FfmpegRunner runner(
        "/nonexistent/ffmpeg", {}, nullptr, [&](const FfmpegRunner::Result& r) { result = r; });
    runner.start();
    EXPECT_FALSE(result);
    ASSERT_TRUE(test::runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->started);
    EXPECT_FALSE(result->startError.isEmpty());
}

} // namespace
} // namespace tx
