// What a general kernel reads its inputs through: bilinear samples at working-space positions,
// transparent outside the input's extent and outside the region of interest the kernel declared.
// Inline: kernels sample several times per pixel.
#pragma once

#include "platform/image/pixel.h"
#include "platform/image/pixel_rect.h"

#include <cmath>
#include <cstddef>

namespace tx {

class KernelSampler {
public:
    KernelSampler() = default;
    KernelSampler(const float* data, int stride, const PixelRect& rect)
        : data_(data)
        , stride_(stride)
        , rect_(rect)
    {
    }

    // Bilinear sample at a working-space point; (x + 0.5, y + 0.5) reads pixel (x, y) exactly.
    [[gnu::always_inline]] Pixel sample(double x, double y) const
    {
        if (!data_)
            return {};
        const double fx = x - 0.5, fy = y - 0.5;
        // Positions far outside any picture are transparent; nearer ones are floored by
        // truncation (a libm call per floor would dominate the cost of a sample).
        if (!(std::abs(fx) < 1e9 && std::abs(fy) < 1e9))
            return {};
        const int ix = int(fx) - (fx < int(fx)), iy = int(fy) - (fy < int(fy));
        const float tx = float(fx - ix), ty = float(fy - iy);
        // Inside the window with both taps of each axis: the common case, no bounds per tap.
        if (ix >= rect_.x && ix + 1 < rect_.maxX() && iy >= rect_.y && iy + 1 < rect_.maxY()) {
            const float* p0 = at(ix, iy);
            if (ty == 0) {
                if (tx == 0)
                    return {p0[0], p0[1], p0[2], p0[3]};
                return lerp(p0, p0 + 4, tx);
            }
            const float* p1 = p0 + stride_;
            const Pixel a = lerp(p0, p0 + 4, tx), b = lerp(p1, p1 + 4, tx);
            return {a.r + (b.r - a.r) * ty, a.g + (b.g - a.g) * ty, a.b + (b.b - a.b) * ty,
                a.a + (b.a - a.a) * ty};
        }
        return sampleNearEdge(x, y);
    }
    // Samples at (x + i + 0.5 + dx, y + 0.5 + dy), i = 0 … n − 1, into o (four floats each): a
    // run of a row moved by one offset, whose taps share their weights. The same values as sample()
    // one by one, to the rounding of the offset's fraction; the taps inside the region are weighed
    // a whole run at a time (built for AVX2 too).
    void sampleShiftedRow(int x, int y, double dx, double dy, int n, float* o) const;
    // n pixels of a row each mixed from pixel i of p and the one after it, weight t on the latter
    // (a copy of the first n where t is 0; p holds n + 1 pixels otherwise): the arithmetic of
    // sampleShiftedRow along a row, for a row put together elsewhere.
    static void mixAlongRow(const float* p, float t, int n, float* o);
    // The region of interest that was evaluated.
    const PixelRect& region() const { return rect_; }
    // Pixel (x, y) of the region as four floats, or null outside it.
    const float* pixel(int x, int y) const
    {
        return data_ && x >= rect_.x && x < rect_.maxX() && y >= rect_.y && y < rect_.maxY() ? at(x, y)
                                                                                             : nullptr;
    }

private:
    // Taps that fall outside the window count as transparent.
    Pixel sampleNearEdge(double x, double y) const;
    const float* at(int x, int y) const
    {
        return data_ + std::ptrdiff_t(y - rect_.y) * stride_ + std::ptrdiff_t(x - rect_.x) * 4;
    }
    [[gnu::always_inline]] static Pixel lerp(const float* a, const float* b, float t)
    {
        return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t,
            a[3] + (b[3] - a[3]) * t};
    }

    const float* data_ = nullptr;
    int stride_ = 0;
    PixelRect rect_;
};

} // namespace tx
