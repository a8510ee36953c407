#include "image_test_support.h"

#include "platform/image/filter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace tx::test {

namespace {
struct Blocks {
    const char* name;
    double scale, cx, cy;
};

class Pixellate : public testing::TestWithParam<Blocks> { };

// Every pixel shows the picture's pixel under the middle of its block, transparent where that lies
// outside the picture: blocks smaller than a pixel's spacing of rows (every row read), a few
// pixels wide, wider than a tile, and with the centre outside the picture.
TEST_P(Pixellate, ShowsThePixelUnderEachBlocksMiddle)
{
    const Blocks& b = GetParam();
    const int w = 300, h = 90;
    const Image in = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t(x % 251), std::uint8_t((y * 7) % 256), std::uint8_t((x * y) % 253),
            std::uint8_t(x > 250 ? 128 : 255)};
    });
    // A part of the picture away from its origin, so that blocks meet its edges mid-way.
    const ImageRect part {13, 7, 250, 70};
    const Image out = Filter::apply("CIPixellate",
        {{"inputImage", in.cropped(part)}, {"inputScale", b.scale},
            {"inputCenter", ImageVector(b.cx, b.cy)}});
    ASSERT_EQ(out.extent(), part);
    const PixelRect r {13, 7, 250, 70};
    const PixelGrid src = renderGrid(in, {0, 0, w, h}), got = renderGrid(out, r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const int sx = int(std::floor(b.cx + (std::floor((x + 0.5 - b.cx) / b.scale) + 0.5) * b.scale));
            const int sy = int(std::floor(b.cy + (std::floor((y + 0.5 - b.cy) / b.scale) + 0.5) * b.scale));
            const bool inside = sx >= r.x && sx < r.maxX() && sy >= r.y && sy < r.maxY();
            const Pixel want = inside ? src.at(sx, sy) : Pixel {};
            ASSERT_EQ(got.at(x, y), want) << b.name << " " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(All, Pixellate,
    testing::Values(Blocks {"Fine", 1.5, 40.3, 20.7}, Blocks {"Small", 7.3, 100.2, 44.9},
        Blocks {"Wide", 300, 150, 45}, Blocks {"CentreOutside", 23, -60.5, 400.25}),
    [](const testing::TestParamInfo<Blocks>& i) { return std::string(i.param.name); });

class HexagonalPixellate : public testing::TestWithParam<Blocks> { };

// Every pixel shows the picture's pixel under its hexagon's centre, the nearer of the two lattices'
// nearest points, transparent where that lies outside the picture; the centres of half-way pixels
// (ties between lattices, halves rounded away from zero) and a centre far outside the picture.
TEST_P(HexagonalPixellate, ShowsThePixelUnderEachHexagonsCentre)
{
    const Blocks& b = GetParam();
    const int w = 300, h = 90;
    const Image in = bgraImage(w, h, [](int x, int y) {
        return Rgba8 {std::uint8_t(x % 251), std::uint8_t((y * 7) % 256), std::uint8_t((x * y) % 253),
            std::uint8_t(x > 250 ? 128 : 255)};
    });
    const ImageRect part {13, 7, 250, 70};
    const Image out = Filter::apply("CIHexagonalPixellate",
        {{"inputImage", in.cropped(part)}, {"inputScale", b.scale},
            {"inputCenter", ImageVector(b.cx, b.cy)}});
    ASSERT_EQ(out.extent(), part);
    const PixelRect r {13, 7, 250, 70};
    const PixelGrid src = renderGrid(in, {0, 0, w, h}), got = renderGrid(out, r);
    const double s = b.scale, rowStep = s * std::sqrt(3.0);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const double dx = x + 0.5 - b.cx, dy = y + 0.5 - b.cy;
            const double u = dx / s, v = dy / rowStep;
            const double ax = std::round(u) * s, ay = std::round(v) * rowStep;
            const double bx = (std::floor(u) + 0.5) * s, by = (std::floor(v) + 0.5) * rowStep;
            const bool a = (dx - ax) * (dx - ax) + (dy - ay) * (dy - ay)
                <= (dx - bx) * (dx - bx) + (dy - by) * (dy - by);
            const int sx = int(std::floor(b.cx + (a ? ax : bx))), sy = int(std::floor(b.cy + (a ? ay : by)));
            const bool inside = sx >= r.x && sx < r.maxX() && sy >= r.y && sy < r.maxY();
            const Pixel want = inside ? src.at(sx, sy) : Pixel {};
            ASSERT_EQ(got.at(x, y), want) << b.name << " " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(All, HexagonalPixellate,
    testing::Values(Blocks {"Fine", 1.5, 40.3, 20.7}, Blocks {"HalfWay", 2, 40, 20},
        Blocks {"Small", 7.3, 100.2, 44.9}, Blocks {"Default", 22, 150, 45},
        Blocks {"CentreOutside", 23, -60.5, 400.25}),
    [](const testing::TestParamInfo<Blocks>& i) { return std::string(i.param.name); });

} // namespace

// The kaleidoscope far from its centre and with many wedges: each pixel reads the picture
// bilinearly at its folded position, worked out with the standard library's arc tangent, sine and
// cosine in doubles. A few wedges are found along each row where its angle crosses them, forty
// from each pixel's angle; a count past what the matrices of the halves hold is folded pixel by
// pixel.
TEST(Kaleidoscope, FoldsFarFromTheCentreAndWithManyWedges)
{
    constexpr int kW = 1300, kH = 700;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        return Rgba8 {
            std::uint8_t((x * 3 + y) % 256), std::uint8_t((x + y * 5) % 256), std::uint8_t(x * y % 256), 255};
    });
    const PixelGrid src = renderGrid(in, {0, 0, kW, kH});
    struct Case {
        double cx, cy, count, angle;
    } cases[]
        = {{1250.25, 650.5, 6, 0.3}, {40.7, 20.2, 7.25, -31.4}, {650, 350, 40, 0.2}, {650, 350, 3000, 1.0}};
    for (const Case& c : cases) {
        const double wedge = M_PI / c.count;
        const Image out = in.applyingFilter("CIKaleidoscope",
            {{"inputCount", c.count}, {"inputCenter", ImageVector(c.cx, c.cy)}, {"inputAngle", c.angle}});
        float worst = 0;
        // Every 29th row, whole.
        for (int y = 3; y < kH; y += 29) {
            const PixelGrid got = renderGrid(out, {0, y, kW, 1});
            for (int x = 0; x < kW; ++x) {
                const double dx = x + 0.5 - c.cx, dy = y + 0.5 - c.cy, rho = std::hypot(dx, dy);
                double theta = std::atan2(dy, dx) - c.angle;
                theta -= 2 * wedge * std::floor(theta / (2 * wedge));
                if (theta > wedge)
                    theta = 2 * wedge - theta;
                const double sx = c.cx + rho * std::cos(theta + c.angle) - 0.5,
                             sy = c.cy + rho * std::sin(theta + c.angle) - 0.5;
                const int xa = int(std::floor(sx)), ya = int(std::floor(sy));
                const auto at = [&](int px, int py) {
                    return px >= 0 && px < kW && py >= 0 && py < kH ? src.at(px, py) : Pixel {};
                };
                const double tx = sx - xa, ty = sy - ya;
                const auto mix = [&](float Pixel::*ch) {
                    const double top = at(xa, ya).*ch + (at(xa + 1, ya).*ch - at(xa, ya).*ch) * tx;
                    const double bottom
                        = at(xa, ya + 1).*ch + (at(xa + 1, ya + 1).*ch - at(xa, ya + 1).*ch) * tx;
                    return top + (bottom - top) * ty;
                };
                const Pixel& p = got.at(x, y);
                worst = std::max(
                    {worst, float(std::abs(p.r - mix(&Pixel::r))), float(std::abs(p.g - mix(&Pixel::g))),
                        float(std::abs(p.b - mix(&Pixel::b))), float(std::abs(p.a - mix(&Pixel::a)))});
            }
        }
        // Positions within about a thousandth of a pixel 1400 pixels out, over steps of up to a
        // fifth a pixel.
        EXPECT_LT(worst, 5e-4) << c.count << " " << c.angle;
    }
}

// A picture held as bytes is folded from its bytes where the processor has the byte sampler, and
// from its working values otherwise: the same pixels either way (to the rounding of the weights),
// whole and fractional counts, the centre inside and outside the picture.
TEST(Kaleidoscope, ReadsBytesAsItReadsWorkingValues)
{
    const Image bytes = bgraImage(301, 70, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 5 + y) % 256), std::uint8_t((x + y * 3) % 256),
            std::uint8_t(x * y % 256), std::uint8_t(x % 9 == 4 ? 128 : 255)};
    });
    const Image values = bytes.materialized();
    struct Case {
        double cx, cy, count, angle;
    } cases[] = {{150.5, 35.2, 6, 0.4}, {-20.3, 80.7, 4.5, -2.0}, {290, 10, 16, 3.1}};
    for (const Case& c : cases) {
        const FilterParams p {
            {"inputCount", c.count}, {"inputCenter", ImageVector(c.cx, c.cy)}, {"inputAngle", c.angle}};
        const PixelRect all {0, 0, 301, 70};
        const PixelGrid a = renderGrid(bytes.applyingFilter("CIKaleidoscope", p), all);
        const PixelGrid b = renderGrid(values.applyingFilter("CIKaleidoscope", p), all);
        EXPECT_LT(worstDifference(a, b), 1e-5) << c.count << " " << c.angle;
    }
}

} // namespace tx::test
