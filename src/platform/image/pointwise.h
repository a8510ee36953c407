// Inside the image layer: helpers that build per-pixel nodes from small pixel functions.
#pragma once

#include "platform/image/backdrop_node.h"
#include "platform/image/colour_chain.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tx {

// The pixels of one block through f, each channel's plane behind a pointer of its own: restrict
// tells the compiler that storing a colour changes none of f's arguments, so they are read once
// and the loop vectorises.
template <class F, bool Unpremultiply>
[[gnu::always_inline]] inline void unpremultipliedLanes(
    const F& f, float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict al, int m)
{
    for (int j = 0; j < m; ++j) {
        const float a = Unpremultiply ? al[j] : 1.0f;
        float k = 1.0f;
        if constexpr (Unpremultiply)
            k = a > 0 ? 1.0f / a : 1.0f;
        float c[4] = {r[j] * k, g[j] * k, b[j] * k, a};
        f(c);
        r[j] = c[0] * c[3];
        g[j] = c[1] * c[3];
        b[j] = c[2] * c[3];
        al[j] = c[3];
    }
}

// Pixels [from, to) of a block through f, each unpremultiplied as its alpha says.
template <class F>
[[gnu::always_inline]] inline void unpremultipliedLanesAt(const F& f, ColourPlanes& p, int from, int to)
{
    unpremultipliedLanes<F, true>(f, p.c[0] + from, p.c[1] + from, p.c[2] + from, p.c[3] + from, to - from);
}

// One block of m pixels through a colour filter's f (see mapUnpremultiplied), in place. Built a
// second time for AVX2 (see picked), where the loops go eight lanes at a time.
template <class F>
[[gnu::always_inline]] inline void unpremultipliedPlanes(const F& f, ColourPlanes& planes, int m)
{
    auto& p = planes.c;
    // The alpha test in a loop of its own, four lanes at a time, so that the pass stays vectorised.
    Pixel4Mask notOne = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= m; i += 4)
        notOne |= loadPixel(p[3] + i) != splatPixel(1.0f);
    bool opaque = !(notOne[0] | notOne[1] | notOne[2] | notOne[3]);
    for (; i < m; ++i)
        opaque &= p[3][i] == 1.0f;
    // f's arguments copied beside the loop where they can be: the planes can then not be where
    // they are, so they are read once and need no check against every store (a filter with many
    // arguments would otherwise not vectorise at all).
    const auto run = [&](const F& g) __attribute__((always_inline))
    {
        // Alpha 1 throughout: dividing and multiplying by it would change nothing.
        if (opaque)
            unpremultipliedLanes<F, false>(g, p[0], p[1], p[2], p[3], m);
        else
            unpremultipliedLanes<F, true>(g, p[0], p[1], p[2], p[3], m);
    };
    if constexpr (std::is_trivially_copyable_v<F>) {
        const F local = f;
        run(local);
    } else {
        run(f);
    }
}

// The key of a colour filter's stage: f's type and the bytes of what it holds (see colourStageKey).
// f holds its arguments by value, never through a pointer, so those bytes are all it depends on.
template <class F> ColourStageKey filterStageKey(const F& f)
{
    static const char kind = 0; // one address per type of filter function
    if constexpr (std::is_empty_v<F>)
        return colourStageKey(&kind, nullptr, 0);
    else if constexpr (std::is_trivially_copyable_v<F>)
        return colourStageKey(&kind, &f, sizeof f);
    else
        return {};
}

// A colour filter: f gets each pixel's unpremultiplied colour (rgb divided by alpha when alpha > 0)
// and alpha in c[0…3], changes it in place; the result is premultiplied again. Keeps the extent.
// Consecutive colour filters of one picture run in one pass (see colourStaged); f holds its
// arguments by value.
template <class F> Image mapUnpremultiplied(const Image& in, F f)
{
    ColourStageKey key = filterStageKey(f);
    return colourStaged(
        in, in.extent(), [f](ColourPlanes& p, int m) { picked<unpremultipliedPlanes<F>>(f, p, m); },
        std::move(key));
}

// A two-image operation on premultiplied pixels: f(s, d, o) with s from `top`, d from `below`.
template <class F>
Image combinePremultiplied(const Image& top, const Image& below, const ImageRect& extent, F f)
{
    return Image(std::make_shared<PointNode>(extent, std::vector<NodePtr> {top.node(), below.node()},
        [f](const float* const* rows, float* o, int n, int, int) {
            const float* s = rows[0];
            const float* d = rows[1];
            for (int i = 0; i < n * 4; i += 4)
                f(s + i, d + i, o + i);
        }));
}

// A layer drawn onto the picture beneath it: f(s, d, o) as above. f must leave d unchanged where
// s is all zeros (a transparent layer); everything outside the layer's extent, and every run of
// transparent layer pixels a block long, is skipped. Pixels go through in blocks split into
// channel planes, so that f runs on whole vectors.
template <class F> Image drawOverBackdrop(const Image& top, const Image& below, F f)
{
    return Image(std::make_shared<BackdropNode>(top, below, [f](const float* s, float* d, int n) {
        constexpr int kBlock = 64;
        alignas(64) float sp[4][kBlock];
        alignas(64) float dp[4][kBlock];
        for (int x0 = 0; x0 < n; x0 += kBlock) {
            const int m = std::min(kBlock, n - x0);
            const float* si = s + std::ptrdiff_t(x0) * 4;
            float* di = d + std::ptrdiff_t(x0) * 4;
            bool any = false;
            for (int i = 0; i < m * 4; ++i)
                any |= si[i] != 0;
            if (!any)
                continue;
            for (int j = 0; j < m; ++j)
                for (int c = 0; c < 4; ++c) {
                    sp[c][j] = si[j * 4 + c];
                    dp[c][j] = di[j * 4 + c];
                }
            for (int j = 0; j < m; ++j) {
                const float a[4] = {sp[0][j], sp[1][j], sp[2][j], sp[3][j]};
                const float b[4] = {dp[0][j], dp[1][j], dp[2][j], dp[3][j]};
                float o[4];
                f(a, b, o);
                for (int c = 0; c < 4; ++c)
                    dp[c][j] = o[c];
            }
            for (int j = 0; j < m; ++j)
                for (int c = 0; c < 4; ++c)
                    di[j * 4 + c] = dp[c][j];
        }
    }));
}

} // namespace tx
