// Inside the image layer: one row of a displacement, each pixel reading a window of a picture
// bilinearly at its centre moved by an offset of its own, read from two planes: the displacement
// filter splits a displacement picture's red and green into them; the frosted glass blurs its
// noise into them. Written once as a body for picked (cpu_pick.h), so both take the same arithmetic
// in every build.
#pragma once

#include "platform/image/image_node.h"
#include "platform/image/pixel4.h"
#include "platform/image/rgba_transpose.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace tx {

// Two pixels side by side.
using PixelPair = float __attribute__((vector_size(32)));

// How far one pixel moves, in units of the displacement's scale.
struct PixelOffset {
    float dx, dy;
};

// The offsets of a row from two planes.
struct PlaneOffsets {
    const float* dx;
    const float* dy;
    [[gnu::always_inline]] PixelOffset operator()(int i) const { return {dx[i], dy[i]}; }
};

// n pixels from working-space (x, y) into o: pixel i reads `src` bilinearly at (x + i + dx·k,
// y + dy·k) of the pixels' own grid (pixel centres at +0.5), where offsets(i) gives its (dx, dy);
// pixels outside `src` count as transparent. Offsets's call is [[gnu::always_inline]] too, so that
// the loop that reads the offsets (from planes) vectorises, with the check whether a block of
// pixels reads inside `src` as a whole.
template <class Offsets>
[[gnu::always_inline]] inline void displacedRow(
    const TileView& src, const Offsets& offsets, float* o, int x, int y, int n, float k)
{
    const auto at = [&](int px, int py) {
        return px >= src.rect.x && px < src.rect.maxX() && py >= src.rect.y && py < src.rect.maxY()
            ? loadPixel(src.at(px, py))
            : splatPixel(0);
    };
    // The sample positions of a block of pixels first, in loops along the block that vectorise,
    // each one's place in `src` and whether the whole block reads inside it (always, for a
    // displacement within 0 … 1).
    constexpr int kBlock = 16;
    alignas(64) float tx[kBlock], ty[kBlock];
    alignas(64) int xs[kBlock], ys[kBlock], at0[kBlock];
    // The four pixels from a, all inside the window: each row's two pixels in one load, the top and
    // bottom mixes across in one step.
    const auto mixed = [&](const float* a, float wx, float wy) __attribute__((always_inline))
    {
        const float* b = a + src.stride;
        PixelPair pa, pb;
        std::memcpy(&pa, a, sizeof pa);
        std::memcpy(&pb, b, sizeof pb);
        const PixelPair left = __builtin_shufflevector(pa, pb, 0, 1, 2, 3, 8, 9, 10, 11);
        const PixelPair right = __builtin_shufflevector(pa, pb, 4, 5, 6, 7, 12, 13, 14, 15);
        const PixelPair across = left + (right - left) * wx;
        const Pixel4 top = __builtin_shufflevector(across, across, 0, 1, 2, 3);
        const Pixel4 bottom = __builtin_shufflevector(across, across, 4, 5, 6, 7);
        return top + (bottom - top) * wy;
    };
    // Output pixels i and i + 1 of a block inside the window, the same steps as `mixed` with the
    // two pixels side by side in each vector.
    const auto mixedTwo = [&](float* q0, int i) __attribute__((always_inline))
    {
        const float* a0 = src.data + at0[i];
        const float* a1 = src.data + at0[i + 1];
        // (A vector is handed back through a reference: returned, it would change the plain
        // build's calling convention.)
        const auto pair = [](const float* p, const float* q, PixelPair& v) __attribute__((always_inline))
        {
            v = __builtin_shufflevector(loadPixel(p), loadPixel(q), 0, 1, 2, 3, 4, 5, 6, 7);
        };
        const PixelPair wx = {tx[i], tx[i], tx[i], tx[i], tx[i + 1], tx[i + 1], tx[i + 1], tx[i + 1]};
        const PixelPair wy = {ty[i], ty[i], ty[i], ty[i], ty[i + 1], ty[i + 1], ty[i + 1], ty[i + 1]};
        PixelPair topLeft, topRight, bottomLeft, bottomRight;
        pair(a0, a1, topLeft);
        pair(a0 + 4, a1 + 4, topRight);
        pair(a0 + src.stride, a1 + src.stride, bottomLeft);
        pair(a0 + src.stride + 4, a1 + src.stride + 4, bottomRight);
        const PixelPair top = topLeft + (topRight - topLeft) * wx;
        const PixelPair bottom = bottomLeft + (bottomRight - bottomLeft) * wx;
        const PixelPair v = top + (bottom - top) * wy;
        std::memcpy(q0, &v, sizeof v);
    };
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = std::min(kBlock, n - i0);
        int outside = 0;
        for (int i = 0; i < m; ++i) {
            const PixelOffset d = offsets(i0 + i);
            const float fx = float(x + i0 + i) + d.dx * k, fy = float(y) + d.dy * k;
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
            int i = 0;
            for (; i + 2 <= m; i += 2)
                mixedTwo(q + 4 * i, i);
            if (i < m)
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

} // namespace tx
