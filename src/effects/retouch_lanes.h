// Eight floats side by side for the retouch kernels' row paths (two instructions each where the
// processor has only 128-bit vectors). Every function taking or giving these vectors is forced
// inline into its caller: a call between the AVX2 build of a row function (see cpu_pick.h) and a
// helper built without it would pass them differently. Internal to src/effects/retouch_*.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace tx::lanes8 {

using Lanes = float __attribute__((vector_size(32)));
using IntLanes = std::int32_t __attribute__((vector_size(32)));
constexpr int kLanes = 8;

[[gnu::always_inline]] inline Lanes load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store(Lanes v, float* p)
{
    std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline Lanes splat(float f)
{
    return Lanes {} + f;
}
[[gnu::always_inline]] inline Lanes clampTo(Lanes x, float lo, float hi)
{
    x = x < lo ? splat(lo) : x;
    return x > hi ? splat(hi) : x;
}
// e^x for x ≤ 0 to about four significant digits, with no libm call and no conversion: adding
// 1.5 × 2^23 rounds x / ln 2 to a whole number n in the low bits of the sum, a cubic gives 2^f for
// the rest (|f| ≤ 1/2), and n goes into the exponent. fastExpNeg does the same for one value.
constexpr float kRoundingShift = 12582912.0f;
constexpr float kExp2C1 = 0.69328293f, kExp2C2 = 0.24221028f, kExp2C3 = 0.05500818f;
[[gnu::always_inline]] inline Lanes expNeg(Lanes x)
{
    x = (x < -80.0f ? splat(-80.0f) : x) * 1.44269504f;
    const Lanes shifted = x + kRoundingShift;
    const Lanes f = x - (shifted - kRoundingShift);
    const Lanes p = 1.0f + f * (kExp2C1 + f * (kExp2C2 + f * kExp2C3));
    IntLanes bits, n;
    std::memcpy(&bits, &p, sizeof bits);
    std::memcpy(&n, &shifted, sizeof n);
    bits += (n - std::bit_cast<std::int32_t>(kRoundingShift)) << 23;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
inline float fastExpNeg(float x)
{
    x = (x < -80.0f ? -80.0f : x) * 1.44269504f;
    const float shifted = x + kRoundingShift;
    const float f = x - (shifted - kRoundingShift);
    const float p = 1.0f + f * (kExp2C1 + f * (kExp2C2 + f * kExp2C3));
    const std::int32_t n = std::bit_cast<std::int32_t>(shifted) - std::bit_cast<std::int32_t>(kRoundingShift);
    return std::bit_cast<float>(std::bit_cast<std::int32_t>(p) + (n << 23));
}

} // namespace tx::lanes8
