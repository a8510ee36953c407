#include "cpu_pick.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tx {

std::optional<CpuLevel> parseCpuLevel(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "plain")
        return CpuLevel::Plain;
    if (lower == "v3")
        return CpuLevel::V3;
    if (lower == "v4")
        return CpuLevel::V4;
    return std::nullopt;
}

std::string_view cpuLevelName(CpuLevel level)
{
    switch (level) {
    case CpuLevel::Plain:
        return "plain";
    case CpuLevel::V3:
        return "v3";
    case CpuLevel::V4:
        return "v4";
    }
    return "plain";
}

CpuLevel processorCpuLevel()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("x86-64-v4"))
        return CpuLevel::V4;
    if (__builtin_cpu_supports("x86-64-v3"))
        return CpuLevel::V3;
#endif
    return CpuLevel::Plain;
}

namespace {

CpuLevel levelForThisRun()
{
    std::optional<CpuLevel> asked;
    if (const char* text = std::getenv("TX_CPU_LEVEL"); text != nullptr && *text != '\0') {
        asked = parseCpuLevel(text);
        if (!asked)
            std::fprintf(stderr, "TX_CPU_LEVEL=%s names no level (plain, v3, v4); ignored\n", text);
    }
    return cappedCpuLevel(processorCpuLevel(), asked);
}

} // namespace

CpuLevel cpuLevel()
{
    static const CpuLevel level = levelForThisRun();
    return level;
}

} // namespace tx
