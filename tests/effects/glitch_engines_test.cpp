/*
 * Checks the glitch engines by their output: each is rendered from a small ramp or grey picture at
 * chosen times, then its extent, its pixels or its difference from another render is tested. Times
 * and settings are picked on either side of a threshold, so that a shifted threshold fails. The
 * roll is tested as plain arithmetic without drawing, and the tape's bleed through two render
 * rectangles of one image.
 */
#include "effect_test_support.h"

namespace tx::test {

namespace {

// Neighbouring channels may differ by 1e-5 for float rounding; an empty grid counts as grey.
bool isGrey(const PixelGrid& g)
{
    for (const Pixel& p : g.px)
        if (std::abs(p.r - p.g) > 1e-5 || std::abs(p.g - p.b) > 1e-5)
            return false;
    return true;
}
} // namespace

class GlitchEngine : public testing::TestWithParam<const char*> { };

TEST_P(GlitchEngine, StaysWithinTheInputAndFinite)
{
    const Image in = rampPicture();
    for (const double t : {0.0, 0.5, 1.7}) {
        const Image out = renderEngine(GetParam(), in, {}, t);
        // The intersection equals the output's extent only if no part of it lies outside the
        // input.
        EXPECT_EQ(out.extent().intersected(in.extent()), out.extent()) << GetParam();
        for (const Pixel& p : renderGrid(out, kFrame).px)
            ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a));
    }
}

// Each string is both the engine's id and the test's name, so a new id may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, GlitchEngine,
    testing::Values("rgbsplit", "scan", "blocks", "vhs", "noise", "signal", "datamelt"),
    [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(GlitchEngines, SplitWithoutJitterIsStillAndFullJitterStartsAtFourTenths)
{
    const Image in = rampPicture();
    const Image still = renderEngine("rgbsplit", in, {{"amt", 10.0}}, 0);
    EXPECT_EQ(maxDifference(renderEngine("rgbsplit", in, {{"amt", 10.0}}, 1.37), still, kFrame), 0);
    // At time 0 full jitter scales the amount by 0.4, so 10 draws as 4.
    EXPECT_LT(maxDifference(renderEngine("rgbsplit", in, {{"amt", 10.0}, {"jitter", 1.0}}, 0),
                  renderEngine("rgbsplit", in, {{"amt", 4.0}}, 0), kFrame),
        1e-6);
}

TEST(GlitchEngines, StaticNoiseAmountAndColour)
{
    const Image in = rampPicture();
    EXPECT_LT(maxDifference(renderEngine("noise", in, {{"amt", 0.0}}, 0.4), in, kFrame), 1e-6);
    // Over a grey picture, grey noise overlays to grey; coloured noise does not.
    const Image grey = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 64, 36});
    // 0.49 and 0.5 straddle the switch to coloured noise.
    EXPECT_TRUE(
        isGrey(renderGrid(renderEngine("noise", grey, {{"amt", 1.0}, {"color", 0.49}}, 0.4), kFrame)));
    EXPECT_FALSE(
        isGrey(renderGrid(renderEngine("noise", grey, {{"amt", 1.0}, {"color", 0.5}}, 0.4), kFrame)));
}

struct Roll {
    const char* name;
    double t, amt, height, offset;
};

class BadSignalRoll : public testing::TestWithParam<Roll> { };

TEST_P(BadSignalRoll, Offset)
{
    EXPECT_NEAR(badSignalRoll(GetParam().t, GetParam().amt, GetParam().height), GetParam().offset, 1e-9);
}

// Inside the window, where sin 3t is above 0.92, the offset is 90 · t · amt modulo the height: 90
// · 0.5 · 1 = 45 wraps at 40 to 5. At 0.3 s, sin 0.9 is about 0.78, so there is no roll.
INSTANTIATE_TEST_SUITE_P(All, BadSignalRoll,
    testing::Values(Roll {"StartHasNone", 0, 0.5, 1080, 0}, Roll {"HalfSecond", 0.5, 0.5, 1080, 22.5},
        Roll {"OutsideTheWindow", 0.3, 0.5, 1080, 0}, Roll {"WrapsAtTheHeight", 0.5, 1, 40, 5},
        Roll {"NextPeriod", 0.5 + 2 * std::numbers::pi / 3, 1, 1080, 90 * (0.5 + 2 * std::numbers::pi / 3)}),
    [](const testing::TestParamInfo<Roll>& i) { return std::string(i.param.name); });

TEST(GlitchEngines, DataMeltChangesSixTimesASecond)
{
    const Image in = rampPicture();
    // The noise follows floor(6t): 0.17 and 0.33 both give 1, while 0.34 gives 2.
    const Image a = renderEngine("datamelt", in, {}, 0.17);
    EXPECT_EQ(maxDifference(renderEngine("datamelt", in, {}, 0.33), a, kFrame), 0);
    EXPECT_GT(maxDifference(renderEngine("datamelt", in, {}, 0.34), a, kFrame), 0);
}

// The bleed reads 1 to 2·(5·wear + 3) pixels to the left: 16 at full wear, more than the 12 a
// fixed margin would give. Its region of interest covers every read, so a narrow rectangle renders
// exactly as it does inside a wider one.
TEST(GlitchEngines, VhsBleedRegionCoversEveryReadAboveWearSixTenths)
{
    const Image in = rampPicture(96, 36);
    // The farthest reads are 11, 13 and 16 pixels, on both sides of 12.
    for (const double wear : {0.5, 0.7, 1.0}) {
        const Image out = vhsBleed(in, wear);
        const PixelGrid wide = renderGrid(out, {0, 0, 96, 36});
        // From column 40 the farthest read lands on column 24, still inside the picture, so edge
        // handling cannot hide a region that is too small.
        const PixelGrid narrow = renderGrid(out, {40, 0, 4, 36});
        for (int y = 0; y < 36; ++y)
            for (int x = 40; x < 44; ++x)
                ASSERT_EQ(narrow.at(x, y), wide.at(x, y)) << wear << " at " << x << ", " << y;
    }
}

} // namespace tx::test
