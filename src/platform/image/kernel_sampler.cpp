#include "platform/image/kernel_sampler.h"

#include "platform/image/bilinear.h"
#include "platform/image/cpu_pick.h"

#include <algorithm>

namespace tx {

Pixel KernelSampler::sampleNearEdge(double x, double y) const
{
    return sampleBilinear(TileView {const_cast<float*>(data_), stride_, rect_}, x, y);
}

namespace {
// n pixels from the lower row p0 and the upper row p1 (four floats a pixel, the second tap of each
// axis one pixel on), weighed by the fractions tx and ty as sample() weighs them.
[[gnu::always_inline]] inline void blendRows(
    const float* p0, const float* p1, float tx, float ty, int n, float* o)
{
    const int m = 4 * n;
    if (ty == 0) {
        if (tx == 0) {
            std::copy(p0, p0 + m, o);
            return;
        }
        for (int k = 0; k < m; ++k)
            o[k] = p0[k] + (p0[k + 4] - p0[k]) * tx;
        return;
    }
    for (int k = 0; k < m; ++k) {
        const float a = p0[k] + (p0[k + 4] - p0[k]) * tx, b = p1[k] + (p1[k + 4] - p1[k]) * tx;
        o[k] = a + (b - a) * ty;
    }
}
} // namespace

void KernelSampler::mixAlongRow(const float* p, float t, int n, float* o)
{
    if (n > 0)
        picked<blendRows>(p, p, t, 0.0f, n, o);
}

void KernelSampler::sampleShiftedRow(int x, int y, double dx, double dy, int n, float* o) const
{
    if (n <= 0)
        return;
    if (!data_ || !(std::abs(dx) < 1e9 && std::abs(dy) < 1e9)) {
        std::fill(o, o + std::ptrdiff_t(n) * 4, 0.0f);
        return;
    }
    const double kx = std::floor(dx), ky = std::floor(dy);
    const int ix = x + int(kx), iy = y + int(ky);
    const float tx = float(dx - kx), ty = float(dy - ky);
    // The pixels whose taps all lie inside: i from i0 up to, not including, i1.
    int i0 = n, i1 = n;
    if (iy >= rect_.y && iy + 1 < rect_.maxY()) {
        i0 = std::clamp(rect_.x - ix, 0, n);
        i1 = std::clamp(rect_.maxX() - 1 - ix, i0, n);
    }
    const auto one = [&](int i) {
        const Pixel p = sample(x + i + 0.5 + dx, y + 0.5 + dy);
        float* d = o + std::ptrdiff_t(i) * 4;
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
        d[3] = p.a;
    };
    for (int i = 0; i < i0; ++i)
        one(i);
    if (i1 > i0) {
        const float* p0 = at(ix + i0, iy);
        picked<blendRows>(p0, p0 + stride_, tx, ty, i1 - i0, o + std::ptrdiff_t(i0) * 4);
    }
    for (int i = i1; i < n; ++i)
        one(i);
}

} // namespace tx
