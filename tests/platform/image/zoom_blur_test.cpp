#include "image_test_support.h"

#include "platform/image/zoom_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tx::test {

namespace {

struct Difference {
    double mean = 0, max = 0;
};

Difference difference(const PixelGrid& a, const PixelGrid& b, const PixelRect& r)
{
    Difference d;
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x)
            for (float Pixel::*c : {&Pixel::r, &Pixel::g, &Pixel::b, &Pixel::a}) {
                const double e = std::abs(double(a.at(x, y).*c) - double(b.at(x, y).*c));
                d.mean += e;
                d.max = std::max(d.max, e);
            }
    d.mean /= 4.0 * double(r.area());
    return d;
}

} // namespace

// The half-size zoom blur against the full-size one at the streak lengths of a light layer:
// bright discs and bars on black, the kind of picture the god rays blur. The streaks land where
// the full-size ones do (a small mean difference), edges and an odd picture origin included; a
// hard edge where the streaks are short (near the centre) is softened by about a pixel, which
// moves a pixel by at most 3/8 of the edge's height; a flat picture stays flat.
TEST(ZoomBlur, AtHalfSizeFollowsTheFullSizeBlur)
{
    constexpr int kW = 193, kH = 109;
    const Image lights = bgraImage(kW, kH, [](int x, int y) {
        const double d1 = std::hypot(x - 40.0, y - 30.0), d2 = std::hypot(x - 150.0, y - 85.0);
        const bool on = d1 < 9 || d2 < 5 || (x > 90 && x < 96) || (y > 95 && x < 60);
        return on ? Rgba8 {230, 200, 120, 255} : Rgba8 {0, 0, 0, 255};
    });
    const double edge = 230 / 255.0;
    for (const double amount : {5.0, 35.0, 80.0})
        for (const ImagePoint origin : {ImagePoint {0, 0}, ImagePoint {-7, 3}}) {
            const Image in = lights.transformed(AffineTransform::translation(origin.x, origin.y));
            const ImagePoint centre {origin.x + kW / 2.0, origin.y + 0.65 * kH};
            const Image full = zoomBlur(in.clampedToExtent(), centre, amount, zoomBlurPasses(amount));
            const Image half = zoomBlur(in.clampedToExtent(), centre, amount, zoomBlurPasses(amount, 2), 2);
            const PixelRect r {int(origin.x), int(origin.y), kW, kH};
            const Difference d = difference(renderGrid(full, r), renderGrid(half, r), r);
            EXPECT_LT(d.mean, 0.01) << amount << " at " << origin.x;
            EXPECT_LT(d.max, 0.375 * edge + 1e-3) << amount << " at " << origin.x;
        }
    const Image flat = Image::color({0.3f, 0.5f, 0.7f, 1}).cropped({0, 0, kW, kH});
    const PixelRect r {0, 0, kW, kH};
    const PixelGrid g = renderGrid(zoomBlur(flat.clampedToExtent(), {60, 20}, 35, 7, 2), r);
    for (const Pixel& p : g.px) {
        ASSERT_NEAR(p.r, 0.3f, 1e-6);
        ASSERT_NEAR(p.b, 0.7f, 1e-6);
        ASSERT_NEAR(p.a, 1.0f, 1e-6);
    }
}

} // namespace tx::test
