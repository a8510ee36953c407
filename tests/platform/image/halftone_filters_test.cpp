/*
 * Recomputes halftone screens one pixel at a time in double precision and holds the row-wise
 * filters to the result. Each test renders a synthetic picture twice through renderGrid, once
 * plain and once filtered, then feeds the plain pixel and its centre to the recipe and compares
 * with the filtered pixel. The CMYK tests share directCmyk, while the one-ink screens share a
 * parameterised body and differ only in the function that gives the paper share. Both recipes take
 * their cosines from tableCos, so its table size and interpolation are part of what is compared.
 */
#include "image_test_support.h"

#include "platform/image/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace tx::test {

namespace {
// The CMYK screen computed pixel by pixel the direct way: every ink's screen position from the
// pixel centre, the dot function from the same 4096-step cosine table.
constexpr int kSteps = 4096;
// Cosine of t full turns rather than radians, interpolated linearly between table steps.
double tableCos(double t)
{
    // Filled once, on the first call. The extra entry repeats the cosine of a full turn, so the
    // last step also has a right-hand neighbour to interpolate towards.
    static const auto table = [] {
        std::array<float, kSteps + 1> c {};
        for (int i = 0; i <= kSteps; ++i)
            c[std::size_t(i)] = float(std::cos(2 * std::numbers::pi * i / kSteps));
        return c;
    }();
    // The cast truncates towards zero, so a negative t leaves a negative fraction: -0.25 stays
    // -0.25 and becomes 0.75 once a period is added.
    double f = t - double(static_cast<long long>(t));
    if (f < 0)
        f += 1;
    const double at = f * kSteps;
    // Adding 1 to a tiny negative fraction can round to exactly 1, which makes at 4096. Capping i
    // at 4095 then gives weight 1 on the last entry instead of reading past the table.
    const int i = std::min(int(at), kSteps - 1);
    return table[std::size_t(i)] + (table[std::size_t(i) + 1] - table[std::size_t(i)]) * (at - i);
}

Pixel directCmyk(const Pixel& in, double x, double y, double cx, double cy, double width, double angle,
    double sharpness, double gcr, double ucr)
{
    // Width of the soft border of a dot: sharpness 0.6 gives 0.4. The lower bound keeps the
    // division by edge finite at sharpness 1.
    const double edge = std::clamp(1 - sharpness, 1e-3, 1.0);
    const float a = in.a;
    // Inks come from straight colour, so the premultiplied alpha is divided out here and
    // multiplied back in at the end. Zero alpha uses 1 to avoid dividing by zero.
    const float k = a > 0 ? 1.0f / a : 1.0f;
    const float c[3] = {in.r * k, in.g * k, in.b * k};
    double ink[4] = {1 - std::clamp<double>(c[0], 0, 1), 1 - std::clamp<double>(c[1], 0, 1),
        1 - std::clamp<double>(c[2], 0, 1), 0};
    // Black must be taken from the full inks before the loop reduces them. With gcr 0.8 and ucr
    // 0.4, inks 0.5, 0.7 and 0.9 give black 0.4, and each then loses 0.16.
    ink[3] = gcr * std::min({ink[0], ink[1], ink[2]});
    for (int i = 0; i < 3; ++i)
        ink[i] = std::clamp(ink[i] - ucr * ink[3], 0.0, 1.0);
    // Position relative to the centre, turned by the screen angle and measured in periods, as
    // tableCos expects.
    const double u0 = ((x - cx) * std::cos(angle) + (y - cy) * std::sin(angle)) / width;
    const double v0 = (-(x - cx) * std::sin(angle) + (y - cy) * std::cos(angle)) / width;
    constexpr double deg = std::numbers::pi / 180;
    // Same order as ink: cyan, magenta, yellow, black.
    const double angles[4] = {15 * deg, 75 * deg, 0, 45 * deg};
    double cover[4];
    for (int i = 0; i < 4; ++i) {
        const double u = u0 * std::cos(angles[i]) + v0 * std::sin(angles[i]);
        const double v = -u0 * std::sin(angles[i]) + v0 * std::cos(angles[i]);
        const double dot = (tableCos(u) + tableCos(v)) / 4 + 0.5;
        // Squeezes the 0 to 1 dot value into edge / 2 to 1 - edge / 2, here 0.2 to 0.8 for an edge
        // of 0.4. Without it, no ink would still leave faint dots and full ink would leave pale
        // gaps.
        const double at = dot * (1 - edge) + edge / 2;
        cover[i] = 1 - std::clamp((1 - ink[i] - at) / edge + 0.5, 0.0, 1.0);
    }
    Pixel out {};
    float* o[3] = {&out.r, &out.g, &out.b};
    // Each colour ink blocks its own channel and black blocks all three, so the uncovered shares
    // multiply.
    for (int i = 0; i < 3; ++i)
        *o[i] = float((1 - cover[i]) * (1 - cover[3])) * a;
    out.a = a;
    return out;
}

// The row-wise screen draws what the direct per-pixel recipe draws, at an odd angle and centre,
// over a picture with colour ramps and partial alpha.
TEST(CmykHalftone, MatchesTheDirectRecipe)
{
    // Alpha runs between 255 and 56, and capping each colour at it keeps the pixels validly
    // premultiplied.
    const Image in = bgraImage(173, 61, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(255 - (x * 3) % 200);
        return Rgba8 {std::uint8_t(std::min<int>(a, x * 255 / 173)), std::uint8_t(std::min<int>(a, y * 4)),
            std::uint8_t(std::min<int>(a, (x + y) % 97 * 2)), a};
    });
    const double cx = 31.3, cy = -12.5, width = 5.5, angle = 0.4, sharp = 0.6, gcr = 0.8, ucr = 0.4;
    const Image out = Filter::apply("CICMYKHalftone",
        {{"inputImage", in}, {"inputCenter", ImageVector(cx, cy)}, {"inputWidth", width},
            {"inputAngle", angle}, {"inputSharpness", sharp}, {"inputGCR", gcr}, {"inputUCR", ucr}});
    const PixelRect r {0, 0, 173, 61};
    const PixelGrid src = renderGrid(in, r), got = renderGrid(out, r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const Pixel want
                = directCmyk(src.at(x, y), x + 0.5, y + 0.5, cx, cy, width, angle, sharp, gcr, ucr);
            const Pixel p = got.at(x, y);
            ASSERT_NEAR(p.r, want.r, 2e-6) << x << "," << y;
            ASSERT_NEAR(p.g, want.g, 2e-6) << x << "," << y;
            ASSERT_NEAR(p.b, want.b, 2e-6) << x << "," << y;
            // Alpha passes through the screen untouched, so it is compared exactly.
            ASSERT_EQ(p.a, want.a) << x << "," << y;
        }
}

// Rows longer than the screen's runs of 256 pixels, far from the centre (phases of hundreds of
// periods): the inks' cosines, turned on along each run, stay those of the direct recipe.
TEST(CmykHalftone, MatchesTheDirectRecipeAlongLongRowsFarFromItsCentre)
{
    // 700 pixels make two full runs of 256 and a shorter one of 188. The picture is opaque, so
    // only the screen phases are stressed.
    const Image in = bgraImage(700, 3, [](int x, int y) {
        return Rgba8 {std::uint8_t(x * 255 / 700), std::uint8_t(255 - x % 256),
            std::uint8_t((x * 7 + y * 50) % 256), 255};
    });
    const double cx = -3000.7, cy = 950.2, width = 6.3, angle = 1.1, sharp = 0.7, gcr = 1, ucr = 0.5;
    const Image out = Filter::apply("CICMYKHalftone",
        {{"inputImage", in}, {"inputCenter", ImageVector(cx, cy)}, {"inputWidth", width},
            {"inputAngle", angle}, {"inputSharpness", sharp}, {"inputGCR", gcr}, {"inputUCR", ucr}});
    const PixelRect r {0, 0, 700, 3};
    const PixelGrid src = renderGrid(in, r), got = renderGrid(out, r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const Pixel want
                = directCmyk(src.at(x, y), x + 0.5, y + 0.5, cx, cy, width, angle, sharp, gcr, ucr);
            const Pixel p = got.at(x, y);
            ASSERT_NEAR(p.r, want.r, 2e-6) << x << "," << y;
            ASSERT_NEAR(p.g, want.g, 2e-6) << x << "," << y;
            ASSERT_NEAR(p.b, want.b, 2e-6) << x << "," << y;
        }
}

// One parameter row: test name, filter name and the recipe's paper share, where 1 is bare paper
// and 0 is full ink.
struct Screen {
    const char* name;
    const char* filter;
    // The paper share of a grey level at turned screen position (u, v) in periods and distance
    // d from the centre in periods, with the step of the sharpness.
    std::function<double(double grey, double u, double v, double d, double (*step)(double, double))> share;
};

// Its 0.65 must equal the inputSharpness passed to the filter below. Levels 0 and 1 give pure ink
// and pure paper at every screen value, and level 0.5 against screen 0.5 gives 0.5.
double softStep(double level, double screen)
{
    constexpr double edge = 1 - 0.65;
    return std::clamp((level - (screen * (1 - edge) + edge / 2)) / edge + 0.5, 0.0, 1.0);
}

class OneInkScreen : public testing::TestWithParam<Screen> { };

// Each one-ink screen draws what its direct per-pixel recipe draws with the 4096-step cosine
// table, over a picture with ramps and partial alpha, at an odd angle, width and centre.
TEST_P(OneInkScreen, MatchesTheDirectRecipe)
{
    const Image in = bgraImage(151, 47, [](int x, int y) {
        const std::uint8_t a = std::uint8_t(255 - (x * 5) % 180);
        return Rgba8 {std::uint8_t(std::min<int>(a, x * 255 / 151)), std::uint8_t(std::min<int>(a, y * 5)),
            std::uint8_t(std::min<int>(a, (x * y) % 211)), a};
    });
    const double cx = 40.7, cy = 13.2, width = 6.3, angle = 0.7;
    const Image out = Filter::apply(GetParam().filter,
        {{"inputImage", in}, {"inputCenter", ImageVector(cx, cy)}, {"inputWidth", width},
            {"inputAngle", angle}, {"inputSharpness", 0.65}});
    const PixelRect r {0, 0, 151, 47};
    const PixelGrid src = renderGrid(in, r), got = renderGrid(out, r);
    for (int y = r.y; y < r.maxY(); ++y)
        for (int x = r.x; x < r.maxX(); ++x) {
            const Pixel s = src.at(x, y);
            const float k = s.a > 0 ? 1.0f / s.a : 1.0f;
            // Grey is weighed from straight colour, with the Rec. 601 luma weights.
            const double grey = 0.299 * (s.r * k) + 0.587 * (s.g * k) + 0.114 * (s.b * k);
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = (dx * std::cos(angle) + dy * std::sin(angle)) / width;
            const double v = (-dx * std::sin(angle) + dy * std::cos(angle)) / width;
            // The share is a straight grey, so it is multiplied by alpha before comparison.
            const float want
                = float(GetParam().share(grey, u, v, std::hypot(dx, dy) / width, softStep)) * s.a;
            const Pixel p = got.at(x, y);
            ASSERT_NEAR(p.r, want, 2e-6) << GetParam().name << " " << x << "," << y;
            ASSERT_EQ(p.r, p.g);
            ASSERT_EQ(p.r, p.b);
            ASSERT_EQ(p.a, s.a);
        }
}

INSTANTIATE_TEST_SUITE_P(All, OneInkScreen,
    testing::Values(Screen {"Dots", "CIDotScreen",
                        [](double g, double u, double v, double, auto step) {
                            return step(g, (tableCos(u) + tableCos(v)) / 4 + 0.5);
                        }},
        Screen {"Lines", "CILineScreen",
            [](double g, double, double v, double, auto step) { return step(g, (tableCos(v) + 1) / 2); }},
        Screen {"Rings", "CICircularScreen",
            [](double g, double, double, double d, auto step) { return step(g, (tableCos(d) + 1) / 2); }},
        Screen {"Hatches", "CIHatchedScreen",
            [](double g, double u, double v, double, auto step) {
                // The second set of lines crosses the first and sees a level raised by 0.5, so
                // from grey 0.5 upwards it is all paper and only the first set shows. At grey 0.25
                // its level is 0.75 and thin cross lines appear; the minimum keeps the darker of
                // the two.
                return std::min(step(g, (tableCos(v) + 1) / 2), step(g + 0.5, (tableCos(u) + 1) / 2));
            }}),
    [](const testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

} // namespace

} // namespace tx::test
