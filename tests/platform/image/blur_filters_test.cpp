#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The bokeh disc with its ring, summed directly over every pixel of both discs, away from the
// picture's edges: the row-sum blur must give the same weighted mean.

namespace tx::test {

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

// The zoom blur's passes, each averaging the picture with its copy scaled toward the centre (read
// bilinearly, clamped to the picture), computed directly: the row kernel that skips the clamping
// inside the picture gives the same pixels, edges included.
TEST(ZoomBlur, MatchesTheDirectPasses)
{
    constexpr int kW = 61, kH = 37;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 41 + y * 7) % 256), std::uint8_t(((x / 3 + y / 4) % 2) * 230),
            std::uint8_t(y * 6), 255};
    });
    const double amount = 3, cx = 17.3, cy = 25.8;
    const Image out = Filter::apply(
        "CIZoomBlur", {{"inputImage", in}, {"inputAmount", amount}, {"inputCenter", ImageVector(cx, cy)}});
    const PixelRect all {0, 0, kW, kH};
    const PixelGrid src = renderGrid(in, all), got = renderGrid(out, all);
    std::vector<Pixel> a(std::size_t(kW) * kH), b(a.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            a[std::size_t(y) * kW + std::size_t(x)] = src.at(x, y);
    const int passes = int(std::ceil(std::log2(amount / 100 * 1200 / 3)));
    double s = std::pow(1 - amount / 100, 1.0 / ((1 << passes) - 1));
    for (int k = 0; k < passes; ++k, s *= s) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double fx = std::clamp(cx + (x + 0.5 - cx) * s - 0.5, 0.0, kW - 1.0);
                const double fy = std::clamp(cy + (y + 0.5 - cy) * s - 0.5, 0.0, kH - 1.0);
                const int xa = int(fx), ya = int(fy), xb = std::min(xa + 1, kW - 1),
                          yb = std::min(ya + 1, kH - 1);
                const float tx = float(fx - xa), ty = float(fy - ya);
                const auto px = [&](int i, int j) { return a[std::size_t(j) * kW + std::size_t(i)]; };
                const auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
                const auto mixed = [&](float Pixel::*c) {
                    const float top = lerp(px(xa, ya).*c, px(xb, ya).*c, tx);
                    const float bottom = lerp(px(xa, yb).*c, px(xb, yb).*c, tx);
                    return (px(x, y).*c + lerp(top, bottom, ty)) * 0.5f;
                };
                b[std::size_t(y) * kW + std::size_t(x)]
                    = {mixed(&Pixel::r), mixed(&Pixel::g), mixed(&Pixel::b), mixed(&Pixel::a)};
            }
        std::swap(a, b);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel& want = a[std::size_t(y) * kW + std::size_t(x)];
            const Pixel& p = got.at(x, y);
            ASSERT_NEAR(p.r, want.r, 1e-6) << x << "," << y;
            ASSERT_NEAR(p.g, want.g, 1e-6) << x << "," << y;
            ASSERT_NEAR(p.b, want.b, 1e-6) << x << "," << y;
            ASSERT_NEAR(p.a, want.a, 1e-6) << x << "," << y;
        }
}

// The box, summed directly with its fractional edge weights over a picture several tiles wide
// (transparent outside): the running sums, by rows and across tiles, must give the same mean,
// edges and a row count that is no multiple of the rows summed together included.
class BoxBlur : public testing::TestWithParam<double> { };

TEST_P(BoxBlur, MatchesTheDirectSum)
{
    constexpr int kW = 301, kH = 263;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(x % 7 == 0 ? 128 : 255);
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256 * a / 255), std::uint8_t((x * y) % 251 * a / 255),
            std::uint8_t(((x / 5 + y / 7) % 2) * 100), a};
    });
    const double r = GetParam();
    const Image out = in.applyingFilter("CIBoxBlur", {{"inputRadius", r}});
    const int m = int(std::ceil(r));
    const PixelRect all {0, 0, kW, kH};
    const PixelGrid src = renderGrid(in, all);
    const PixelGrid got = renderGrid(out, {-m, -m, kW + 2 * m, kH + 2 * m});
    const auto weight = [r](int d) {
        const double f = r - std::floor(r);
        return std::abs(d) <= int(std::floor(r)) ? 1.0 : (std::abs(d) == int(std::floor(r)) + 1 ? f : 0.0);
    };
    const double norm = 1.0 / ((2 * r + 1) * (2 * r + 1));
    for (int y = -m; y < kH + m; y += 3)
        for (int x = -m; x < kW + m; x += 2) {
            double sum[4] = {};
            for (int dy = -m; dy <= m; ++dy)
                for (int dx = -m; dx <= m; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= kW || sy >= kH)
                        continue;
                    const double w = weight(dx) * weight(dy);
                    const Pixel& p = src.at(sx, sy);
                    sum[0] += w * p.r;
                    sum[1] += w * p.g;
                    sum[2] += w * p.b;
                    sum[3] += w * p.a;
                }
            const Pixel& p = got.at(x, y);
            ASSERT_NEAR(p.r, sum[0] * norm, 1e-4) << x << "," << y;
            ASSERT_NEAR(p.g, sum[1] * norm, 1e-4) << x << "," << y;
            ASSERT_NEAR(p.b, sum[2] * norm, 1e-4) << x << "," << y;
            ASSERT_NEAR(p.a, sum[3] * norm, 1e-4) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Radii, BoxBlur, testing::Values(1.0, 3.0, 2.5, 7.25), [](const testing::TestParamInfo<double>& i) {
        std::string name = "r"; // radius in hundredths of a pixel
        name += std::to_string(int(i.param * 100));
        return name;
    });

// Every pixel of the box over an odd-sized picture with translucent pixels, for an integral, a
// fractional, a sub-pixel and a wide radius, against the same box summed separably in double. The
// row sums run several rows side by side (two rows to a 256-bit vector where the processor has
// AVX2, which picks the build), and the column sums two output rows per sweep: a row or a channel
// that picked up its neighbour's values, a last batch of rows or an odd last output row of a tile
// handled wrongly, shows far above the float rounding of the running sums (a few 1e-6 here).
TEST(BoxBlur, EveryPixelOfAnOddPictureMatchesTheSeparableSum)
{
    constexpr int kW = 333, kH = 77;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        const int a = (x * 7 + y * 13) % 5 == 0 ? 0 : 40 + (x * 29 + y * 17) % 216;
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256 * a / 255),
            std::uint8_t((x * y + 3 * y) % 251 * a / 255), std::uint8_t(((x / 5 + y / 7) % 2) * a * 3 / 4),
            std::uint8_t(a)};
    });
    const PixelGrid src = renderGrid(in, {0, 0, kW, kH});
    for (const double r : {3.0, 2.5, 0.4, 20.0}) {
        SCOPED_TRACE(r);
        const int m = int(std::ceil(r));
        const int w = kW + 2 * m, h = kH + 2 * m;
        const PixelGrid got
            = renderGrid(in.applyingFilter("CIBoxBlur", {{"inputRadius", r}}), {-m, -m, w, h});
        const double f = r - std::floor(r);
        const auto weight = [&](int d) {
            return std::abs(d) <= int(std::floor(r)) ? 1.0
                                                     : (std::abs(d) == int(std::floor(r)) + 1 ? f : 0.0);
        };
        // Across first (rows of the picture, columns of the output), then down.
        std::vector<double> across(std::size_t(w) * kH * 4, 0.0);
        for (int y = 0; y < kH; ++y)
            for (int x = -m; x < kW + m; ++x)
                for (int dx = -m; dx <= m; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= kW || weight(dx) == 0)
                        continue;
                    const Pixel& p = src.at(sx, y);
                    double* o = across.data() + (std::size_t(y) * w + std::size_t(x + m)) * 4;
                    o[0] += weight(dx) * p.r;
                    o[1] += weight(dx) * p.g;
                    o[2] += weight(dx) * p.b;
                    o[3] += weight(dx) * p.a;
                }
        const double norm = 1.0 / ((2 * r + 1) * (2 * r + 1));
        double worst = 0;
        int worstX = 0, worstY = 0;
        for (int y = -m; y < kH + m; ++y)
            for (int x = -m; x < kW + m; ++x) {
                double sum[4] = {};
                for (int dy = -m; dy <= m; ++dy) {
                    const int sy = y + dy;
                    if (sy < 0 || sy >= kH || weight(dy) == 0)
                        continue;
                    const double* a = across.data() + (std::size_t(sy) * w + std::size_t(x + m)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += weight(dy) * a[c];
                }
                const Pixel& p = got.at(x, y);
                const float want[4] = {
                    float(sum[0] * norm), float(sum[1] * norm), float(sum[2] * norm), float(sum[3] * norm)};
                const float have[4] = {p.r, p.g, p.b, p.a};
                for (int c = 0; c < 4; ++c)
                    if (std::abs(double(have[c]) - want[c]) > worst) {
                        worst = std::abs(double(have[c]) - want[c]);
                        worstX = x;
                        worstY = y;
                    }
            }
        EXPECT_LT(worst, 1e-5) << "at " << worstX << "," << worstY;
    }
}

} // namespace tx::test

namespace tx::test {

// The displacement read directly: every output pixel the picture read bilinearly (transparent
// outside it) at its place moved by (red − 0.5, green − 0.5) of the displacement picture times the
// scale, none where the displacement's alpha is 0. An odd width leaves part blocks and a last pixel
// of a block on its own; the moves reach past the picture's edges, where reads take the careful
// path, while the middle reads whole blocks two pixels at a time.
TEST(DisplacementDistortion, EveryPixelMatchesItsBilinearRead)
{
    constexpr int kW = 37, kH = 9;
    const Image in = bgraImage(kW, kH, [](int x, int y) {
        return Rgba8 {std::uint8_t((x * 37 + y * 11) % 256), std::uint8_t((x * y + 3 * y) % 251),
            std::uint8_t(((x / 5 + y / 3) % 2) * 200), 255};
    });
    const Image disp = bgraImage(kW, kH, [](int x, int y) {
        const std::uint8_t a = (x * 5 + y * 3) % 11 == 0 ? 0 : 255;
        return Rgba8 {std::uint8_t((x * 53 + y * 29) % 256 * a / 255),
            std::uint8_t((x * 17 + y * 71) % 256 * a / 255), 0, a};
    });
    constexpr float kScale = 6;
    const PixelRect r {-2, -2, kW + 4, kH + 4};
    const PixelGrid src = renderGrid(in, {0, 0, kW, kH});
    const PixelGrid moves = renderGrid(disp, {0, 0, kW, kH});
    const PixelGrid got = renderGrid(in.applyingFilter("CIDisplacementDistortion",
                                         {{"inputDisplacementImage", disp}, {"inputScale", kScale}}),
        r);
    const auto at = [&](int x, int y) {
        return x >= 0 && x < kW && y >= 0 && y < kH ? src.at(x, y) : Pixel {0, 0, 0, 0};
    };
    float worst = 0;
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            float dx = 0, dy = 0;
            if (x >= 0 && x < kW && y >= 0 && y < kH && moves.at(x, y).a > 0) {
                dx = moves.at(x, y).r - 0.5f;
                dy = moves.at(x, y).g - 0.5f;
            }
            const float fx = float(x) + dx * kScale, fy = float(y) + dy * kScale;
            const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            const float tx = fx - float(x0), ty = fy - float(y0);
            const Pixel a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
            const auto mix = [&](float pa, float pb, float pc, float pd) {
                const float top = pa + (pb - pa) * tx, bottom = pc + (pd - pc) * tx;
                return top + (bottom - top) * ty;
            };
            const Pixel want {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
                mix(a.a, b.a, c.a, d.a)};
            const Pixel& p = got.at(x, y);
            worst = std::max({worst, std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b),
                std::abs(p.a - want.a)});
        }
    EXPECT_LT(worst, 1e-5f);
}

} // namespace tx::test
