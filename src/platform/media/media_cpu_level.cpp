#include "platform/media/media_cpu_level.h"

#include <mutex>

extern "C" {
#include <libavutil/cpu.h>
}

namespace tx {

namespace {

// FFmpeg's x86 flags above the plain level (x86-64's SSE2), each with the ffmpeg program's name for
// it ("" where it has none) and the lowest level that has it. What is not listed (MMX, SSE, SSE2,
// CMOV and the "slow" hints of those) every level keeps.
struct FfmpegFlag {
    int flag;
    const char* name;
    CpuLevel from;
};
constexpr FfmpegFlag kFfmpegFlags[] = {
    {AV_CPU_FLAG_SSE3, "sse3", CpuLevel::V3},
    {AV_CPU_FLAG_SSE3SLOW, "sse3slow", CpuLevel::V3},
    {AV_CPU_FLAG_SSSE3, "ssse3", CpuLevel::V3},
    {AV_CPU_FLAG_SSSE3SLOW, "", CpuLevel::V3},
    {AV_CPU_FLAG_ATOM, "atom", CpuLevel::V3},
    {AV_CPU_FLAG_SSE4, "sse4.1", CpuLevel::V3},
    {AV_CPU_FLAG_SSE42, "sse4.2", CpuLevel::V3},
    {AV_CPU_FLAG_AESNI, "aesni", CpuLevel::V3},
    {AV_CPU_FLAG_AVX, "avx", CpuLevel::V3},
    {AV_CPU_FLAG_AVXSLOW, "avxslow", CpuLevel::V3},
    {AV_CPU_FLAG_XOP, "xop", CpuLevel::V3},
    {AV_CPU_FLAG_FMA4, "fma4", CpuLevel::V3},
    {AV_CPU_FLAG_FMA3, "fma3", CpuLevel::V3},
    {AV_CPU_FLAG_AVX2, "avx2", CpuLevel::V3},
    {AV_CPU_FLAG_BMI1, "bmi1", CpuLevel::V3},
    {AV_CPU_FLAG_BMI2, "bmi2", CpuLevel::V3},
    {AV_CPU_FLAG_SLOW_GATHER, "slowgather", CpuLevel::V3},
    {AV_CPU_FLAG_AVX512, "avx512", CpuLevel::V4},
    {AV_CPU_FLAG_AVX512ICL, "avx512icl", CpuLevel::V4},
};

} // namespace

int ffmpegCpuFlagsAt(int detected, CpuLevel level)
{
    int flags = detected;
    for (const FfmpegFlag& f : kFfmpegFlags)
        if (level < f.from)
            flags &= ~f.flag;
    return flags;
}

std::string x264AsmAt(CpuLevel level, CpuLevel processor)
{
    if (level >= processor)
        return {};
    // x264 adds its "SSE2 is fast" hint to any set with SSSE3 itself; at plain it is named.
    return level == CpuLevel::Plain ? "SSE2Fast" : level == CpuLevel::V3 ? "AVX2" : "";
}

std::string x265AsmAt(CpuLevel level, CpuLevel processor)
{
    return level < processor && level == CpuLevel::Plain ? "sse2" : "";
}

std::string ffmpegProgramCpuFlagsAt(CpuLevel level, CpuLevel processor)
{
    std::string taken;
    if (level >= processor)
        return taken;
    for (const FfmpegFlag& f : kFfmpegFlags)
        if (level < f.from && *f.name != '\0')
            taken += std::string("-") + f.name;
    return taken;
}

CpuLevel startMediaAtCpuLevel()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int detected = av_get_cpu_flags();
        const int capped = ffmpegCpuFlagsAt(detected, cpuLevel());
        if (capped != detected)
            av_force_cpu_flags(capped);
    });
    return cpuLevel();
}

} // namespace tx
