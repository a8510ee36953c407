// The skin blend's and the blemish pass's formulas, written once for one pixel (T = float) and for
// eight side by side (T = lanes8::Lanes): the kernels and the half-size smoothing, which cleans and
// blends as it goes, compute the same. Internal to src/effects/retouch_*.
#pragma once

#include "effects/retouch_lanes.h"

#include <algorithm>

namespace tx::retouch_blend {

[[gnu::always_inline]] inline float clampTo(float x, float lo, float hi)
{
    return std::clamp(x, lo, hi);
}
using lanes8::clampTo;
template <class T> [[gnu::always_inline]] inline T step(float e0, float e1, T x)
{
    const T t = clampTo((x - e0) * (1 / (e1 - e0)), 0.0f, 1.0f); // a product: the edges are constants
    return t * t * (3 - 2 * t);
}
template <class T> struct Rgb3 {
    T r, g, b;
};
template <class T> [[gnu::always_inline]] inline T lumaOf(const Rgb3<T>& c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

template <class T> [[gnu::always_inline]] inline T blendChannel(T o, T sm, T fine, T w, float tex)
{
    const T res = clampTo(sm + (o - fine) * tex, 0.0f, 1.0f);
    return o + (res - o) * w;
}

template <class T>
[[gnu::always_inline]] inline Rgb3<T> skinBlendColour(
    const Rgb3<T>& o, const Rgb3<T>& sm, const Rgb3<T>& fine, T busy, T m, float amt, float tex)
{
    const T cb = -0.1687f * o.r - 0.3313f * o.g + 0.5f * o.b + 0.5f;
    const T cr = 0.5f * o.r - 0.4187f * o.g - 0.0813f * o.b + 0.5f;
    const T skin = step(0.22f, 0.27f, cb) * (1 - step(0.52f, 0.56f, cb)) * step(0.505f, 0.525f, cr)
        * (1 - step(0.70f, 0.74f, cr)) * step(0.03f, 0.10f, lumaOf(o));
    const T hair = step(0.011f, 0.026f, busy);
    const T w = clampTo(m * (0.12f + 0.88f * skin) * (1 - 0.9f * hair) * amt, 0.0f, 1.0f);
    return {blendChannel(o.r, sm.r, fine.r, w, tex), blendChannel(o.g, sm.g, fine.g, w, tex),
        blendChannel(o.b, sm.b, fine.b, w, tex)};
}

// The blemish pass's colour for a pixel of colour o whose surroundings' blur is `around`, where the
// mask is m. Where the mask is 0 it changes nothing, and every path keeps the pixel as it is there
// (most of a face's rectangle and the margin around it, which the pass crosses untouched).
template <class T>
[[gnu::always_inline]] inline Rgb3<T> blemishColour(
    const Rgb3<T>& o, const Rgb3<T>& around, T busy, T m, float amt)
{
    const T red = (o.r - o.g) - (around.r - around.g);
    const T spot = step(0.012f, 0.055f, lumaOf(around) - lumaOf(o)) + 0.6f * step(0.03f, 0.09f, red);
    const T w = clampTo(spot * m * amt * (1 - step(0.011f, 0.024f, busy)), 0.0f, 1.0f);
    return {o.r + (around.r - o.r) * w, o.g + (around.g - o.g) * w, o.b + (around.b - o.b) * w};
}

} // namespace tx::retouch_blend
