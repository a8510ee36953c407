/*
 * Checks the colour engines by the pixels they give. One parameterised suite asks that neutral
 * settings leave a picture as it was, another that a stored style number turns into a valid index.
 * The single tests compare the ramp picture or flat colours with values worked out by hand or made
 * by the plain filter.
 */
#include "effect_test_support.h"

namespace tx::test {

namespace {
const PixelRect kAll {0, 0, 64, 36};
}

// One engine at settings that should change nothing. The name becomes part of the test's name, so
// GoogleTest accepts only letters, digits and underscores in it.
struct IdentityCase {
    const char* name;
    const char* id;
    RenderContext::Params p;
};

class ColorIdentity : public testing::TestWithParam<IdentityCase> { };

TEST_P(ColorIdentity, LeavesThePictureAsItWas)
{
    const IdentityCase c = GetParam();
    const Image in = rampPicture();
    // The tolerance leaves room for float rounding, so an engine may still run its arithmetic at
    // neutral settings.
    EXPECT_LT(maxDifference(renderEngine(c.id, in, c.p), in, kAll), 2e-6) << c.id;
}

// An empty parameter list tests the engine's own defaults; the other cases set the neutral value
// by hand.
INSTANTIATE_TEST_SUITE_P(Cases, ColorIdentity,
    testing::Values(IdentityCase {"vibranceAmountZero", "vibrance", {{"a", 0.0}}},
        IdentityCase {"temperatureAtNeutral", "temp", {{"k", 6500.0}, {"tint", 0.0}}},
        IdentityCase {"liftGammaGainDefaults", "lgg", {}},
        IdentityCase {"splitToneAmountZero", "splittone", {{"amt", 0.0}}},
        IdentityCase {"curveAmountZero", "curve", {{"amt", 0.0}}},
        IdentityCase {"exposureZero", "exposure", {}}, IdentityCase {"hueZero", "hue", {}},
        IdentityCase {"gammaOne", "gamma", {}}, IdentityCase {"duotoneMixZero", "duotone", {{"mix", 0.0}}},
        IdentityCase {"invertMixZero", "invert", {{"mix", 0.0}}},
        IdentityCase {"thermalMixZero", "thermal", {{"mix", 0.0}}},
        IdentityCase {"photoMixZero", "photofx", {{"mix", 0.0}}}),
    [](const testing::TestParamInfo<IdentityCase>& i) { return i.param.name; });

TEST(ColorEngines, VibranceAtItsDefaultChangesThePicture)
{
    // Backs up the zero-amount case above: an engine that ignored its amount and returned the
    // input would pass there but fail here.
    const Image in = rampPicture();
    EXPECT_GT(maxDifference(renderEngine("vibrance", in, {{"a", 0.4}}), in, kAll), 0.01);
}

struct StyleCase {
    double style;
    int index;
};

class PhotoStyleIndex : public testing::TestWithParam<StyleCase> { };

TEST_P(PhotoStyleIndex, TruncatesAndLimits)
{
    // The fraction is cut off, 3.9 to 3, and the result held within 0 to 7. NaN gives 0 and
    // infinity 7, so both need handling before the conversion to int, which C++ leaves undefined
    // for them.
    EXPECT_EQ(photoStyleIndex(GetParam().style), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhotoStyleIndex,
    testing::Values(StyleCase {0, 0}, StyleCase {3.9, 3}, StyleCase {7, 7}, StyleCase {12, 7},
        StyleCase {-0.5, 0}, StyleCase {-3, 0}, StyleCase {NAN, 0}, StyleCase {INFINITY, 7}),
    [](const testing::TestParamInfo<StyleCase>& i) {
        return std::string("case").append(std::to_string(i.index));
    });

TEST(ColorEngines, PhotoStyleThreePointNineIsMono)
{
    const Image in = rampPicture();
    const Image out = renderEngine("photofx", in, {{"style", 3.9}});
    // Style 3.9 must act as index 3; rounding to 4 would pick another look and miss the plain
    // filter's pixels.
    EXPECT_LT(maxDifference(out, f("CIPhotoEffectMono", in), kAll), 1e-6);
    const Pixel p = pixelAt(out, 50, 10);
    EXPECT_NEAR(p.r, p.g, 1e-5);
    EXPECT_NEAR(p.g, p.b, 1e-5);
}

TEST(ColorEngines, BlackAndWhiteNormalisesItsChannelWeights)
{
    // Red filter alone: the grey is the red channel (before contrast 1, which changes nothing).
    const Image in = rampPicture();
    const Image out = renderEngine("mono", in, {{"r", 1.0}, {"g", 0.0}, {"b", 0.0}, {"c", 1.0}});
    const Pixel s = pixelAt(in, 40, 20), o = pixelAt(out, 40, 20);
    EXPECT_NEAR(o.r, s.r, 1e-5);
    EXPECT_NEAR(o.g, s.r, 1e-5);
    // All weights 0: the sum is taken as 0.01 and the grey is black before the contrast step.
    const Pixel black
        = pixelAt(renderEngine("mono", in, {{"r", 0.0}, {"g", 0.0}, {"b", 0.0}, {"c", 1.0}}), 40, 20);
    EXPECT_NEAR(black.r, 0, 1e-6);
}

TEST(ColorEngines, LiftGammaGainTrimsRedAndBlueOnly)
{
    const Image in = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 4, 4});
    const Pixel o = pixelAt(renderEngine("lgg", in, {{"gr", 0.2}, {"lb", 0.1}}), 1, 1);
    EXPECT_NEAR(o.r, 0.6, 1e-5); // 0.5 × 1.2
    EXPECT_NEAR(o.g, 0.5, 1e-5);
    EXPECT_NEAR(o.b, 0.55, 1e-5); // 0.5 + 0.1 × 0.5
}

TEST(ColorEngines, SelectiveColorKeepsRedAndGreysGreen)
{
    const Image red = Image::color({1, 0, 0, 1}).cropped({0, 0, 2, 2});
    const Image green = Image::color({0, 1, 0, 1}).cropped({0, 0, 2, 2});
    EXPECT_EQ(pixelAt(renderEngine("selective", red), 0, 0), (Pixel {1, 0, 0, 1}));
    const Pixel g = pixelAt(renderEngine("selective", green), 0, 0);
    EXPECT_NEAR(g.r, g.g, 1e-6);
}

TEST(ColorEngines, AbsentKernelsLeaveThePictureUnchanged)
{
    const Image in = rampPicture();
    const auto absent = test::kernelsAbsent();
    // Stricter than comparing pixels: without its kernel the engine must hand back the input
    // itself, with no step added.
    for (const char* id : {"lgg", "splittone", "fade", "selective"})
        EXPECT_TRUE(renderEngine(id, in).sameRecipe(in)) << id;
}

} // namespace tx::test
