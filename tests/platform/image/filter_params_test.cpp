/*
 * Checks how a blur radius taken from filter parameters, and the clamp on plain numbers, treat
 * missing, out-of-range and non-finite input.
 */
#include "platform/image/filter_params.h"

#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

struct RadiusCase {
    const char* name;
    FilterParams params;
    double radius;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RadiusCase's namespace.
void PrintTo(const RadiusCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedRadius : public testing::TestWithParam<RadiusCase> { };

TEST_P(BoundedRadius, HoldsADocumentsRadiusToWhatARenderCanAfford)
{
    // 7 is the fallback for an absent key; no other case expects it, so a wrongly used fallback
    // shows up.
    EXPECT_DOUBLE_EQ(GetParam().params.radius(7), GetParam().radius);
}

// A key that is present but NaN or infinite gives 0, not the fallback 7.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedRadius,
    testing::Values(RadiusCase {"Missing", {}, 7}, RadiusCase {"InRange", {{"inputRadius", 12.5}}, 12.5},
        RadiusCase {"Negative", {{"inputRadius", -3.0}}, 0},
        RadiusCase {"Huge", {{"inputRadius", 1e12}}, FilterParams::kMaxRadius},
        RadiusCase {"NotANumber", {{"inputRadius", std::numeric_limits<double>::quiet_NaN()}}, 0},
        RadiusCase {"Infinite", {{"inputRadius", std::numeric_limits<double>::infinity()}}, 0}),
    [](const testing::TestParamInfo<RadiusCase>& i) { return i.param.name; });

TEST(Bounded, ClampsFiniteValuesAndReplacesTheOthers)
{
    EXPECT_DOUBLE_EQ(bounded(5, 0, 2, 1), 2);
    EXPECT_DOUBLE_EQ(bounded(-5, -1, 2, 1), -1);
    EXPECT_DOUBLE_EQ(bounded(std::numeric_limits<double>::quiet_NaN(), 0, 2, 1), 1);
    // Negative infinity gives the replacement 1, not the lower bound 0.
    EXPECT_DOUBLE_EQ(bounded(-std::numeric_limits<double>::infinity(), 0, 2, 1), 1);
}

} // namespace
} // namespace tx
