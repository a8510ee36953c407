#include "platform/image/kernel_sampler.h"

namespace tx {

Pixel KernelSampler::sampleNearEdge(int ix, int iy, float tx, float ty) const
{
    Pixel o;
    const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
    const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    for (int j = 0; j < 2; ++j) {
        if (ys[j] < rect_.y || ys[j] >= rect_.maxY() || wy[j] == 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (xs[i] < rect_.x || xs[i] >= rect_.maxX() || wx[i] == 0)
                continue;
            const float* p = at(xs[i], ys[j]);
            const float w = wx[i] * wy[j];
            o.r += p[0] * w;
            o.g += p[1] * w;
            o.b += p[2] * w;
            o.a += p[3] * w;
        }
    }
    return o;
}

} // namespace tx
