// Inside the image layer: sine and cosine, exponential and logarithm in double precision for the
// per-pixel maps of warps. Branch-free and inline, so that a loop over a row of positions
// vectorises (a libm call per pixel would not, and would dominate the cost of a warp). Accurate to
// a few units in the last place over the ranges stated; arguments beyond them are limited first.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tx::fastmath {

// The integer nearest to v (ties to even) for |v| < 2^51, by the rounding of an addition (exact
// IEEE arithmetic, as the build keeps it: no reassociation).
[[gnu::always_inline]] inline double nearest(double v)
{
    constexpr double kShift = 6755399441055744.0; // 1.5 · 2^52
    return (v + kShift) - kShift;
}

// Horner's rule over coefficients given from the highest power down.
template <std::size_t N> [[gnu::always_inline]] inline double poly(double x, const double (&c)[N])
{
    double y = c[0];
    for (std::size_t i = 1; i < N; ++i)
        y = y * x + c[i];
    return y;
}

// sin and cos of a in radians, |a| up to 1e8 (larger magnitudes are limited to it).
[[gnu::always_inline]] inline void sincos(double a, double& s, double& c)
{
    a = std::min(std::max(a, -1e8), 1e8);
    // a = k·π/2 + r with |r| ≤ π/4; π/2 in three parts so that k·part is exact for the first two.
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kP1 = 1.5707963109016418457031250; // 26 bits
    constexpr double kP2 = 1.5893254712295857e-08;
    constexpr double kP3 = 6.123233995736766e-17;
    const double k = nearest(a * kTwoOverPi);
    const double r = ((a - k * kP1) - k * kP2) - k * kP3;
    const double z = r * r;
    // Taylor series to r^17 and r^18: the first term left out is below 1e-19 for |r| ≤ π/4.
    constexpr double kSin[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
        -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0};
    constexpr double kCos[] = {1.0 / 6402373705728000.0, -1.0 / 20922789888000.0, 1.0 / 87178291200.0,
        -1.0 / 479001600.0, 1.0 / 3628800.0, -1.0 / 40320.0, 1.0 / 720.0, -1.0 / 24.0, 0.5};
    const double sr = r + r * z * poly(z, kSin);
    const double cr = 1.0 - z * poly(z, kCos);
    // The quadrant k mod 4, as 0, 1, 2 or 3; each case a single comparison, so that it vectorises.
    const double q = k - 4.0 * nearest((k - 1.5) * 0.25);
    const bool odd = std::abs(q - 2.0) == 1.0;
    const double sv = odd ? cr : sr, cv = odd ? sr : cr;
    s = q >= 2.0 ? -sv : sv;
    c = std::abs(q - 1.5) == 0.5 ? -cv : cv;
}

// e^x; below −700 it is taken as e^−700 (about 1e−304), above 700 as e^700.
[[gnu::always_inline]] inline double exp(double x)
{
    x = std::min(std::max(x, -700.0), 700.0);
    constexpr double kLog2e = 1.4426950408889634074;
    constexpr double kLn2Hi = 6.93145751953125e-1; // exact in few bits: n·kLn2Hi is exact
    constexpr double kLn2Lo = 1.42860682030941723212e-6;
    const double n = nearest(x * kLog2e);
    const double r = (x - n * kLn2Hi) - n * kLn2Lo; // |r| ≤ 0.35
    // Taylor series to r^13: the first term left out is below 1e-17.
    constexpr double kExp[]
        = {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
            1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0};
    const double e = poly(r, kExp);
    // 2^n built from its bits: n + 1.5·2^52 holds n in its low bits.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(n + 6755399441055744.0) - 0x4338000000000000ULL;
    return e * std::bit_cast<double>((bits + 1023) << 52);
}

// The natural logarithm of x > 0 for normal numbers; 0 and below give the logarithm of the least
// normal number (about −708), so that a power of 0 comes out as 0 rather than not a number.
[[gnu::always_inline]] inline double log(double x)
{
    x = std::max(x, 2.2250738585072014e-308);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // x = m · 2^e with m in [1, 2), then m moved into [√½, √2).
    // The exponent field as a double, through the bits of 2^52 + field (no integer conversion
    // of 64-bit lanes is needed).
    double e = std::bit_cast<double>((bits >> 52) | 0x4330000000000000ULL) - (4503599627370496.0 + 1023.0);
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    const bool high = m > 1.4142135623730951;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    // log m = 2·atanh(s), s = (m − 1)/(m + 1), |s| ≤ 0.172: the series to s^23.
    const double s = (m - 1.0) / (m + 1.0), z = s * s;
    constexpr double kAtanh[] = {1.0 / 23, 1.0 / 21, 1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11,
        1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0};
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    return e * kLn2Hi + (2.0 * s * poly(z, kAtanh) + e * kLn2Lo);
}

// x^y for x > 0; 0 for x ≤ 0.
[[gnu::always_inline]] inline double pow(double x, double y)
{
    const double v = exp(y * log(x));
    return x > 0 ? v : 0.0;
}

// atan2(y, x) in radians, in (−π, π]; 0 for (0, 0), π for y = +0 and x < 0. Two reductions of the
// ratio (by a quarter and an eighth of a half turn, each through the tangent's addition rule) bring
// it within tan(π/16), where the arctangent's series to the 25th power is exact to 1e-17.
[[gnu::always_inline]] inline double atan2(double y, double x)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTanEighth = 0.41421356237309504880; // tan(π/8)
    const double ax = std::abs(x), ay = std::abs(y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    const double a = hi > 0 ? lo / hi : 0.0; // in [0, 1]
    // atan a = π/4 + atan((a − 1)/(a + 1)) above tan(π/8): now |b| ≤ tan(π/8).
    const bool upper = a > kTanEighth;
    const double b = upper ? (a - 1) / (a + 1) : a;
    // atan |b| = π/8 + atan((|b| − t)/(1 + |b|·t)) above tan(π/16), t = tan(π/8).
    const double ab = std::abs(b);
    const bool middle = ab > 0.19891236737965800691; // tan(π/16)
    const double z = middle ? (ab - kTanEighth) / (1 + ab * kTanEighth) : ab;
    const double w = z * z;
    constexpr double kAtan[] = {1.0 / 25, -1.0 / 23, 1.0 / 21, -1.0 / 19, 1.0 / 17, -1.0 / 15, 1.0 / 13,
        -1.0 / 11, 1.0 / 9, -1.0 / 7, 1.0 / 5, -1.0 / 3, 1.0};
    const double tz = z * poly(w, kAtan);
    const double tb = (middle ? kPi / 8 + tz : tz) * (b < 0 ? -1.0 : 1.0);
    double r = upper ? kPi / 4 + tb : tb;
    r = ay > ax ? kPi / 2 - r : r;
    r = x < 0 ? kPi - r : r;
    return y < 0 ? -r : r;
}

} // namespace tx::fastmath
