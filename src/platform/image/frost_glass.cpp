#include "platform/image/frost_glass.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/filter.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/neighbourhood_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/tile_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace tx {

namespace {
// Two pixels side by side.
using FrostPair = float __attribute__((vector_size(32)));

// n RGBA pixels from s into the planes r and g (red and green only). Built for AVX-512 too.
[[gnu::always_inline]] inline void frostSplitBody(const float* s, float* r, float* g, int n)
{
    for (int i = 0; i < n; ++i) {
        r[i] = s[4 * i];
        g[i] = s[4 * i + 1];
    }
}

// One row of the displacement: n pixels from working-space (x, y), each reading `src` bilinearly
// at its centre moved by (dx[i], dy[i]) × k. The same arithmetic as the displacement filter's row.
// Built for AVX-512 too.
[[gnu::always_inline]] inline void frostRowBody(
    const TileView& src, const float* dx, const float* dy, float* o, int x, int y, int n, float k)
{
    const auto at = [&](int px, int py) {
        return px >= src.rect.x && px < src.rect.maxX() && py >= src.rect.y && py < src.rect.maxY()
            ? loadPixel(src.at(px, py))
            : splatPixel(0);
    };
    // The sample positions of a block of pixels first, in loops along the block that vectorise,
    // with each one's place in `src` and whether the whole block reads inside it (always, for a
    // displacement within 0 … 1).
    constexpr int kBlock = 16;
    alignas(64) float tx[kBlock], ty[kBlock];
    alignas(64) int xs[kBlock], ys[kBlock], at0[kBlock];
    const auto mixed = [&](const float* a, float wx, float wy) __attribute__((always_inline))
    {
        const float* b = a + src.stride;
        FrostPair pa, pb;
        std::memcpy(&pa, a, sizeof pa);
        std::memcpy(&pb, b, sizeof pb);
        const FrostPair left = __builtin_shufflevector(pa, pb, 0, 1, 2, 3, 8, 9, 10, 11);
        const FrostPair right = __builtin_shufflevector(pa, pb, 4, 5, 6, 7, 12, 13, 14, 15);
        const FrostPair across = left + (right - left) * wx;
        const Pixel4 top = __builtin_shufflevector(across, across, 0, 1, 2, 3);
        const Pixel4 bottom = __builtin_shufflevector(across, across, 4, 5, 6, 7);
        return top + (bottom - top) * wy;
    };
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        int outside = 0;
        for (int i = 0; i < m; ++i) {
            const float fx = float(x + i0 + i) + dx[i0 + i] * k, fy = float(y) + dy[i0 + i] * k;
            const float flx = std::floor(fx), fly = std::floor(fy);
            xs[i] = int(flx);
            ys[i] = int(fly);
            tx[i] = fx - flx;
            ty[i] = fy - fly;
            const int cx = xs[i] - src.rect.x, cy = ys[i] - src.rect.y;
            at0[i] = cy * src.stride + cx * 4;
            outside
                |= int(cx < 0) | int(cx + 1 >= src.rect.width) | int(cy < 0) | int(cy + 1 >= src.rect.height);
        }
        float* q = o + std::ptrdiff_t(i0) * 4;
        if (!outside) {
            for (int i = 0; i < m; ++i)
                storePixel(q + 4 * i, mixed(src.data + at0[i], tx[i], ty[i]));
            continue;
        }
        for (int i = 0; i < m; ++i) {
            const int x0 = xs[i], y0 = ys[i];
            if (x0 >= src.rect.x && x0 + 1 < src.rect.maxX() && y0 >= src.rect.y
                && y0 + 1 < src.rect.maxY()) {
                storePixel(q + 4 * i, mixed(src.at(x0, y0), tx[i], ty[i]));
                continue;
            }
            const Pixel4 wx = splatPixel(tx[i]), wy = splatPixel(ty[i]);
            const Pixel4 top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * wx;
            const Pixel4 bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * wx;
            storePixel(q + 4 * i, top + (bottom - top) * wy);
        }
    }
}

// The offsets of one row from the blurred red and green: value − 0.5 inside [from, to), none
// outside (where the blurred noise is transparent).
[[gnu::always_inline]] inline void frostOffsetsBody(float* dx, float* dy, int n, int from, int to)
{
    for (int i = 0; i < n; ++i) {
        const bool shown = i >= from && i < to;
        dx[i] = shown ? dx[i] - 0.5f : 0.0f;
        dy[i] = shown ? dy[i] - 0.5f : 0.0f;
    }
}

// One tile: v[0] the picture over the tile grown by the displacement's reach, v[1] the noise over
// the tile grown by the taps' radius; shown: the pixels whose blurred noise has alpha.
void frostTile(std::span<const TileView> v, const TileView& out, const std::vector<float>& taps,
    const PixelRect& shown, float k)
{
    const TileView& noise = v[1];
    const int r = int(taps.size()) - 1;
    const int w = out.rect.width, h = out.rect.height, wide = w + 2 * r;
    const std::size_t planeRow = std::size_t(2 * wide); // red, then green
    thread_local std::vector<float> planes, down, offsets;
    thread_local std::vector<const float*> rows;
    planes.resize(planeRow * std::size_t(h + 2 * r));
    down.resize(planeRow);
    offsets.resize(std::size_t(2 * w));
    rows.resize(std::size_t(2 * r + 1));
    for (int j = 0; j < h + 2 * r; ++j) {
        float* red = planes.data() + std::size_t(j) * planeRow;
        pickedWide<frostSplitBody>(noise.at(out.rect.x - r, out.rect.y - r + j), red, red + wide, wide);
    }
    float* dx = offsets.data();
    float* dy = dx + w;
    const int from = std::clamp(shown.x - out.rect.x, 0, w), to = std::clamp(shown.maxX() - out.rect.x, 0, w);
    for (int y = 0; y < h; ++y) {
        const int py = out.rect.y + y;
        // Down both planes at once, then across each.
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = planes.data() + std::size_t(y + j) * planeRow;
        symmetricTaps(rows.data(), taps, down.data(), 2 * wide);
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = down.data() + j;
        symmetricTaps(rows.data(), taps, dx, w);
        for (int j = 0; j <= 2 * r; ++j)
            rows[std::size_t(j)] = down.data() + wide + j;
        symmetricTaps(rows.data(), taps, dy, w);
        const bool rowShown = py >= shown.y && py < shown.maxY();
        pickedWide<frostOffsetsBody>(dx, dy, w, rowShown ? from : 0, rowShown ? to : 0);
        pickedWide<frostRowBody>(v[0], dx, dy, out.row(py), out.rect.x, py, w, k);
    }
}
} // namespace

Image frostedDisplacement(const Image& picture, const Image& noise, double sigma, double scale)
{
    if (picture.isNull())
        return {};
    if (noise.isNull() || scale == 0 || !std::isfinite(scale))
        return picture;
    if (!(sigma >= 0.1) || GaussianRegion(sigma).factor() != 1 || noise.extent().isInfinite())
        return Filter::apply("CIDisplacementDistortion",
            {{"inputImage", picture}, {"inputDisplacementImage", tileGaussianBlur(noise, sigma)},
                {"inputScale", scale}});
    // The taps and reach of tileGaussianBlur (whose picture grows by the same radius from 0.1 on)
    // and of the displacement filter.
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> taps = gaussianHalfWeights(sigma, r);
    const int reach = int(std::ceil(std::min(std::abs(scale) / 2, FilterParams::kMaxRadius))) + 1;
    const float k = float(std::clamp(scale, -2 * FilterParams::kMaxRadius, 2 * FilterParams::kMaxRadius));
    const PixelRect covered = PixelRect::covering(noise.extent());
    const PixelRect shown = covered.isEmpty() ? PixelRect {} : covered.outset(r, r);
    return applyNeighbourhood(picture.extent().insetBy(-reach, -reach),
        {{picture, reach, reach}, {noise, r, r}},
        [taps = std::move(taps), shown, k](
            std::span<const TileView> v, const TileView& out) { frostTile(v, out, taps, shown, k); });
}

} // namespace tx
