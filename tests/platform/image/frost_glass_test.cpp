// The frosted glass's one-pass displacement against the two filters it stands for: the displacement
// filter over the noise blurred tile by tile.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/frost_glass.h"
#include "platform/image/tile_gaussian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

// Several 256 × 64 tiles with hard edges, a transparent stripe and a half-transparent block.
Image frostPicture(int w, int h)
{
    return bgraImage(w, h, [](int x, int y) {
        const std::uint8_t a = x % 89 < 7 ? 0 : (x / 33 + y / 21) % 3 == 0 ? 128 : 255;
        return Rgba8 {std::uint8_t((x * 29 + y * 13) % 256 * a / 255), std::uint8_t((x * y) % 241 * a / 255),
            std::uint8_t(((x / 6 + y / 5) % 2) * 220 * a / 255), a};
    });
}

} // namespace

TEST(FrostedDisplacement, GivesTheDisplacementOfTheTileBlurredNoise)
{
    // 301 × 150: tiles of 256 and 45 columns. The noise covers only part of the picture and ends
    // inside it, so pixels near its edges move less and those beyond its blur's reach not at all.
    constexpr int kW = 301, kH = 150;
    const Image picture = frostPicture(kW, kH);
    const Image random = Filter::apply("CIRandomGenerator", {});
    ASSERT_FALSE(random.isNull());
    struct Case {
        ImageRect noiseRect;
        double sigma, scale;
    };
    const Case cases[] {
        {{-20, -20, 400, 250}, 1.2, 10}, // the engine's: noise over the whole picture
        {{40, 30, 200, 90}, 1.2, 10}, // noise ending inside the picture on every side
        {{40, 30, 200, 90}, 1.2, -23.5}, // moved the other way, far
        {{-5, 60, 150, 200}, 0.6, 30}, // narrower blur, partial tiles
        {{0, 0, 301, 150}, 5.0, 10}, // a blur the filters take themselves
    };
    for (const Case& c : cases) {
        const Image noise = random.transformed(AffineTransform::translation(1301, 927)).cropped(c.noiseRect);
        const Image got = frostedDisplacement(picture, noise, c.sigma, c.scale);
        const Image want = Filter::apply("CIDisplacementDistortion",
            {{"inputImage", picture}, {"inputDisplacementImage", tileGaussianBlur(noise, c.sigma)},
                {"inputScale", c.scale}});
        EXPECT_EQ(got.extent(), want.extent()) << c.sigma << " " << c.scale;
        const PixelRect all = PixelRect::covering(want.extent());
        // The same taps in the same order: only float rounding where a row's tail runs lane by lane.
        EXPECT_LT(worstDifference(renderGrid(got, all), renderGrid(want, all)), 1e-5)
            << c.sigma << " " << c.scale;
    }
}

// With a key, the noise is blurred once over all it reaches and kept: the frames after the first
// read the kept offsets and give the pixels the tiles that blur the noise themselves give, where
// the noise covers the picture and where it ends inside it (rows partly moved, rows not at all).
TEST(FrostedDisplacement, KeptNoiseGivesThePixelsOfTheNoiseBlurredInEachTile)
{
    constexpr int kW = 301, kH = 150;
    const Image picture = frostPicture(kW, kH);
    const Image random = Filter::apply("CIRandomGenerator", {});
    ASSERT_FALSE(random.isNull());
    struct Case {
        const char* key;
        ImageRect noiseRect;
        double sigma, scale;
    };
    const Case cases[] {
        {"frost-test-whole", {-20, -20, 400, 250}, 1.2, 10},
        {"frost-test-inside", {40, 30, 200, 90}, 1.2, -23.5},
        {"frost-test-edge", {-5, 60, 150, 200}, 0.6, 30},
        {"frost-test-wide", {0, 0, 301, 150}, 5.0, 10}, // a blur the filters take themselves
    };
    for (const Case& c : cases) {
        const Image noise = random.transformed(AffineTransform::translation(1301, 927)).cropped(c.noiseRect);
        const Image want = frostedDisplacement(picture, noise, c.sigma, c.scale);
        const PixelRect all = PixelRect::covering(want.extent());
        const PixelGrid wanted = renderGrid(want, all);
        for (int frame = 0; frame < 2; ++frame) {
            const Image got = frostedDisplacement(picture, noise, c.sigma, c.scale, c.key);
            EXPECT_EQ(got.extent(), want.extent()) << c.key;
            // Only float rounding where a row's tail runs lane by lane.
            EXPECT_LT(worstDifference(renderGrid(got, all), wanted), 1e-5) << c.key << " frame " << frame;
        }
    }
}

// A key promises the same noise, so a second noise under a key already used reads the first one's
// kept offsets; once the kept offsets are let go, the key's noise is blurred again.
TEST(FrostedDisplacement, ClearedOffsetsAreMadeAgain)
{
    constexpr int kW = 90, kH = 60;
    const Image picture = frostPicture(kW, kH);
    const Image random = Filter::apply("CIRandomGenerator", {});
    const ImageRect noiseRect {-10, -10, kW + 20, kH + 20};
    const Image first = random.cropped(noiseRect);
    const Image second = random.transformed(AffineTransform::translation(517, 211)).cropped(noiseRect);
    const PixelRect all = PixelRect::covering(frostedDisplacement(picture, first, 1.2, 12).extent());
    const PixelGrid ofFirst = renderGrid(frostedDisplacement(picture, first, 1.2, 12), all);
    const PixelGrid ofSecond = renderGrid(frostedDisplacement(picture, second, 1.2, 12), all);
    ASSERT_GT(worstDifference(ofFirst, ofSecond), 0.1f);
    const char* key = "frost-test-cleared";
    clearFrostOffsets();
    EXPECT_LT(
        worstDifference(renderGrid(frostedDisplacement(picture, first, 1.2, 12, key), all), ofFirst), 1e-5);
    EXPECT_LT(
        worstDifference(renderGrid(frostedDisplacement(picture, second, 1.2, 12, key), all), ofFirst), 1e-5);
    clearFrostOffsets();
    EXPECT_LT(
        worstDifference(renderGrid(frostedDisplacement(picture, second, 1.2, 12, key), all), ofSecond), 1e-5);
}

TEST(FrostedDisplacement, WithoutScaleOrNoiseIsThePicture)
{
    const Image picture = frostPicture(40, 30);
    const Image noise = Filter::apply("CIRandomGenerator", {}).cropped({0, 0, 40, 30});
    EXPECT_TRUE(frostedDisplacement(picture, noise, 1.2, 0).sameRecipe(picture));
    EXPECT_TRUE(frostedDisplacement(picture, Image(), 1.2, 10).sameRecipe(picture));
    EXPECT_TRUE(frostedDisplacement(Image(), noise, 1.2, 10).isNull());
}

} // namespace tx::test
