// The program's own per-pixel kernels, for looks no image-layer filter gives: colour grading,
// glitch pictures, film damage, a hard threshold, the keyers and five position warps. Each is made
// once on first use (any thread) and shared; an accessor gives null when the kernel is absent,
// which users treat as "leave the picture unchanged". Positions are working coordinates (pixels,
// y up); colours premultiplied unless a formula says otherwise.
#pragma once

#include "platform/image/color_kernel.h"
#include "platform/image/general_kernel.h"
#include "platform/image/image_rect.h"
#include "platform/image/warp_kernel.h"

namespace tx {

// How far sideways (pixels) the blocks kernel reads for this amount, with a margin for the taps.
double blockReach(double amt);

// What the blocks kernel reads of its input for dest: dest grown sideways by the farthest tear
// among its rows (with a margin for the taps), or dest alone where none of its rows is torn.
ImageRect blocksRegion(const ImageRect& dest, double t, double amt, double bs);

// Fills n pixels of one row of a picture from column j into o: a reference to a callable kept
// by its caller.
class RowSource {
public:
    template <class F>
    RowSource(const F& f)
        : fn_(&f)
        , call_([](const void* p, float* o, int n, int j) { (*static_cast<const F*>(p))(o, n, j); })
    {
    }
    void operator()(float* o, int n, int j) const { call_(fn_, o, n, j); }

private:
    const void* fn_;
    void (*call_)(const void*, float*, int, int);
};

// n pixels of row y from column x of the picture `row` gives over columns [x0, x1), clamped to
// those columns and torn as the blocks kernel with the arguments `tear` (t, amt, bs) tears it:
// what K::blocks draws over such a picture clamped to its extent, without the picture's rows
// that no tear reads.
void tornRow(RowSource row, float* o, int n, int x, int y, std::span<const ImageVector> tear, int x0, int x1);

// What the scanlines kernel multiplies the colour of row y (working coordinates, the row's centre)
// by, for lines `spacing` pixels apart darkened by up to `strength`.
float scanlineFactor(double y, float spacing, float strength);

class K {
public:
    // General kernels.
    static const GeneralKernel* rgbSplit(); // input, amt, ang (radians)
    static const GeneralKernel* blocks(); // input, t, amt, bs; reads up to blockReach(amt) px sideways
    // rgbSplit along the row by d, then blocks over the split's picture clamped to its pixel
    // columns x0 … x1 − 1; reads up to blockReach(amt) + |d| px sideways.
    static const GeneralKernel* splitBlocks(); // input, d, t, amt, bs, x0, x1
    static const GeneralKernel* chromaBleed(); // input, amt
    // Colour kernels.
    static const ColorKernel* scanlines(); // input, spacing, strength
    static const ColorKernel* splitTone(); // input, sh (3), hi (3), amt, balance
    static const ColorKernel* liftGammaGain(); // input, lift (3), gam (3), gain (3)
    static const ColorKernel* fade(); // input, black, white
    static const ColorKernel* selective(); // input, hue, width
    static const ColorKernel* chromaKey(); // input, hue, tol, soft, spill
    static const ColorKernel* lumaKey(); // input, lo, hi
    static const ColorKernel* scratches(); // input, t, amt, w
    static const ColorKernel* letterbox(); // input, h, bar
    static const ColorKernel* posterizeHard(); // input, th
    // Warp kernels.
    static const WarpKernel* wave(); // amp, freq, t
    static const WarpKernel* mirrorX(); // w
    static const WarpKernel* mirrorY(); // h
    static const WarpKernel* mirrorQuad(); // w, h
    static const WarpKernel* tile(); // w, h, n

    // Tests only: every accessor answers null while set, as if no kernel had been made.
    static void setAbsentForTesting(bool absent);
};

} // namespace tx
