#include "platform/image/cpu_pick.h"

#include <cstdlib>
#include <gtest/gtest.h>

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
