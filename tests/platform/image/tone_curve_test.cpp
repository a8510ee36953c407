// The tone curve: a natural cubic spline through its five points, continued along its end tangents,
// applied to each channel of the unpremultiplied colour. Pixels go through in vectors and the rest
// of a row one by one; both must draw the same curve.
#include "image_test_support.h"
#include "platform/image/filter.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace tx::test {

namespace {
struct CurvePoints {
    const char* name;
    std::array<double, 5> x, y;
};

// The natural spline through the points at v, straight beyond the ends, worked out in double.
double splineAt(const CurvePoints& c, double v)
{
    const auto& x = c.x;
    const auto& y = c.y;
    std::array<double, 5> m {}, cp {}, dp {};
    for (std::size_t i = 1; i < 4; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        const double rhs = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
        const double diag = 2 * (h0 + h1) - h0 * cp[i - 1];
        cp[i] = h1 / diag;
        dp[i] = (rhs - h0 * dp[i - 1]) / diag;
    }
    for (std::size_t i = 3; i >= 1; --i)
        m[i] = dp[i] - cp[i] * m[i + 1];
    const auto slope = [&](std::size_t i, double t) {
        const double h = x[i + 1] - x[i];
        return (y[i + 1] - y[i]) / h - h * (2 * m[i] + m[i + 1]) / 6 + m[i] * t
            + (m[i + 1] - m[i]) * t * t / (2 * h);
    };
    if (v <= x[0])
        return y[0] + (v - x[0]) * slope(0, 0);
    if (v >= x[4])
        return y[4] + (v - x[4]) * slope(3, x[4] - x[3]);
    std::size_t i = 0;
    while (i < 3 && v > x[i + 1])
        ++i;
    const double h = x[i + 1] - x[i], t = v - x[i];
    const double b = (y[i + 1] - y[i]) / h - h * (2 * m[i] + m[i + 1]) / 6;
    return y[i] + t * (b + t * (m[i] / 2 + t * (m[i + 1] - m[i]) / (6 * h)));
}

Image curved(const Image& in, const CurvePoints& c)
{
    FilterParams p {{"inputImage", in}};
    for (std::size_t i = 0; i < 5; ++i)
        p.set("inputPoint" + std::to_string(i), ImageVector(c.x[i], c.y[i]));
    return Filter::apply("CIToneCurve", p);
}

const CurvePoints kToneCurves[] = {
    {"the contrast curve", {0, 0.25, 0.5, 0.75, 1}, {0, 0.13, 0.5, 0.87, 1}},
    {"a flattened one", {0, 0.25, 0.5, 0.75, 1}, {0, 0.55, 0.5, 0.45, 1}},
    {"uneven points", {-0.1, 0.2, 0.3, 0.9, 1.3}, {0.05, 0.4, 0.35, 0.8, 1.1}},
    // Even points inside 0…1: the lines beyond both ends meet values a byte can hold.
    {"even points inside the values", {0.1, 0.3, 0.5, 0.7, 0.9}, {0.05, 0.2, 0.55, 0.75, 0.97}},
};
} // namespace

// Every channel of a row 77 pixels wide (a block of whole vectors and a short rest), covering the
// values between and beyond the points, the points themselves and translucent pixels.
TEST(ToneCurve, FollowsTheSplineThroughItsPoints)
{
    constexpr int kWidth = 77;
    const auto value = [](int x, int c) { return std::uint8_t((x * 37 + c * 101) % 256); };
    const Image in = bgraImage(kWidth, 3, [&](int x, int y) {
        const std::uint8_t a = y == 0 ? 255 : y == 1 ? 128 : std::uint8_t(1 + x * 3);
        const auto part = [&](int c) { return std::uint8_t(value(x, c) * a / 255); };
        return Rgba8 {part(0), part(1), part(2), a};
    });
    const PixelRect r {0, 0, kWidth, 3};
    const PixelGrid src = renderGrid(in, r);
    for (const CurvePoints& c : kToneCurves) {
        const PixelGrid got = renderGrid(curved(in, c), r);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Pixel s = src.at(x, y), p = got.at(x, y);
                ASSERT_EQ(p.a, s.a) << c.name;
                const float channels[3][2] = {{s.r, p.r}, {s.g, p.g}, {s.b, p.b}};
                for (const auto& ch : channels)
                    ASSERT_NEAR(ch[1] / p.a, splineAt(c, ch[0] / s.a), 2e-6)
                        << c.name << " at " << x << "," << y;
            }
        // The points themselves, given as working values (not bytes): exactly their heights.
        for (std::size_t i = 0; i < 5; ++i) {
            const float v = float(c.x[i]);
            const Pixel p
                = renderGrid(curved(Image::color({v, v, v, 1}).cropped({0, 0, 9, 1}), c), {0, 0, 9, 1})
                      .at(8, 0);
            EXPECT_NEAR(p.r, c.y[i], 1e-6) << c.name << " point " << i;
        }
    }
}

// A colour gives the same result wherever it lies in a row: rows of every length up to two blocks
// whose last pixels repeat the first ones, so that each colour goes through both the vectors and the
// pixels left over after them.
TEST(ToneCurve, AColourCurvesAlikeInTheVectorsAndInTheRest)
{
    for (int rest = 1; rest < 16; ++rest) {
        const int width = 64 + rest;
        const auto colour = [](int x) {
            return Rgba8 {std::uint8_t(x * 29 % 256), std::uint8_t(x * 53 % 256), std::uint8_t(255 - x * 7),
                std::uint8_t(x % 3 == 0 ? 255 : 255 - x)};
        };
        const Image in = bgraImage(width, 1, [&](int x, int) {
            Rgba8 c = colour(x < 64 ? x : x - 64);
            c.r = std::min(c.r, c.a);
            c.g = std::min(c.g, c.a);
            c.b = std::min(c.b, c.a);
            return c;
        });
        for (const CurvePoints& c : kToneCurves) {
            const PixelGrid got = renderGrid(curved(in, c), {0, 0, width, 1});
            for (int x = 64; x < width; ++x) {
                const Pixel a = got.at(x - 64, 0), b = got.at(x, 0);
                EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << c.name << " rest " << rest << " x " << x;
            }
        }
    }
}

} // namespace tx::test
