/*
 * Applies two light filters by name and checks single pixels of the rendered result against values
 * worked out from the parameters. The sunbeams test probes the core, a point past the halo and a
 * ring between them; the spotlight test compares the pixel under the light with a far corner, then
 * turns the light off.
 */
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

namespace tx::test {

TEST(SunbeamsGenerator, ABrightSunAndRaysThatFadeOut)
{
    const Image sun = Filter::apply("CISunbeamsGenerator",
        {{"inputCenter", ImageVector(50, 50)}, {"inputColor", ImageColor {1, 0.8, 0.4, 1}},
            {"inputSunRadius", 10.0}, {"inputMaxStriationRadius", 2.0}, {"inputStriationStrength", 0.8},
            {"inputTime", 0.3}});
    ASSERT_FALSE(sun.isNull());
    const Pixel core = pixelAt(sun, 50, 50);
    EXPECT_FLOAT_EQ(core.r, 1);
    EXPECT_FLOAT_EQ(core.g, 0.8f);
    EXPECT_FLOAT_EQ(core.a, 1);
    // Beyond the halo (10 + 2·10 px) nothing; inside it rays of varying strength.
    EXPECT_EQ(pixelAt(sun, 50, 85), (Pixel {}));
    // The bounds start reversed, so the first sample sets both. The 64 samples lie on a circle of
    // radius 15, outside the sun's 10 and inside the halo's 30.
    float lo = 1, hi = 0;
    for (int a = 0; a < 64; ++a) {
        const double r = 15, th = a * 2 * 3.14159265 / 64;
        const Pixel p = pixelAt(sun, int(50 + r * std::cos(th)), int(50 + r * std::sin(th)));
        lo = std::min(lo, p.a);
        hi = std::max(hi, p.a);
    }
    EXPECT_GT(hi - lo, 0.1f);
}

TEST(SpotLight, BrightestUnderTheLightAndDarkFarFromIt)
{
    const Image grey = Image::color({0.5, 0.5, 0.5, 1}).cropped({0, 0, 200, 100});
    const Image lit = Filter::apply("CISpotLight",
        {{"inputImage", grey}, {"inputLightPosition", ImageVector(100, 50, 100)},
            {"inputLightPointsAt", ImageVector(100, 50, 0)}, {"inputBrightness", 2.0},
            {"inputConcentration", 0.2}, {"inputColor", ImageColor::white()}});
    EXPECT_EQ(lit.extent(), grey.extent());
    EXPECT_NEAR(pixelAt(lit, 100, 50).r, 1.0, 1e-3); // 0.5 × 2, straight under the light
    EXPECT_LT(pixelAt(lit, 2, 2).r, 0.1f);
    EXPECT_EQ(pixelAt(lit, 2, 2).a, 1);
    // No brightness leaves opaque black: the light scales colour and keeps alpha.
    const Image dark = Filter::apply("CISpotLight", {{"inputImage", grey}, {"inputBrightness", 0.0}});
    EXPECT_EQ(pixelAt(dark, 20, 20), (Pixel {0, 0, 0, 1}));
}

} // namespace tx::test
