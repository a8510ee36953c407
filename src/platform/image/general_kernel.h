// An own kernel that may read its inputs anywhere: each output pixel is computed from samplers
// over the inputs, the destination pixel centre and the arguments. The region-of-interest
// function says, for input i and a destination rectangle, which part of input i the kernel reads;
// only that part is computed. Thread-safe; the functions must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"
#include "platform/image/kernel_sampler.h"
#include "platform/image/pixel.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class GeneralKernel {
public:
    using Function = std::function<Pixel(
        std::span<const KernelSampler> in, ImagePoint pos, std::span<const ImageVector> args)>;
    using RoiFunction = std::function<ImageRect(int input, const ImageRect& dest)>;
    // The hot form: n output pixels (premultiplied RGBA, four floats each) of one row starting at
    // working-space pixel (x, y).
    using RowFunction = std::function<void(std::span<const KernelSampler> in, float* out, int n, int x, int y,
        std::span<const ImageVector> args)>;
    explicit GeneralKernel(Function fn)
        : fn_(std::move(fn))
    {
    }
    // A kernel of f(in, pos, args) → Pixel, called inline along each row rather than through a
    // function object per pixel.
    template <class F> static GeneralKernel inlined(F f)
    {
        GeneralKernel k(f);
        k.row_ = [f](std::span<const KernelSampler> in, float* o, int n, int x, int y,
                     std::span<const ImageVector> args) {
            for (int i = 0; i < n; ++i, o += 4)
                store(f(in, ImagePoint {x + i + 0.5, y + 0.5}, args), o);
        };
        return k;
    }
    // A kernel with a hand-written row function (work shared along a row done once); fn gives
    // the same pixels one at a time.
    GeneralKernel(Function fn, RowFunction rows)
        : fn_(std::move(fn))
        , row_(std::move(rows))
    {
    }

    Image apply(const ImageRect& extent, RoiFunction roi, const std::vector<Image>& inputs,
        std::vector<ImageVector> args = {}) const;

    static void store(const Pixel& p, float* o)
    {
        o[0] = p.r;
        o[1] = p.g;
        o[2] = p.b;
        o[3] = p.a;
    }

private:
    Function fn_;
    RowFunction row_;
};

} // namespace tx
