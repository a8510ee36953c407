#include "image_test_support.h"
#include "platform/image/filter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tx::test {

namespace {
Image patch(const ImageColor& c)
{
    return Image::color(c).cropped({0, 0, 2, 2});
}

void expectUnpremultiplied(const Pixel& p, float r, float g, float b, float a)
{
    EXPECT_NEAR(p.a, a, 1e-6);
    const float k = p.a > 0 ? 1 / p.a : 0;
    EXPECT_NEAR(p.r * k, r, 1e-5);
    EXPECT_NEAR(p.g * k, g, 1e-5);
    EXPECT_NEAR(p.b * k, b, 1e-5);
}
} // namespace

TEST(ColorFilters, WorkOnUnpremultipliedColour)
{
    // Half-transparent (0.2, 0.4, 0.6): every filter sees those values, not the premultiplied ones.
    const Image in = patch({0.2, 0.4, 0.6, 0.5});
    struct Case {
        const char* name;
        FilterParams params;
        float r, g, b, a;
    } cases[] = {
        {"CIColorInvert", {}, 0.8f, 0.6f, 0.4f, 0.5f},
        {"CIExposureAdjust", {{"inputEV", 1.0}}, 0.4f, 0.8f, 1.2f, 0.5f},
        {"CIExposureAdjust", {{"inputEV", -1.0}}, 0.1f, 0.2f, 0.3f, 0.5f},
        {"CIColorClamp",
            {{"inputMinComponents", ImageVector(0.3, 0, 0, 0)},
                {"inputMaxComponents", ImageVector(1, 1, 0.5, 1)}},
            0.3f, 0.4f, 0.5f, 0.5f},
        {"CIColorControls", {}, 0.2f, 0.4f, 0.6f, 0.5f},
        {"CIColorControls", {{"inputBrightness", 0.1}}, 0.3f, 0.5f, 0.7f, 0.5f},
        {"CIColorControls", {{"inputContrast", 2.0}}, -0.1f, 0.3f, 0.7f, 0.5f},
        {"CIColorMatrix", {}, 0.2f, 0.4f, 0.6f, 0.5f},
        {"CIColorMatrix",
            {{"inputRVector", ImageVector(0, 0, 1, 0)}, {"inputBVector", ImageVector(1, 0, 0, 0)},
                {"inputBiasVector", ImageVector(0, 0.1, 0, 0)}},
            0.6f, 0.5f, 0.2f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectUnpremultiplied(pixelAt(in.applyingFilter(c.name, c.params), 1, 1), c.r, c.g, c.b, c.a);
    }
}

TEST(ColorFilters, OpaqueAndTransparentPixelsInOneRunEachKeepTheirOwnColour)
{
    // A long row of opaque pixels with a half-transparent one in it (and one fully transparent):
    // the fast path for opaque runs must not take over their neighbours.
    const int w = 150;
    const Image in = bgraImage(w, 1, [](int x, int) {
        if (x == 70)
            return Rgba8 {51, 102, 153, 128};
        if (x == 140)
            return Rgba8 {0, 0, 0, 0};
        return Rgba8 {51, 102, 153, 255};
    });
    const Image out = in.applyingFilter("CIColorControls", {{"inputBrightness", 0.1}});
    const float a = 128.0f / 255.0f;
    for (int x : {0, 69, 71, 139, 149}) {
        SCOPED_TRACE(x);
        expectUnpremultiplied(pixelAt(out, x, 0), 0.3f, 0.5f, 0.7f, 1.0f);
    }
    expectUnpremultiplied(
        pixelAt(out, 70, 0), 51 / 255.0f / a + 0.1f, 102 / 255.0f / a + 0.1f, 153 / 255.0f / a + 0.1f, a);
    // Transparent stays transparent whatever the brightness.
    EXPECT_EQ(pixelAt(out, 140, 0).a, 0.0f);
}

TEST(ColorFilters, SaturationZeroGivesTheLumaGrey)
{
    const Pixel p
        = pixelAt(patch({1, 0, 0, 1}).applyingFilter("CIColorControls", {{"inputSaturation", 0.0}}), 0, 0);
    EXPECT_NEAR(p.r, 0.2126, 1e-5);
    EXPECT_NEAR(p.g, 0.2126, 1e-5);
    EXPECT_NEAR(p.b, 0.2126, 1e-5);
}

TEST(ColorFilters, AlphaMatrixPutsTheAlphaInEveryChannel)
{
    // The matrix the layer stack uses to make a mask from a layer's alpha: every row (0, 0, 0, 1).
    const ImageVector a(0, 0, 0, 1);
    const Image in = patch({0.9, 0.1, 0.3, 0.25});
    const Pixel p
        = pixelAt(in.applyingFilter("CIColorMatrix",
                      {{"inputRVector", a}, {"inputGVector", a}, {"inputBVector", a}, {"inputAVector", a}}),
            0, 0);
    expectUnpremultiplied(p, 0.25f, 0.25f, 0.25f, 0.25f);
    // Outside the input's extent the result stays transparent.
    EXPECT_EQ(in.applyingFilter("CIColorMatrix", {{"inputBiasVector", ImageVector(0, 0, 0, 1)}}).extent(),
        in.extent());
}

TEST(ColorFilters, InvertingATransparentPixelLeavesItTransparent)
{
    const Image clear = patch({0, 0, 0, 0});
    EXPECT_EQ(pixelAt(clear.applyingFilter("CIColorInvert"), 0, 0), (Pixel {0, 0, 0, 0}));
    // An opaque black-and-white mask flips.
    EXPECT_EQ(pixelAt(patch({0, 0, 0, 1}).applyingFilter("CIColorInvert"), 0, 0), (Pixel {1, 1, 1, 1}));
}

TEST(ColorFilters, OnAPicturesBytesGiveWhatTheyGiveOnAnyOtherInput)
{
    // A colour filter straight on a picture's bytes reads them row by row; through a crop (of all
    // but the top row) it reads them as any other input. Both must give the same values, over
    // tiles inside the picture, tiles reaching past its edges, and widths that leave remainders.
    const int w = 301, h = 133;
    const Image in = bgraImage(w, h, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(x % 5 == 0 ? (y % 3) * 120 : 255);
        return Rgba8 {std::uint8_t((x * 7 + y) % 256 * a / 255), std::uint8_t((x * y) % 256 * a / 255),
            std::uint8_t((x + 3 * y) % 256 * a / 255), a};
    });
    const FilterParams grade {{"inputBrightness", 0.05}, {"inputContrast", 1.1}, {"inputSaturation", 1.2}};
    const Image direct = in.applyingFilter("CIColorControls", grade);
    const Image viaCrop
        = in.cropped({0, 0, double(w), double(h - 1)}).applyingFilter("CIColorControls", grade);
    for (const PixelRect& r :
        {PixelRect {0, 0, w, h - 1}, PixelRect {-5, -7, w + 10, h + 6}, PixelRect {3, 2, 9, 5}}) {
        const PixelGrid a = renderGrid(direct, r), b = renderGrid(viaCrop, r);
        for (int y = r.y; y < r.maxY(); ++y)
            for (int x = r.x; x < r.maxX(); ++x)
                ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
    }
}

// Vibrance takes opaque pixels eight at a time and the others (and a row's last few) one by one:
// a colour comes out the same either way, whatever it lies beside and wherever in the row.
TEST(ColorFilters, VibranceGivesAColourAlikeInTheVectorsAndOneByOne)
{
    const auto colour = [](int x) {
        return Rgba8 {
            std::uint8_t(x * 29 % 256), std::uint8_t(x * 53 % 256), std::uint8_t(255 - x * 7 % 256), 255};
    };
    for (int rest = 1; rest < 16; ++rest) {
        // The first 64 pixels opaque, their colours again past them, one translucent pixel among those
        // so that the vectors around it go one by one too.
        const int width = 64 + rest + 16;
        const Image in = bgraImage(width, 1, [&](int x, int) {
            if (x == 64 + rest + 3)
                return Rgba8 {40, 40, 40, 128};
            return colour(x < 64 ? x : (x - 64) % 64);
        });
        for (const double amount : {0.4, -0.7, 1.0}) {
            const PixelGrid got = renderGrid(
                Filter::apply("CIVibrance", {{"inputImage", in}, {"inputAmount", amount}}), {0, 0, width, 1});
            for (int x = 64; x < width; ++x) {
                if (x == 64 + rest + 3)
                    continue;
                const Pixel a = got.at((x - 64) % 64, 0), b = got.at(x, 0);
                EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << "amount " << amount << " rest " << rest << " x " << x;
            }
        }
    }
}

} // namespace tx::test
