#include "platform/media/ffmpeg_support.h"
#include "platform/media/media_cpu_level.h"
#include "platform/media/movie_writer.h"
#include "support/test_support.h"

#include <QString>
#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/cpu.h>
}

namespace tx {
namespace {

constexpr int kAboveV3 = AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_AVX512ICL;
constexpr int kAbovePlain = kAboveV3 | AV_CPU_FLAG_SSE3 | AV_CPU_FLAG_SSSE3 | AV_CPU_FLAG_SSE4
    | AV_CPU_FLAG_SSE42 | AV_CPU_FLAG_AESNI | AV_CPU_FLAG_AVX | AV_CPU_FLAG_FMA3 | AV_CPU_FLAG_AVX2
    | AV_CPU_FLAG_BMI1 | AV_CPU_FLAG_BMI2;
constexpr int kPlainFlags
    = AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2 | AV_CPU_FLAG_CMOV;

// What FFmpeg finds on an AVX-512 processor with Ice Lake's extensions, on one with AVX2, and on
// an old one.
constexpr int kFoundV4 = kPlainFlags | kAbovePlain;
constexpr int kFoundV3 = kPlainFlags | (kAbovePlain & ~kAboveV3);

TEST(MediaCpuLevel, FfmpegKeepsOnlyTheFlagsOfTheLevel)
{
    struct Case {
        int detected;
        CpuLevel level;
        int kept;
    };
    const Case cases[] = {
        {kFoundV4, CpuLevel::V4, kFoundV4},
        {kFoundV4, CpuLevel::V3, kFoundV3},
        {kFoundV4, CpuLevel::Plain, kPlainFlags},
        {kFoundV3, CpuLevel::V3, kFoundV3},
        {kFoundV3, CpuLevel::Plain, kPlainFlags},
        {kPlainFlags, CpuLevel::V4, kPlainFlags},
        // A processor's "slow" hints go with the sets they speak of.
        {kFoundV3 | AV_CPU_FLAG_AVXSLOW | AV_CPU_FLAG_SLOW_GATHER, CpuLevel::Plain, kPlainFlags},
        {kPlainFlags | AV_CPU_FLAG_SSE2SLOW, CpuLevel::Plain, kPlainFlags | AV_CPU_FLAG_SSE2SLOW},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ffmpegCpuFlagsAt(c.detected, c.level), c.kept)
            << std::hex << c.detected << " at " << cpuLevelName(c.level);
}

// The encoders and the ffmpeg program beside a bench are told only when the run is capped.
TEST(MediaCpuLevel, EncodersAndTheFfmpegProgramAreToldTheCap)
{
    struct Case {
        CpuLevel level, processor;
        std::string x264, x265, program;
    };
    const Case cases[] = {
        {CpuLevel::V4, CpuLevel::V4, "", "", ""},
        {CpuLevel::V3, CpuLevel::V3, "", "", ""},
        {CpuLevel::Plain, CpuLevel::Plain, "", "", ""},
        {CpuLevel::V3, CpuLevel::V4, "AVX2", "", "-avx512-avx512icl"},
        {CpuLevel::Plain, CpuLevel::V4, "SSE2Fast", "sse2",
            "-sse3-sse3slow-ssse3-atom-sse4.1-sse4.2-aesni-avx-avxslow-xop-fma4-fma3-avx2-bmi1-bmi2-"
            "slowgather"
            "-avx512-avx512icl"},
        {CpuLevel::Plain, CpuLevel::V3, "SSE2Fast", "sse2",
            "-sse3-sse3slow-ssse3-atom-sse4.1-sse4.2-aesni-avx-avxslow-xop-fma4-fma3-avx2-bmi1-bmi2-"
            "slowgather"
            "-avx512-avx512icl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cpuLevelName(c.level)) + " on " + std::string(cpuLevelName(c.processor)));
        EXPECT_EQ(x264AsmAt(c.level, c.processor), c.x264);
        EXPECT_EQ(x265AsmAt(c.level, c.processor), c.x265);
        EXPECT_EQ(ffmpegProgramCpuFlagsAt(c.level, c.processor), c.program);
    }
    // The program reads the flags it is told to take off as FFmpeg's own names.
    for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::V3}) {
        unsigned flags = unsigned(kFoundV4);
        ASSERT_GE(av_parse_cpu_caps(&flags, ffmpegProgramCpuFlagsAt(level, CpuLevel::V4).c_str()), 0);
        EXPECT_EQ(int(flags), ffmpegCpuFlagsAt(kFoundV4, level)) << cpuLevelName(level);
    }
}

// x264's own report of the instruction sets it took, caught from FFmpeg's log while a writer opens.
std::mutex x264LineLock;
std::string x264CapabilitiesLine;

void catchX264Capabilities(void*, int, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    const std::string text(line);
    if (text.find("using cpu capabilities") != std::string::npos) {
        const std::lock_guard lock(x264LineLock);
        x264CapabilitiesLine = text;
    }
}

// Run again by CTest at TX_CPU_LEVEL=v3 and plain: FFmpeg's and x264's code then stay within the
// level, as the project's loops do.
TEST(MediaCpuLevel, FfmpegAndX264RunAtTheRunsLevel)
{
    const CpuLevel level = startMediaAtCpuLevel();
    EXPECT_EQ(level, cpuLevel());
    const int flags = av_get_cpu_flags();
    EXPECT_EQ(flags, ffmpegCpuFlagsAt(flags, level)) << std::hex << flags;
    if (level <= CpuLevel::V3) {
        EXPECT_EQ(flags & kAboveV3, 0) << std::hex << flags;
    }
    if (level == CpuLevel::Plain) {
        EXPECT_EQ(flags & kAbovePlain, 0) << std::hex << flags;
    }

    auto dir = tx::test::makeTempDir();
    ff::initialise(); // its quieting of the log comes before ours is raised
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_INFO);
    av_log_set_callback(catchX264Capabilities);
    MovieWriter::VideoSettings video;
    video.size = {64, 64};
    video.preset = QStringLiteral("ultrafast");
    MediaError error;
    auto writer = MovieWriter::create(
        dir->path() + QStringLiteral("/level.mp4"), MovieWriter::Container::mp4, video, std::nullopt, &error);
    av_log_set_callback(av_log_default_callback);
    av_log_set_level(logLevel);
    ASSERT_TRUE(writer) << error.message.toStdString();
    const std::lock_guard lock(x264LineLock);
    ASSERT_NE(x264CapabilitiesLine, "");
    if (level <= CpuLevel::V3) {
        EXPECT_EQ(x264CapabilitiesLine.find("AVX512"), std::string::npos) << x264CapabilitiesLine;
    }
    if (level == CpuLevel::Plain) {
        EXPECT_EQ(x264CapabilitiesLine.find("AVX"), std::string::npos) << x264CapabilitiesLine;
    }
    if (level == CpuLevel::V3) {
        EXPECT_NE(x264CapabilitiesLine.find("AVX2"), std::string::npos) << x264CapabilitiesLine;
    }
}

} // namespace
} // namespace tx
