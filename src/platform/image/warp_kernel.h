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
                const bool crossed = py >= moves.minY() && py <= moves.maxY();
                mapAcross(f, sx, sy, n, x, y, args, crossed, moves.minX() - x - 0.5, moves.maxX() - x - 0.5);
            });
    }

    // The same for an f that leaves every point outside the disc about `centre` of `radius` where
    // it is: along each row only the pixels on the disc's chord (widened by a pixel on each side)
    // go through f, rather than the whole width of the square around the disc.
    template <class F> static WarpKernel inlinedWithinDisc(ImagePoint centre, double radius, F f)
    {
        return WarpKernel(f,
            [f, centre, radius](
                double* sx, double* sy, int n, int x, int y, std::span<const ImageVector> args) {
                const double dy = y + 0.5 - centre.y;
                // Not a number where the disc is not one: no pixel goes through f then.
                const double half = std::abs(dy) <= radius ? std::sqrt(radius * radius - dy * dy) + 1 : -1;
                mapAcross(
                    f, sx, sy, n, x, y, args, half > 0, centre.x - half - x - 0.5, centre.x + half - x - 0.5);
            });
    }

private:
    // Row y's n positions from pixel x: each pixel's own centre, and through f for the pixels
    // whose centres lie from lo to hi (edges included, counted from the first pixel's centre) when
    // `crossed` holds; none where the bounds are not numbers.
    template <class F>
    static void mapAcross(const F& f, double* sx, double* sy, int n, int x, int y,
        std::span<const ImageVector> args, bool crossed, double lo, double hi)
    {
        int i0 = n, i1 = n;
        if (crossed && lo <= hi) {
            i0 = lo <= 0 ? 0 : lo >= n ? n : int(std::ceil(lo));
            i1 = std::max(i0, hi < 0 ? 0 : hi >= n - 1 ? n : int(std::floor(hi)) + 1);
        }
        for (int i = 0; i < n; ++i) {
            sx[i] = x + i + 0.5;
            sy[i] = y + 0.5;
        }
        if (i1 > i0)
            pickedWide<mapRow<F>>(f, sx + i0, sy + i0, i1 - i0, x + i0, y, args);
    }

public:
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
