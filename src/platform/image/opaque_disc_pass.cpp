// The disc sums of an opaque decoded frame (see whole_discs.h) softened by a narrow Gaussian and
// interleaved into pixels: down all three colour planes at once, then across them together,
// written straight into the tile.
#include "platform/image/bgra_node.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/rgba_transpose.h"
#include "platform/image/whole_discs.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tx {

namespace {
using EightFloats = Floats8;

// out's n pixels from the planes r, g and b, every alpha a: eight pixels a step.
[[gnu::always_inline]] inline void interleaveBody(
    const float* r, const float* g, const float* b, float a, float* out, int n)
{
    const EightFloats av = EightFloats {} + a;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        EightFloats rv, gv, bv;
        std::memcpy(&rv, r + i, sizeof rv);
        std::memcpy(&gv, g + i, sizeof gv);
        std::memcpy(&bv, b + i, sizeof bv);
        storePixels8({rv, gv, bv, av}, out + std::ptrdiff_t(i) * 4);
    }
    for (; i < n; ++i) {
        out[4 * i] = r[i];
        out[4 * i + 1] = g[i];
        out[4 * i + 2] = b[i];
        out[4 * i + 3] = a;
    }
}

// v = the first count (all eight where Full) floats from `from`, the rest 0.
template <bool Full>
[[gnu::always_inline]] inline void loadEight(const float* from, int count, EightFloats& v)
{
    if constexpr (Full) {
        std::memcpy(&v, from, sizeof v);
    } else {
        v = EightFloats {};
        std::memcpy(&v, from, sizeof(float) * std::size_t(count));
    }
}

// The softening across of eight pixels (count of them, all where Full) of the planes red, green
// and blue from d (ww floats apart; pixel j's taps centred on d[j + r]) by the taps w (centre
// first, radius r; R where it is not 0, which unrolls the taps), into v: the taps of each plane
// added as symmetricTaps adds them, the three planes side by side.
template <int R, bool Full>
[[gnu::always_inline]] inline void softAcrossEight(
    const float* d, std::ptrdiff_t ww, const float* w, int r, int count, EightFloats* v)
{
    const int radius = R > 0 ? R : r;
    for (int c = 0; c < 3; ++c) {
        EightFloats centre;
        loadEight<Full>(d + c * ww + radius, count, centre);
        // Rounded on its own, as symmetricTaps rounds it: where the build fuses a product into a
        // sum, it is a tap's, never this one (the values must match symmetricTaps's exactly).
        v[c] = __builtin_assoc_barrier(centre * w[0]);
    }
    for (int k = 1; k <= radius; ++k)
        for (int c = 0; c < 3; ++c) {
            const float* p = d + c * ww + radius;
            EightFloats before, after;
            loadEight<Full>(p - k, count, before);
            loadEight<Full>(p + k, count, after);
            v[c] += (before + after) * w[k];
        }
}

// One row of that softening across into out's n pixels with every alpha a, interleaved straight
// into out rather than stored as planes and read again; the last pixels (fewer than eight) from
// as many values, in vectors like the others', so that each value is made by the same operations.
template <int R>
[[gnu::always_inline]] inline void softAcrossBody(
    const float* d, std::ptrdiff_t ww, const float* w, int r, float a, float* out, int n)
{
    const EightFloats av = EightFloats {} + a;
    EightFloats v[3];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        softAcrossEight<R, true>(d + i, ww, w, r, 8, v);
        storePixels8({v[0], v[1], v[2], av}, out + std::ptrdiff_t(i) * 4);
    }
    if (i < n) {
        softAcrossEight<R, false>(d + i, ww, w, r, n - i, v);
        float last[32];
        storePixels8({v[0], v[1], v[2], av}, last);
        std::memcpy(out + std::ptrdiff_t(i) * 4, last, sizeof(float) * 4 * std::size_t(n - i));
    }
}

// softAcrossBody for the taps w of radius r: the taps unrolled for the narrow softenings.
void softAcross(const float* d, std::ptrdiff_t ww, const std::vector<float>& w, float a, float* out, int n)
{
    const int r = int(w.size()) - 1;
    switch (r) {
    case 1:
        return picked<softAcrossBody<1>>(d, ww, w.data(), r, a, out, n);
    case 2:
        return picked<softAcrossBody<2>>(d, ww, w.data(), r, a, out, n);
    case 3:
        return picked<softAcrossBody<3>>(d, ww, w.data(), r, a, out, n);
    case 4:
        return picked<softAcrossBody<4>>(d, ww, w.data(), r, a, out, n);
    default:
        return picked<softAcrossBody<0>>(d, ww, w.data(), r, a, out, n);
    }
}

// What a softening by taps makes of a picture whose value is v everywhere, made as it makes any
// pixel's.
float softenedConstant(float v, const std::vector<float>& taps)
{
    const int r = int(taps.size()) - 1;
    constexpr int kLanes = 16;
    std::vector<float> rows(std::size_t((2 * r + 1) * kLanes), v), down(std::size_t(kLanes + 2 * r)),
        across(kLanes);
    std::vector<const float*> src(std::size_t(2 * r + 1));
    for (int j = 0; j <= 2 * r; ++j)
        src[std::size_t(j)] = rows.data() + j * kLanes;
    symmetricTaps(src.data(), taps, down.data(), kLanes);
    std::fill(down.begin() + kLanes, down.end(), down[0]);
    for (int j = 0; j <= 2 * r; ++j)
        src[std::size_t(j)] = down.data() + j;
    symmetricTaps(src.data(), taps, across.data(), kLanes);
    return across[0];
}

} // namespace

std::optional<float> opaqueDiscAlpha(const std::vector<double>& radii, const std::vector<float>& weights,
    int reach, const std::vector<float>& taps)
{
    const std::optional<float> alpha = opaqueDiscSum(radii, weights, reach);
    if (!alpha || taps.empty())
        return alpha;
    return softenedConstant(*alpha, taps);
}

bool opaqueDiscPass(const BgraNode& picture, const TileView& out, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, const std::vector<float>& taps)
{
    const int r = taps.empty() ? 0 : int(taps.size()) - 1;
    const PixelRect wide = out.rect.outset(r, r);
    const int ww = wide.width, w = out.rect.width;
    const std::ptrdiff_t rowStride = std::ptrdiff_t(ww) * 3;
    thread_local std::vector<float> sums, down;
    thread_local std::vector<const float*> src;
    sums.resize(std::size_t(rowStride) * std::size_t(wide.height));
    float alpha = 0;
    if (!opaqueDiscPlanes(picture, wide, radii, weights, reach, sums.data(), ww, rowStride, alpha))
        return false;
    if (taps.empty()) {
        for (int y = 0; y < out.rect.height; ++y) {
            const float* row = sums.data() + std::ptrdiff_t(y) * rowStride;
            picked<interleaveBody>(row, row + ww, row + 2 * ww, alpha, out.row(out.rect.y + y), w);
        }
        return true;
    }
    alpha = softenedConstant(alpha, taps);
    down.resize(std::size_t(2 * rowStride));
    src.resize(std::size_t(2 * r + 2));
    const auto acrossRow = [&](const float* d, int y) {
        softAcross(d, std::ptrdiff_t(ww), taps, alpha, out.row(out.rect.y + y), w);
    };
    // Down all three planes at once, two rows at a time, then across each.
    for (int y = 0; y < out.rect.height; y += 2) {
        const bool pair = y + 1 < out.rect.height;
        for (int j = 0; j <= 2 * r + (pair ? 1 : 0); ++j)
            src[std::size_t(j)] = sums.data() + std::ptrdiff_t(y + j) * rowStride;
        if (pair)
            symmetricTapsPair(src.data(), taps, down.data(), down.data() + rowStride, int(rowStride));
        else
            symmetricTaps(src.data(), taps, down.data(), int(rowStride));
        acrossRow(down.data(), y);
        if (pair)
            acrossRow(down.data() + rowStride, y + 1);
    }
    return true;
}

} // namespace tx
