// Eight floats side by side for the retouch kernels' row paths (two instructions each where the
// processor has only 128-bit vectors). Every function taking or giving these vectors is forced
// inline into its caller: a call between the AVX2 build of a row function (see cpu_pick.h) and a
// helper built without it would pass them differently. Internal to src/effects/retouch_*.
#pragma once

#include "platform/image/rgba_transpose.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tx::lanes8 {

using Lanes = Floats8;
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
// A shuffle of lane 0 rather than Lanes {} + f, which adds a zero before the broadcast (the
// addition is kept to turn −0 into +0), or a list of eight f, which GCC builds lane by lane.
[[gnu::always_inline]] inline Lanes splat(float f)
{
    const Lanes v = {f};
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
}
[[gnu::always_inline]] inline Lanes clampTo(Lanes x, float lo, float hi)
{
    x = x < lo ? splat(lo) : x;
    return x > hi ? splat(hi) : x;
}
// Whether any lane of a comparison's result is true.
[[gnu::always_inline]] inline bool anyLane(IntLanes v)
{
    std::uint64_t w[4];
    std::memcpy(w, &v, sizeof w);
    return (w[0] | w[1] | w[2] | w[3]) != 0;
}
// e^x for x ≤ 0 to about four significant digits, with no libm call and no conversion: adding
// 1.5 × 2^23 rounds x / ln 2 to a whole number n in the low bits of the sum, a cubic gives 2^f for
// the rest (|f| ≤ 1/2), and n goes into the exponent. fastExpNeg does the same for one value.
constexpr float kRoundingShift = 12582912.0f;
constexpr float kExp2C1 = 0.69328293f, kExp2C2 = 0.24221028f, kExp2C3 = 0.05500818f;
// The shift's own bits vanish from n << 23 (its low nine bits are zero), so the sum's bits shifted
// give n in the exponent directly. The lower bound is taken as a maximum, one instruction.
using UintLanes = std::uint32_t __attribute__((vector_size(32)));
static_assert((std::bit_cast<std::uint32_t>(kRoundingShift) << 23) == 0);
[[gnu::always_inline]] inline Lanes expNeg(Lanes x)
{
    x = (x > -80.0f ? x : splat(-80.0f)) * 1.44269504f;
    const Lanes shifted = x + kRoundingShift;
    const Lanes f = x - (shifted - kRoundingShift);
    const Lanes p = 1.0f + f * (kExp2C1 + f * (kExp2C2 + f * kExp2C3));
    UintLanes bits, n;
    std::memcpy(&bits, &p, sizeof bits);
    std::memcpy(&n, &shifted, sizeof n);
    bits += n << 23;
    Lanes out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
inline float fastExpNeg(float x)
{
    x = (x > -80.0f ? x : -80.0f) * 1.44269504f;
    const float shifted = x + kRoundingShift;
    const float f = x - (shifted - kRoundingShift);
    const float p = 1.0f + f * (kExp2C1 + f * (kExp2C2 + f * kExp2C3));
    return std::bit_cast<float>(
        std::bit_cast<std::uint32_t>(p) + (std::bit_cast<std::uint32_t>(shifted) << 23));
}

// Eight whole pixels channel by channel, in the order 0, 2, 4, 6, 1, 3, 5, 7 (a 4 × 4 transpose
// within each 128-bit half: work done pixel by pixel needs no other order), and back.
using Channels = Planes8;
[[gnu::always_inline]] inline Channels takeEight(const float* p)
{
    return loadPixels8Paired(p);
}
[[gnu::always_inline]] inline void putEight(const Channels& v, float* o)
{
    storePixels8Paired(v, o);
}

// Eight values in takeEight's order.
[[gnu::always_inline]] inline Lanes inTakenOrder(Lanes v)
{
    return __builtin_shufflevector(v, v, 0, 2, 4, 6, 1, 3, 5, 7);
}

} // namespace tx::lanes8
