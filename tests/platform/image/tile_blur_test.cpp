// The blurs that do their work tile by tile against the same blurs done whole: the Gaussian made
// in each tile from its own window, the bokeh's softening folded into its disc sums, and the disc
// sums themselves over pictures several tiles wide whose widths leave partial vector strips.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/tile_gaussian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

// Several 256 × 64 tiles, a transparent stripe and a half-transparent block.
Image tiledPicture(int w, int h)
{
    return bgraImage(w, h, [](int x, int y) {
        const std::uint8_t a = x % 97 < 9 ? 0 : (x / 40 + y / 30) % 3 == 0 ? 128 : 255;
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256 * a / 255), std::uint8_t((x * y) % 251 * a / 255),
            std::uint8_t(((x / 5 + y / 7) % 2) * 200 * a / 255), a};
    });
}

} // namespace

TEST(TileGaussianBlur, GivesTheGaussianBlursPixels)
{
    // Narrow sigmas run in the tiles; 5 is wide enough for the Gaussian's coarse grid and is that
    // blur itself. The output grows by three sigmas on every side, like the Gaussian's.
    const Image in = tiledPicture(301, 150);
    for (const double sigma : {0.05, 0.9, 1.2, 3.5, 5.0}) {
        const Image tiled = tileGaussianBlur(in, sigma), whole = in.applyingGaussianBlur(sigma);
        EXPECT_EQ(tiled.extent(), whole.extent()) << sigma;
        const int m = int(std::ceil(3 * sigma));
        const PixelRect all {-m, -m, 301 + 2 * m, 150 + 2 * m};
        EXPECT_LT(worstDifference(renderGrid(tiled, all), renderGrid(whole, all)), 1e-6) << sigma;
    }
    EXPECT_TRUE(tileGaussianBlur(in, 0).sameRecipe(in));
}

TEST(BokehBlur, SofteningIsTheGaussianOfTheRingedDiscs)
{
    // Softness below 4 is folded into the disc sums' tiles, 6 is a Gaussian of its own: either way
    // the ringed discs without softening, then blurred.
    const Image in = tiledPicture(300, 140);
    for (const double soft : {0.5, 1.0, 2.5, 6.0}) {
        FilterParams sharp {{"inputImage", in}, {"inputRadius", 11.5}, {"inputRingAmount", 0.4},
            {"inputRingSize", 0.1}, {"inputSoftness", 0.0}};
        FilterParams softened = sharp;
        softened.set("inputSoftness", soft);
        const Image want = Filter::apply("CIBokehBlur", sharp).applyingGaussianBlur(soft);
        const Image got = Filter::apply("CIBokehBlur", softened);
        EXPECT_EQ(got.extent(), want.extent()) << soft;
        const PixelRect all {-30, -30, 360, 200};
        // The disc sums round by where a tile's prefix sums begin, which the softening's margin
        // moves: float rounding, as against the direct sum.
        EXPECT_LT(worstDifference(renderGrid(got, all), renderGrid(want, all)), 2e-5) << soft;
    }
}

TEST(DiscBlur, MatchesTheDirectSumAcrossTilesAndStrips)
{
    // 301 pixels wide: tiles of 256 and 45 columns, strips of 32 and a partial one; 150 rows: an
    // odd number of rows in the last tile row.
    constexpr int kW = 301, kH = 150;
    const Image in = tiledPicture(kW, kH);
    const double r = 7.5;
    const Image out = Filter::apply("CIDiscBlur", {{"inputImage", in}, {"inputRadius", r}});
    const PixelGrid src = renderGrid(in, {-8, -8, kW + 16, kH + 16});
    const PixelGrid got = renderGrid(out, {-8, -8, kW + 16, kH + 16});
    const auto at
        = [&](int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH ? src.at(x, y) : Pixel {}; };
    for (int y = -8; y < kH + 8; y += 3)
        for (int x = -8; x < kW + 8; ++x) {
            double sum[4] = {}, total = 0;
            for (int dy = -7; dy <= 7; ++dy) {
                const int hw = int(std::floor(std::sqrt(r * r - dy * dy)));
                for (int dx = -hw; dx <= hw; ++dx) {
                    const Pixel& p = at(x + dx, y + dy);
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                    sum[3] += p.a;
                    total += 1;
                }
            }
            const Pixel& p = got.at(x, y);
            ASSERT_NEAR(p.r, sum[0] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.g, sum[1] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.b, sum[2] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.a, sum[3] / total, 2e-5) << x << "," << y;
        }
}

} // namespace tx::test
