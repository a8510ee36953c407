// The bokeh's disc sums where bokeh shows most: hard single-pixel highlights on a dark picture,
// against the weighted sum over every pixel of both discs, over a picture whose width leaves a
// narrow last strip in each tile row and whose height leaves a row without a partner, edges and
// the transparent surround included.
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

} // namespace tx::test
