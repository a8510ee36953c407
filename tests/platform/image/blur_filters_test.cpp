#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tx;
using namespace tx::test;

// The bokeh disc with its ring, summed directly over every pixel of both discs, away from the
// picture's edges: the row-sum blur must give the same weighted mean.
TEST(BokehBlur, RingedDiscMatchesTheDirectSum)
{
    constexpr int kW = 90, kH = 70;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t((x * y) % 251),
            std::uint8_t(((x / 5 + y / 7) % 2) * 200), 255};
    });
    const double r = 9.5, ring = 0.4, size = 0.25;
    const Image out = Filter::apply("CIBokehBlur",
        {{"inputImage", in}, {"inputRadius", r}, {"inputRingAmount", ring}, {"inputRingSize", size},
            {"inputSoftness", 0.0}});
    const PixelRect all {0, 0, kW, kH};
    const PixelGrid src = renderGrid(in, all), got = renderGrid(out, {20, 20, 50, 30});
    const double radii[2] = {r, r * (1 - size)}, weights[2] = {1 + 4 * ring, -4 * ring};
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 70; ++x) {
            double sum[4] = {}, total = 0;
            for (int k = 0; k < 2; ++k)
                for (int dy = -10; dy <= 10; ++dy) {
                    const double s = radii[k] * radii[k] - dy * dy;
                    if (s < 0)
                        continue;
                    const int hw = int(std::floor(std::sqrt(s)));
                    for (int dx = -hw; dx <= hw; ++dx) {
                        const Pixel& p = src.at(x + dx, y + dy);
                        sum[0] += weights[k] * p.r;
                        sum[1] += weights[k] * p.g;
                        sum[2] += weights[k] * p.b;
                        sum[3] += weights[k] * p.a;
                        total += weights[k];
                    }
                }
            const Pixel& p = got.at(x, y);
            ASSERT_NEAR(p.r, sum[0] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.g, sum[1] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.b, sum[2] / total, 2e-5) << x << "," << y;
            ASSERT_NEAR(p.a, sum[3] / total, 2e-5) << x << "," << y;
        }
}
