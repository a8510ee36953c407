// An own per-pixel kernel: computes each output pixel from the input pixels at the same place
// (premultiplied), the destination pixel centre and its arguments. Thread-safe to apply and to
// evaluate; the function must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/colour_chain.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"
#include "platform/image/pixel.h"

#include <functional>
#include <span>
#include <vector>

namespace tx {

class ColorKernel {
public:
    using Function
        = std::function<Pixel(std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> args)>;
    explicit ColorKernel(Function fn)
        : fn_(std::move(fn))
    {
    }

    // A kernel of one input from f(s, pos, args) → Pixel, called inline along each row rather than
    // through a function object per pixel (the hot form for full-frame effects).
    template <class F> static ColorKernel singleInput(F f)
    {
        ColorKernel k([f](std::span<const Pixel> in, ImagePoint pos, std::span<const ImageVector> args) {
            return f(in[0], pos, args);
        });
        k.row_ = [f](const float* s, float* o, int n, int x, int y, std::span<const ImageVector> args) {
            for (int i = 0; i < n; ++i, s += 4, o += 4) {
                const Pixel r = f(Pixel {s[0], s[1], s[2], s[3]}, ImagePoint {x + i + 0.5, y + 0.5}, args);
                o[0] = r.r;
                o[1] = r.g;
                o[2] = r.b;
                o[3] = r.a;
            }
        };
        return k;
    }

    // The hot form for kernels of several inputs: n output pixels of one row starting at working-
    // space pixel (x, y) from that row of each input (premultiplied RGBA, four floats a pixel).
    using RowsFunction = std::function<void(const float* const* in, std::size_t inputs, float* out, int n,
        int x, int y, std::span<const ImageVector> args)>;
    // A kernel with a hand-written row function for up to eight inputs (work along a row done
    // several pixels at once); fn gives the same pixels one at a time.
    ColorKernel(Function fn, RowsFunction rows)
        : fn_(std::move(fn))
        , rows_(std::move(rows))
    {
    }

    // A kernel of up to eight inputs from f(in, pos, args) → Pixel, the same form as Function, called
    // inline along each row rather than through a function object per pixel.
    template <class F> static ColorKernel inlined(F f)
    {
        ColorKernel k(f);
        k.rows_ = [f](const float* const* in, std::size_t inputs, float* o, int n, int x, int y,
                      std::span<const ImageVector> args) {
            Pixel px[kMaxInlinedInputs];
            for (int i = 0; i < n; ++i, o += 4) {
                for (std::size_t k = 0; k < inputs; ++k) {
                    const float* s = in[k] + std::ptrdiff_t(i) * 4;
                    px[k] = {s[0], s[1], s[2], s[3]};
                }
                const Pixel r
                    = f(std::span<const Pixel>(px, inputs), ImagePoint {x + i + 0.5, y + 0.5}, args);
                o[0] = r.r;
                o[1] = r.g;
                o[2] = r.b;
                o[3] = r.a;
            }
        };
        return k;
    }

    // Makes the colour stage that does a position-free kernel's work for one set of arguments; the
    // arguments are read here, once per recipe, not per pixel. A maker keeps no state of its own:
    // its stage depends on the arguments alone (the colour tables know a stage by the maker's type
    // and the arguments' values).
    using StageMaker = std::function<ColourStage(std::span<const ImageVector> args)>;
    // A kernel of one input whose output pixel depends on the input pixel alone, done by a colour
    // stage: consecutive such kernels and colour filters of one picture run in one pass over each
    // row (see colourStaged). fn gives the same pixels one at a time.
    ColorKernel(Function fn, StageMaker stage)
        : fn_(std::move(fn))
        , stage_(std::move(stage))
    {
    }

    // The kernel over extent with these input images and arguments (a number is a one-component
    // vector). Null inputs give a null image.
    Image apply(
        const ImageRect& extent, const std::vector<Image>& inputs, std::vector<ImageVector> args = {}) const;

private:
    using RowFunction = std::function<void(
        const float* in, float* out, int n, int x, int y, std::span<const ImageVector> args)>;

    static constexpr std::size_t kMaxInlinedInputs = 8;

    Function fn_;
    RowFunction row_;
    RowsFunction rows_;
    StageMaker stage_;
};

} // namespace tx
