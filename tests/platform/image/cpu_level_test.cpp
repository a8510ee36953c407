#include "platform/image/cpu_pick.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace tx {

TEST(CpuLevel, NamesReadAsTheEnvironmentSpellsThem)
{
    EXPECT_EQ(parseCpuLevel("plain"), CpuLevel::Plain);
    EXPECT_EQ(parseCpuLevel("V3"), CpuLevel::V3);
    EXPECT_EQ(parseCpuLevel("v4"), CpuLevel::V4);
    EXPECT_EQ(parseCpuLevel(""), std::nullopt);
    EXPECT_EQ(parseCpuLevel("avx2"), std::nullopt);
    EXPECT_EQ(parseCpuLevel("v5"), std::nullopt);
    for (CpuLevel level : {CpuLevel::Plain, CpuLevel::V3, CpuLevel::V4})
        EXPECT_EQ(parseCpuLevel(cpuLevelName(level)), level);
}

TEST(CpuLevel, ACapLowersButNeverRaisesTheProcessorsLevel)
{
    struct Case {
        CpuLevel processor;
        std::optional<CpuLevel> asked;
        CpuLevel runs;
    };
    const Case cases[] = {
        {CpuLevel::V4, std::nullopt, CpuLevel::V4},
        {CpuLevel::V4, CpuLevel::V3, CpuLevel::V3},
        {CpuLevel::V4, CpuLevel::Plain, CpuLevel::Plain},
        {CpuLevel::V3, CpuLevel::V4, CpuLevel::V3},
        {CpuLevel::Plain, CpuLevel::V4, CpuLevel::Plain},
        {CpuLevel::V3, CpuLevel::Plain, CpuLevel::Plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cappedCpuLevel(c.processor, c.asked), c.runs);
}

TEST(CpuLevel, ADescriptionSaysWhenTheLevelIsCapped)
{
    EXPECT_EQ(cpuLevelDescription(CpuLevel::V4, CpuLevel::V4), "v4");
    EXPECT_EQ(cpuLevelDescription(CpuLevel::V3, CpuLevel::V3), "v3");
    EXPECT_EQ(cpuLevelDescription(CpuLevel::V3, CpuLevel::V4), "v3 (capped from v4)");
    EXPECT_EQ(cpuLevelDescription(CpuLevel::Plain, CpuLevel::V3), "plain (capped from v3)");
}

std::string levelValueRepeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A refused value comes from outside: it is quoted short, whatever its length and bytes.
TEST(CpuLevel, ARefusedValueIsQuotedShort)
{
    struct Case {
        std::string value;
        std::string quoted;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"avx2", "\"avx2\""},
        {"sixteen-letters!", "\"sixteen-letters!\""},
        {"seventeen-letters", "\"seventeen-letter\u2026\""},
        {std::string(10240, 'x'), "\"" + std::string(16, 'x') + "\u2026\""},
        // Characters, not bytes: sixteen two-byte letters stay whole.
        {levelValueRepeated("\u00e9", 17), "\"" + levelValueRepeated("\u00e9", 16) + "\u2026\""},
        // A line feed or an escape cannot start a line or drive a terminal.
        {"v3\nSTART\x1b[2J", "\"v3?START?[2J\""},
        // A letter cut short, or a byte that begins none, is no UTF-8.
        {"ab\xc3", "\"ab?\""},
        {"\xff\xfe", "\"??\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedLevelValue(c.value), c.quoted) << c.value.size() << " bytes";
}

// The image tests run again with TX_CPU_LEVEL=plain (and v3 where the processor has more): the
// level the hot loops take then follows the cap.
TEST(CpuLevel, TheRunsLevelFollowsTheEnvironment)
{
    const char* text = std::getenv("TX_CPU_LEVEL");
    const std::optional<CpuLevel> asked = text ? parseCpuLevel(text) : std::nullopt;
    if (asked) {
        EXPECT_LE(cpuLevel(), *asked);
    }
    EXPECT_LE(cpuLevel(), processorCpuLevel());
#if defined(__x86_64__)
    EXPECT_EQ(hasX86_64V3(), cpuLevel() >= CpuLevel::V3);
    EXPECT_EQ(hasX86_64V4(), cpuLevel() >= CpuLevel::V4);
#endif
}

} // namespace tx
