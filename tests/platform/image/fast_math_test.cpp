#include "platform/image/fast_math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace tx {

namespace {
// Evenly spread arguments over [lo, hi], the ends included.
template <class F> void sweep(double lo, double hi, int n, F f)
{
    for (int i = 0; i <= n; ++i)
        f(lo + (hi - lo) * i / n);
}
} // namespace

// Against the C library over the ranges the warps use, quadrant boundaries included.
TEST(FastMath, SinCosMatchTheLibrary)
{
    double worst = 0;
    const auto check = [&](double a) {
        double s, c;
        fastmath::sincos(a, s, c);
        worst = std::max({worst, std::abs(s - std::sin(a)), std::abs(c - std::cos(a))});
    };
    sweep(-40, 40, 200001, check);
    for (int k = -64; k <= 64; ++k)
        for (const double e : {-1e-12, 0.0, 1e-12})
            check(k * std::numbers::pi / 4 + e);
    // Large angles lose only what the argument itself cannot hold.
    sweep(-2e4, 2e4, 20001, check);
    EXPECT_LT(worst, 2e-15);
    double s, c;
    fastmath::sincos(0, s, c);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 1);
}

TEST(FastMath, ExpAndLogMatchTheLibrary)
{
    double worstExp = 0, worstLog = 0;
    sweep(-30, 30, 100001,
        [&](double x) { worstExp = std::max(worstExp, std::abs(fastmath::exp(x) / std::exp(x) - 1)); });
    sweep(-700, 700, 14001,
        [&](double x) { worstExp = std::max(worstExp, std::abs(fastmath::exp(x) / std::exp(x) - 1)); });
    for (const double scale : {1e-300, 1e-10, 1e-3, 1.0, 1e3, 1e10, 1e300})
        sweep(scale, 16 * scale, 10001, [&](double x) {
            worstLog = std::max(
                worstLog, std::abs(fastmath::log(x) - std::log(x)) / std::max(1.0, std::abs(std::log(x))));
        });
    EXPECT_LT(worstExp, 4e-15);
    EXPECT_LT(worstLog, 4e-16);
    EXPECT_EQ(fastmath::exp(0), 1);
    EXPECT_EQ(fastmath::log(1), 0);
}

// The powers the pinch takes, and the cases a warp reaches at its centre and beyond its range.
TEST(FastMath, PowAndLimits)
{
    double worst = 0;
    for (const double e : {-0.667, -0.375, -0.1, 0.5})
        sweep(1e-6, 1, 10001,
            [&](double t) { worst = std::max(worst, std::abs(fastmath::pow(t, e) / std::pow(t, e) - 1)); });
    EXPECT_LT(worst, 1e-14);
    EXPECT_EQ(fastmath::pow(0, 0.5), 0);
    EXPECT_TRUE(std::isfinite(fastmath::exp(1e6)));
    EXPECT_GT(fastmath::exp(-1e6), 0);
    EXPECT_TRUE(std::isfinite(fastmath::log(0)));
    double s, c;
    fastmath::sincos(1e300, s, c);
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(c));
}

// Around the circle and at every octant's edge, with tiny and huge radii; the axes and the origin
// as the C library gives them.
TEST(FastMath, Atan2MatchesTheLibrary)
{
    double worst = 0;
    const auto check = [&](double y, double x) {
        worst = std::max(worst, std::abs(fastmath::atan2(y, x) - std::atan2(y, x)));
    };
    for (const double r : {1e-9, 0.7, 1.0, 1500.0, 1e12})
        sweep(-std::numbers::pi, std::numbers::pi, 100000,
            [&](double a) { check(r * std::sin(a), r * std::cos(a)); });
    for (int k = -8; k <= 8; ++k)
        for (const double e : {-1e-13, 0.0, 1e-13}) {
            const double a = k * std::numbers::pi / 8 + e;
            check(std::sin(a), std::cos(a));
        }
    for (const double t : {0.19891236737965800691, 0.41421356237309504880, 1.0})
        for (const double e : {-1e-15, 0.0, 1e-15})
            check(t + e, 1.0);
    EXPECT_LT(worst, 2e-15);
    for (const auto& [y, x] : {std::pair {0.0, 0.0}, std::pair {0.0, 2.0}, std::pair {0.0, -2.0},
             std::pair {3.0, 0.0}, std::pair {-3.0, 0.0}})
        EXPECT_NEAR(fastmath::atan2(y, x), std::atan2(y, x), 1e-15) << y << "," << x;
}

} // namespace tx
