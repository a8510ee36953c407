// The bokeh's disc sums where bokeh shows most: hard single-pixel highlights on a dark picture,
// against the weighted sum over every pixel of both discs, over a picture whose width leaves a
// narrow last strip in each tile row and whose height leaves a row without a partner, edges and
// the transparent surround included.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/image_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tx::test {

TEST(BokehBlur, HardHighlightsMatchTheDirectSumAcrossTilesAndStrips)
{
    // 300 wide: tiles of 256 and 44 columns, the last strips of each 32 and 12 wide; 141 rows.
    constexpr int kW = 300, kH = 141, kReach = 15;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        if ((x * 7 + y * 3) % 23 == 0 && (x + y) % 2 == 0)
            return Rgba8 {255, 255, 255, 255};
        if ((x / 17 + y / 13) % 5 == 0)
            return Rgba8 {250, 40, 10, 255};
        return Rgba8 {5, 6, 8, 255};
    });
    // The engine's defaults: radius 14, ring 0.4 of size 0.1.
    const double r = 14, ring = 0.4, size = 0.1;
    const Image out = Filter::apply("CIBokehBlur",
        {{"inputImage", in}, {"inputRadius", r}, {"inputRingAmount", ring}, {"inputRingSize", size},
            {"inputSoftness", 0.0}});
    const PixelRect all {-kReach, -kReach, kW + 2 * kReach, kH + 2 * kReach};
    const PixelGrid src = renderGrid(in, all), got = renderGrid(out, all);
    const auto at
        = [&](int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH ? src.at(x, y) : Pixel {}; };
    const double radii[2] = {r, r * (1 - size)}, weights[2] = {1 + 4 * ring, -4 * ring};
    double total = 0;
    for (int k = 0; k < 2; ++k)
        for (int dy = -kReach; dy <= kReach; ++dy) {
            const double s = radii[k] * radii[k] - dy * dy;
            if (s >= 0)
                total += weights[k] * (2 * std::floor(std::sqrt(s)) + 1);
        }
    float worst = 0;
    // Both rows of every other pair (the blur makes rows two at a time), every column.
    for (int y = all.y; y < all.maxY(); ++y) {
        if ((y - all.y) % 4 >= 2)
            continue;
        for (int x = all.x; x < all.maxX(); ++x) {
            double sum[4] = {};
            for (int k = 0; k < 2; ++k)
                for (int dy = -kReach; dy <= kReach; ++dy) {
                    const double s = radii[k] * radii[k] - dy * dy;
                    if (s < 0)
                        continue;
                    const int hw = int(std::floor(std::sqrt(s)));
                    for (int dx = -hw; dx <= hw; ++dx) {
                        const Pixel& p = at(x + dx, y + dy);
                        sum[0] += weights[k] * p.r;
                        sum[1] += weights[k] * p.g;
                        sum[2] += weights[k] * p.b;
                        sum[3] += weights[k] * p.a;
                    }
                }
            const Pixel& p = got.at(x, y);
            const float d[4] = {p.r - float(sum[0] / total), p.g - float(sum[1] / total),
                p.b - float(sum[2] / total), p.a - float(sum[3] / total)};
            for (const float v : d)
                worst = std::max(worst, std::abs(v));
            ASSERT_LT(worst, 2e-5) << x << "," << y;
        }
    }
}

// A render tall enough for the taller tiles that wide blurs get gives the pixels of the same
// picture rendered in bands too short for them, wherever the tiles fall: the disc sums exactly
// (each row is made on its own, and tiles keep rows paired alike); the box's running sums start
// again at each tile's top, so only its rounding may differ.
TEST(WideBlurTiles, TallRenderMatchesShortBands)
{
    constexpr int kW = 530, kH = 600;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        if ((x * 7 + y * 3) % 23 == 0)
            return Rgba8 {255, 255, 255, 255};
        return Rgba8 {std::uint8_t(x % 251), std::uint8_t(y % 241), std::uint8_t((x + y) % 7 * 30), 255};
    });
    struct Case {
        const char* name;
        Image out;
        float tolerance;
    } cases[] = {
        {"Bokeh",
            Filter::apply("CIBokehBlur",
                {{"inputImage", in}, {"inputRadius", 14.0}, {"inputRingAmount", 0.4}, {"inputRingSize", 0.1},
                    {"inputSoftness", 1.0}}),
            0},
        {"Disc", Filter::apply("CIDiscBlur", {{"inputImage", in}, {"inputRadius", 20.0}}), 0},
        {"Box", Filter::apply("CIBoxBlur", {{"inputImage", in}, {"inputRadius", 24.0}}), 1e-5f},
    };
    const PixelRect all {-7, -9, kW + 14, kH + 18};
    for (const Case& c : cases) {
        const PixelGrid whole = renderGrid(c.out, all);
        float worst = 0;
        for (int y0 = all.y; y0 < all.maxY(); y0 += 100) {
            const PixelRect band {all.x, y0, all.width, std::min(100, all.maxY() - y0)};
            const PixelGrid part = renderGrid(c.out, band);
            for (int y = band.y; y < band.maxY(); ++y)
                for (int x = band.x; x < band.maxX(); ++x) {
                    const Pixel &a = whole.at(x, y), &b = part.at(x, y);
                    for (const float d : {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a})
                        worst = std::max(worst, std::abs(d));
                }
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

// A decoded frame (opaque, clamped to its extent) is summed straight from its bytes, in planes
// without its alpha: it gives the pixels the same picture gives when it is not known to be opaque
// and is summed from its values, exactly, over pictures narrower and wider than a tile, with
// every edge clamped, softened or not, with a ring or without, and for discs too wide for it.
TEST(BokehBlur, OpaqueFrameMatchesTheSumOfItsValues)
{
    struct Case {
        int width, height;
        double radius, ring, size, soft;
    } cases[] = {
        {300, 141, 14, 0.4, 0.1, 1.0}, // the engine's defaults; tiles of 256 and 44 columns
        {37, 23, 14, 0.4, 0.1, 0.0}, // smaller than the discs, unsoftened
        {517, 77, 9.5, 0.0, 0.0, 2.5}, // one disc, a wider softening, a last tile of 5 columns
        {260, 300, 3, 0.7, 0.5, 0.5}, // small discs, tall
        {221, 50, 14, 0.4, 0.1, 0.0}, // drawn 261 wide: a last tile of 5 columns, under a vector
        {90, 40, 130, 0.4, 0.1, 0.0}, // a reach too long for sums in words: the values' sums
        {133, 29, 6, 0.4, 0.1, 0.3}, // the narrowest softening (one tap each way), odd widths
        {263, 40, 8, 0.4, 0.1, 1.2}, // four taps each way; drawn 303 wide, a last tile of 47 columns
    };
    for (const Case& c : cases) {
        auto bytes
            = std::make_shared<std::vector<std::uint8_t>>(std::size_t(c.width) * std::size_t(c.height) * 4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p
                    = bytes->data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
                const bool light = (x * 7 + y * 3) % 23 == 0;
                p[0] = light ? 255 : std::uint8_t(x * 255 / c.width);
                p[1] = light ? 255 : std::uint8_t((x ^ y) * 37);
                p[2] = light ? 255 : std::uint8_t((x / 9 + y / 5) % 2 ? 230 : 20);
                p[3] = 255;
            }
        const auto blurred = [&](bool opaque) {
            const Image in = Image::fromBgra(std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(),
                c.width, c.height, c.width * 4, opaque);
            return Filter::apply("CIBokehBlur",
                {{"inputImage", in.clampedToExtent()}, {"inputRadius", c.radius}, {"inputRingAmount", c.ring},
                    {"inputRingSize", c.size}, {"inputSoftness", c.soft}});
        };
        const PixelRect all {-20, -20, c.width + 40, c.height + 40};
        const PixelGrid fromBytes = renderGrid(blurred(true), all),
                        fromValues = renderGrid(blurred(false), all);
        EXPECT_EQ(worstDifference(fromBytes, fromValues), 0.0f) << c.width << "x" << c.height;
    }
}

// Summed from a decoded frame's bytes, the discs give every pixel the same alpha; where that comes
// out exactly 1 the blur is known opaque and a composite takes its pixels without scanning them:
// every alpha must then be 1, and the blur over a background must show the blur alone. A picture
// not marked opaque is not known opaque.
TEST(BokehBlur, OfAnOpaqueFrameIsKnownOpaqueOnlyWhereItsAlphaIsOne)
{
    constexpr int kW = 141, kH = 67;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * kW + std::size_t(x)) * 4;
            p[0] = std::uint8_t((x * 41 + y * 7) % 256);
            p[1] = std::uint8_t(((x / 3 + y / 4) % 2) * 230);
            p[2] = std::uint8_t((y * 3 + x / 5) % 256);
            p[3] = 255;
        }
    const auto frame = [&](bool opaque) {
        return Image::fromBgra(
            std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), kW, kH, kW * 4, opaque);
    };
    const PixelRect all {0, 0, kW, kH};
    const Image background = Image::color({0.9, 0.1, 0.2, 1}).cropped(frame(true).extent());
    struct Case {
        double radius, ring, size, soft;
    } cases[] = {
        {14, 0.4, 0.1, 1.0}, // the engine's defaults
        {14, 0.0, 0.0, 0.0},
        {9.5, 0.0, 0.0, 2.5},
        {3, 0.7, 0.5, 0.5},
        {20, 0.4, 0.1, 0.3},
        {6.5, 0.2, 0.3, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " soft " << c.soft);
        const auto blurred = [&](bool opaque) {
            return Filter::apply("CIBokehBlur",
                {{"inputImage", frame(opaque).clampedToExtent()}, {"inputRadius", c.radius},
                    {"inputRingAmount", c.ring}, {"inputRingSize", c.size}, {"inputSoftness", c.soft}})
                .cropped(frame(opaque).extent());
        };
        const Image out = blurred(true);
        EXPECT_FALSE(blurred(false).node()->opaqueOver(all));
        if (&c == &cases[0]) { // the engine's defaults, whose alpha comes out 1
            EXPECT_TRUE(out.node()->opaqueOver(all));
        }
        const PixelGrid alone = renderGrid(out, all);
        if (!out.node()->opaqueOver(all))
            continue;
        for (const Pixel& p : alone.px)
            ASSERT_EQ(p.a, 1.0f);
        const PixelGrid over = renderGrid(out.compositedOver(background), all);
        for (std::size_t i = 0; i < alone.px.size(); ++i)
            ASSERT_EQ(over.px[i], alone.px[i]) << i;
    }
}

} // namespace tx::test
