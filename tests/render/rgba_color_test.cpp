/*
 * Checks the two conversions between a stored RGBA and a QColor: lbColor goes to the interface,
 * rgbaFromLbColor comes back, and expectNear compares the result channel by channel.
 */
#include "render/rgba_color.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tx {

namespace {

void expectNear(const RGBA& got, const RGBA& want)
{
    // QColor keeps RGB components as 16-bit integers, so a round trip can miss by about 1.5e-5;
    // exact equality would fail.
    EXPECT_NEAR(got.r, want.r, 1e-4);
    EXPECT_NEAR(got.g, want.g, 1e-4);
    EXPECT_NEAR(got.b, want.b, 1e-4);
    EXPECT_NEAR(got.a, want.a, 1e-4);
}

TEST(RgbaColor, AStoredColourRoundTripsThroughTheInterfaceColour)
{
    const RGBA box {0.03, 0.04, 0.07, 0.8};
    const QColor c = lbColor(box);
    EXPECT_EQ(c, c.toRgb()); // an RGB colour, not converted on the way
    expectNear(rgbaFromLbColor(c), box);
}

TEST(RgbaColor, ColoursOfOtherModelsAreStoredWithTheirSrgbComponents)
{
    const struct {
        QColor picked;
        RGBA stored;
    } cases[] = {
        {QColor::fromHsvF(0, 1, 1, 0.5f), {1, 0, 0, 0.5}},
        {QColor::fromHslF(1.0f / 3, 1, 0.5f), {0, 1, 0, 1}},
        {QColor::fromCmykF(1, 1, 0, 0), {0, 0, 1, 1}},
        // An extended colour beyond sRGB keeps what sRGB can hold.
        {QColor::fromRgbF(1.5f, -0.25f, 0.5f), {1, 0, 0.5, 1}},
    };
    for (const auto& c : cases)
        expectNear(rgbaFromLbColor(c.picked), c.stored);
}

TEST(RgbaColor, AColourWithoutAnSrgbFormGivesTheFallback)
{
    // A default-constructed QColor is invalid. Without a second argument the fallback is opaque
    // white; the next line passes opaque black and gets that instead.
    expectNear(rgbaFromLbColor(QColor()), {1, 1, 1, 1});
    expectNear(rgbaFromLbColor(QColor(), RGBA {0, 0, 0, 1}), {0, 0, 0, 1});
}

TEST(RgbaColor, StoredValuesOutsideTheUnitRangeDrawAtItsEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2 and 1.5 end at 1, while -1 and NaN end at 0.
    expectNear(rgbaFromLbColor(lbColor(RGBA {2, -1, nan, 1.5})), {1, 0, 0, 1});
}

} // namespace

} // namespace tx
