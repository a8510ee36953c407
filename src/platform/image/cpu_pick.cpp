/*
 * Settles once which instruction set level the hot loops take, and words levels and rejected
 * settings for messages. The first call of cpuLevel reads TX_CPU_LEVEL, parses it, asks the
 * processor and keeps the lower of the two. Later calls return the kept value, so changing the
 * environment afterwards has no effect.
 */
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
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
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

std::string cpuLevelDescription(CpuLevel level, CpuLevel processor)
{
    std::string text(cpuLevelName(level));
    if (level < processor)
        text += " (capped from " + std::string(cpuLevelName(processor)) + ")";
    return text;
}

std::string quotedLevelValue(std::string_view text)
{
    constexpr int kShown = 16;
    std::string quoted = "\"";
    std::size_t at = 0;
    for (int shown = 0; at < text.size() && shown < kShown; ++shown) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the UTF-8 sequence; 0 marks a byte that can't start
        // one.
        const std::size_t length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0            ? 2
            : (lead & 0xF0) == 0xE0            ? 3
            : (lead & 0xF8) == 0xF0            ? 4
                                               : 0;
        // The length test comes first, so the loop below never reads past the end of text.
        bool whole = length > 0 && at + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
        if (!whole || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
            quoted += '?';
            ++at;
        } else {
            quoted.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size())
        quoted += "\u2026";
    return quoted + '"';
}

CpuLevel processorCpuLevel()
{
#if defined(__x86_64__)
    // Highest first: a processor with v4 also supports v3.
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
    // An empty value counts as unset and prints no message.
    if (const char* text = std::getenv("TX_CPU_LEVEL"); text != nullptr && *text != '\0') {
        asked = parseCpuLevel(text);
        if (!asked)
            std::fprintf(stderr, "TX_CPU_LEVEL %s names no level (plain, v3, v4); ignored\n",
                quotedLevelValue(text).c_str());
    }
    return cappedCpuLevel(processorCpuLevel(), asked);
}

} // namespace

CpuLevel cpuLevel()
{
    // Initialised once even when threads race here, so the message for a bad value isn't repeated.
    static const CpuLevel level = levelForThisRun();
    return level;
}

} // namespace tx
