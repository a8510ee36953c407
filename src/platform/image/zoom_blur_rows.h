// Inside the image layer: the zoom blur's rows. A source row of a pass scaled across, and rows of a
// pass made straight from their source rows, plainly and for processors with AVX2.
#pragma once

#include "platform/image/pixel4.h"

#include <cstddef>

namespace tx::zoomrows {

// One source row of a pass scaled across: pixel i the mix of the pixel at offset a[i] (floats) and
// the next one by t[i], for i < n. Built for AVX2 too.
[[gnu::always_inline]] inline void acrossBody(
    const float* row, const std::ptrdiff_t* a, const float* t, float* o, int n)
{
    for (int i = 0; i < n; ++i) {
        const float* p = row + a[i];
        const Pixel4 v = loadPixel(p);
        storePixel(o + std::ptrdiff_t(i) * 4, v + (loadPixel(p + 4) - v) * splatPixel(t[i]));
    }
}

// One row of a pass: the mean of the row itself and its scaled copy, mixed from the two scaled
// source rows around it by t (n floats). Built for AVX2 too.
[[gnu::always_inline]] inline void mixBody(
    const float* own, const float* top, const float* bottom, float t, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = (own[i] + (top[i] + (bottom[i] - top[i]) * t)) * 0.5f;
}

#if defined(__x86_64__)
// One row of a pass straight from its two source rows, for processors with AVX2: each pair of
// pixels scaled across from both rows, mixed by the row weight tRow (from the top row alone where
// tRow is 0: the bottom one may not be made yet) and meaned with `own` into `out`, the arithmetic
// of acrossBody and mixBody; the pixels from `paired` on (those held at the right edge among them,
// whose offsets b are not a + 4) one at a time with the same steps. w pixels.
[[gnu::target("arch=x86-64-v3")]] void passRowV3(const float* top, const float* bottom,
    const std::ptrdiff_t* a, const std::ptrdiff_t* b, const float* t, float tRow, const float* own,
    float* out, int paired, int w);

// n neighbouring rows of a pass at once (2 or 4), as passRowV3 makes each, for processors with AVX2:
// row r from source rows src[r] and src[r + 1] mixed by tRow[r] (n + 1 source rows), or, `shared`,
// both from src[0] and src[1] (n = 2). A source row read by two rows is scaled across once, and the
// columns' offsets and weights are read once for all: that saves loads, which bound a pass. Every
// tRow must be above 0. `stream`: the rows made go straight to memory, bypassing the caches (every
// out 32-byte aligned), for the last pass, which nothing reads back while the passes run; they are
// in memory, for any thread, when this returns.
[[gnu::target("arch=x86-64-v3")]] void passRowsV3(int n, bool shared, bool stream, const float* const* src,
    const float* tRow, const float* const* own, float* const* out, const std::ptrdiff_t* a,
    const std::ptrdiff_t* b, const float* t, int paired, int w);

// A row scaled across two pixels at a time, for processors with AVX2: acrossBody's arithmetic,
// n pixels (the last one, if n is odd, on its own).
[[gnu::target("arch=x86-64-v3")]] void acrossV3(
    const float* row, const std::ptrdiff_t* a, const float* t, float* o, int n);
#endif

} // namespace tx::zoomrows
