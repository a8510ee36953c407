// Eight floats side by side for the retouch kernels' row paths (two instructions each where the
// processor has only 128-bit vectors). Every function taking or giving these vectors is forced
// inline into its caller: a call between the AVX2 build of a row function (see cpu_pick.h) and a
// helper built without it would pass them differently. Internal to src/effects/retouch_*.
#pragma once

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
// e^x for x ≤ 0 to about four significant digits, written with conversions only (no libm call).
[[gnu::always_inline]] inline Lanes expNeg(Lanes x)
{
    x = (x < -80.0f ? splat(-80.0f) : x) * 1.44269504f;
    const IntLanes t = __builtin_convertvector(x, IntLanes);
    const IntLanes fi = t + (x < __builtin_convertvector(t, Lanes)); // a true comparison is −1
    const Lanes f = x - __builtin_convertvector(fi, Lanes);
    const Lanes p = 1.0f + f * (0.6951786f + f * (0.2261793f + f * 0.0780236f));
    IntLanes bits;
    std::memcpy(&bits, &p, sizeof bits);
    bits += fi << 23;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

} // namespace tx::lanes8
