/*
 * Checks the two gains, one for the fade-in and one for the fade-out, that FadeGain::at gives for
 * a position in a clip. One parameterised test runs over a table whose rows hold the fade lengths,
 * the duration, the local time and the two expected gains.
 */
#include "model/fade_gain.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

struct FadeCase {
    const char* name;
    double fadeIn, fadeOut, duration, local;
    double in, out;
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FadeGainAt : public testing::TestWithParam<FadeCase> { };

TEST_P(FadeGainAt, RampsEachFadeOverItsOwnLength)
{
    const FadeCase& c = GetParam();
    const FadeGain g = FadeGain::at(c.fadeIn, c.fadeOut, c.duration, c.local);
    EXPECT_DOUBLE_EQ(g.in, c.in);
    EXPECT_DOUBLE_EQ(g.out, c.out);
}

// The fade-out is measured back from the end: with length 4 and duration 10 it begins at 6, so at
// 7 the gain is (10 - 7) / 4 = 0.75.
INSTANTIATE_TEST_SUITE_P(Cases, FadeGainAt,
    testing::Values(FadeCase {"NoFades", 0, 0, 10, 0, 1, 1},
        FadeCase {"NegativeLengthsAreNoFades", -1, -1, 10, 0.5, 1, 1},
        FadeCase {"FadeInStartsSilent", 2, 0, 10, 0, 0, 1}, FadeCase {"FadeInHalfway", 2, 0, 10, 1, 0.5, 1},
        FadeCase {"FadeInDone", 2, 0, 10, 2, 1, 1},
        FadeCase {"BeforeTheClipNeverBelowZero", 2, 0, 10, -1, 0, 1},
        FadeCase {"FadeOutNotYet", 0, 4, 10, 6, 1, 1}, FadeCase {"FadeOutQuarter", 0, 4, 10, 7, 1, 0.75},
        FadeCase {"FadeOutEndsSilent", 0, 4, 10, 10, 1, 0},
        FadeCase {"PastTheEndNeverBelowZero", 0, 4, 10, 11, 1, 0},
        FadeCase {"OverlappingFadesBothApply", 4, 4, 4, 1, 0.25, 0.75}),
    [](const testing::TestParamInfo<FadeCase>& i) { return i.param.name; });

} // namespace
} // namespace tx
