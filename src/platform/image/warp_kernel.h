// An own kernel that moves pixels: for each destination pixel centre it returns the input
// position to read, which is sampled bilinearly (transparent outside the input). The
// region-of-interest function gives the part of the input read for a destination rectangle.
// Thread-safe; the functions must not keep state.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/image.h"
#include "platform/image/image_vector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

namespace tx {

class WarpKernel {
public:
    using Function = std::function<ImagePoint(ImagePoint dest, std::span<const ImageVector> args)>;
    using RoiFunction = std::function<ImageRect(int input, const ImageRect& dest)>;
    // The hot form: the input positions of the n destination pixels of one row from working-space
    // pixel (x, y) on (centres x + i + 0.5, y + 0.5), into sx[i] and sy[i].
    using RowFunction
        = std::function<void(double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> args)>;
    explicit WarpKernel(Function fn)
        : fn_(std::move(fn))
    {
    }
    // A kernel with a hand-written row function (work shared along a row done once); fn gives the
    // same positions one at a time.
    WarpKernel(Function fn, RowFunction rows)
        : fn_(std::move(fn))
        , rows_(std::move(rows))
    {
    }
    // A kernel of f(dest, args) → input position called inline along each row, in a build for
    // AVX2 and AVX-512 too: written without branches (selects instead), f vectorises there.
    template <class F> static WarpKernel inlined(F f)
    {
        return WarpKernel(
            f, [f](double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> args) {
                pickedWide<mapRow<F>>(f, sx, sy, n, x, y, args);
            });
    }

    // The same for an f that leaves every point outside `moves` where it is: along each row only the
    // pixels whose centres lie in `moves` (edges included) go through f, the others keep their own
    // centres, the positions f gives them.
    template <class F> static WarpKernel inlinedWithin(const ImageRect& moves, F f)
    {
        return WarpKernel(
            f, [f, moves](double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> args) {
                const double py = y + 0.5;
                // Pixels [i0, i1) of the row go through f (none where the bounds are not numbers).
                int i0 = n, i1 = n;
                const double lo = moves.minX() - x - 0.5, hi = moves.maxX() - x - 0.5;
                if (py >= moves.minY() && py <= moves.maxY() && lo <= hi) {
                    i0 = lo <= 0 ? 0 : lo >= n ? n : int(std::ceil(lo));
                    i1 = std::max(i0, hi < 0 ? 0 : hi >= n - 1 ? n : int(std::floor(hi)) + 1);
                }
                for (int i = 0; i < n; ++i) {
                    sx[i] = x + i + 0.5;
                    sy[i] = py;
                }
                if (i1 > i0)
                    pickedWide<mapRow<F>>(f, sx + i0, sy + i0, i1 - i0, x + i0, y, args);
            });
    }

    Image apply(const ImageRect& extent, RoiFunction roi, const Image& input,
        std::vector<ImageVector> args = {}) const;

private:
    template <class F>
    [[gnu::always_inline]] static inline void mapRow(
        const F& f, double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> args)
    {
        const double py = y + 0.5;
        for (int i = 0; i < n; ++i) {
            const ImagePoint p = f(ImagePoint {x + i + 0.5, py}, args);
            sx[i] = p.x;
            sy[i] = p.y;
        }
    }

    Function fn_;
    RowFunction rows_;
};

} // namespace tx
