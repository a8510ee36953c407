#include "platform/image/zoom_blur_halving.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/image_node.h"
#include "platform/image/pixel4.h"

#include <algorithm>
#include <cstring>

namespace tx {

namespace {

constexpr int kBands = 16;

// n pixels, each the mean of a pixel pair of row a and the pair below it in row b (pairs side by
// side from a and b). Built for AVX2 too.
[[gnu::always_inline]] inline void downRowBody(const float* a, const float* b, float* dst, int n)
{
    using Eight = float __attribute__((vector_size(32)));
    int i = 0;
    // Two pixels a step: the left and right pixels of two pairs in each row picked apart by
    // shuffles, then summed in the same order.
    for (; i + 2 <= n; i += 2) {
        Eight a0, a1, b0, b1;
        std::memcpy(&a0, a + i * 8, sizeof a0);
        std::memcpy(&a1, a + i * 8 + 8, sizeof a1);
        std::memcpy(&b0, b + i * 8, sizeof b0);
        std::memcpy(&b1, b + i * 8 + 8, sizeof b1);
        const Eight sum = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 8, 9, 10, 11)
            + __builtin_shufflevector(a0, a1, 4, 5, 6, 7, 12, 13, 14, 15)
            + __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 8, 9, 10, 11)
            + __builtin_shufflevector(b0, b1, 4, 5, 6, 7, 12, 13, 14, 15);
        const Eight mean = sum * 0.25f;
        std::memcpy(dst + i * 4, &mean, sizeof mean);
    }
    for (; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            dst[i * 4 + c] = (a[i * 8 + c] + a[i * 8 + 4 + c] + b[i * 8 + c] + b[i * 8 + 4 + c]) * 0.25f;
}

// Rows j0 … j1 − 1 of out over columns [x0, x1), each pixel the mean of its 2 × 2 block of the
// region r, the block held to r; `in` holds every pixel those blocks read (all of r, or a tile).
void downsampleRows(
    const TileView& in, const PixelRect& r, const TileView& out, int x0, int x1, int j0, int j1)
{
    const auto held = [](int v, int lo, int hi) { return std::clamp(v, lo, hi - 1); };
    // The pixels [lo, hi) whose blocks lie inside r's columns go a row at a time.
    const auto whole = [&](int i) { return 2 * i >= r.x && 2 * i + 1 < r.maxX(); };
    int lo = x0;
    while (lo < x1 && !whole(lo))
        ++lo;
    int hi = lo;
    while (hi < x1 && whole(hi))
        ++hi;
    for (int j = j0; j < j1; ++j) {
        const float* a = in.at(in.rect.x, held(2 * j, r.y, r.maxY()));
        const float* b = in.at(in.rect.x, held(2 * j + 1, r.y, r.maxY()));
        float* dst = out.row(j);
        const auto one = [&](int i) {
            const std::ptrdiff_t p0 = std::ptrdiff_t(held(2 * i, r.x, r.maxX()) - in.rect.x) * 4;
            const std::ptrdiff_t p1 = std::ptrdiff_t(held(2 * i + 1, r.x, r.maxX()) - in.rect.x) * 4;
            const Pixel4 sum = loadPixel(a + p0) + loadPixel(a + p1) + loadPixel(b + p0) + loadPixel(b + p1);
            storePixel(dst + std::ptrdiff_t(i - out.rect.x) * 4, sum * splatPixel(0.25f));
        };
        for (int i = x0; i < lo; ++i)
            one(i);
        if (hi > lo) {
            const std::ptrdiff_t p0 = std::ptrdiff_t(2 * lo - in.rect.x) * 4;
            float* o = dst + std::ptrdiff_t(lo - out.rect.x) * 4;
            picked<downRowBody>(a + p0, b + p0, o, hi - lo);
        }
        for (int i = std::max(hi, lo); i < x1; ++i)
            one(i);
    }
}

} // namespace

PixelRect halved(const PixelRect& r)
{
    const auto down = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    const int x0 = down(r.x), y0 = down(r.y);
    return {x0, y0, down(r.maxX() + 1) - x0, down(r.maxY() + 1) - y0};
}

void downsample(RegionEvaluator& re, const TileView& in, const TileView& out)
{
    const PixelRect& o = out.rect;
    re.parallelFor(kBands, [&](int band) {
        downsampleRows(in, in.rect, out, o.x, o.maxX(), o.y + o.height * band / kBands,
            o.y + o.height * (band + 1) / kBands);
    });
}

bool downsampleTiles(RegionEvaluator& re, const ImageNode& input, const PixelRect& r, const TileView& out)
{
    if (r.x % 2 != 0 || r.y % 2 != 0)
        return false;
    const auto down = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    re.evaluateTiles(input, r, [&](const TileView& t) {
        const int x0 = std::max(down(t.rect.x), out.rect.x),
                  x1 = std::min(down(t.rect.maxX() + 1), out.rect.maxX());
        const int j0 = std::max(down(t.rect.y), out.rect.y),
                  j1 = std::min(down(t.rect.maxY() + 1), out.rect.maxY());
        downsampleRows(t, r, out, x0, x1, j0, j1);
    });
    return true;
}

} // namespace tx
