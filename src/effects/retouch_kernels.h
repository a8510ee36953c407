// The look tools' own kernels: edge-preserving smoothing, skin blending, blemish removal, teeth
// whitening, tinting, the face-slimming warp and the endless mirror of the blur fill. Each is made
// once on first use (any thread) and shared; an accessor answers null when the kernel is absent,
// and its users then skip the work that needs it. Colour kernels read masks from their red channel
// and work on unpremultiplied sRGB-encoded colour; the result keeps the first input's alpha.
#pragma once

#include "platform/image/color_kernel.h"
#include "platform/image/general_kernel.h"
#include "platform/image/image_rect.h"
#include "platform/image/warp_kernel.h"

namespace tx {

class KA {
public:
    // sampler s [, mask m]; r, sigR. Reads s at most r away; where m is given and 0 it gives s.
    static const GeneralKernel* bilateral();
    // The smoothing of bilateral() over r (s normally extended beyond its edges, m the mask), for
    // radii of 6 pixels and more taken on a half-size copy of s: pixels whose colour stands apart
    // from the half-size pixels around them (edges, dots) take the full taps, the others read the
    // half-size result bilinearly. Null when bilateral() is.
    static Image smoothed(const Image& s, const Image& m, const ImageRect& r, double radius, double sigR);
    // How far beyond r smoothed() and smoothedAndBlended() read their inputs at that radius.
    static int smoothingReach(double radius);
    // The skin blend (skinBlend(): o = s, sm, fine, busy, m; amt, tex) of the half-size smoothing
    // over r, in one pass: each open pixel's smoothing goes straight into the blend; closed pixels
    // keep s. fine is gaussianOver(s, …, sigmaFine), taken band by band of rows as the smoothing
    // goes where that blur is the plain separable one (the same values), else beforehand. Null
    // where smoothed() takes the full-resolution kernel (the caller then blends smoothed() itself).
    // busy is read over r widened by blendReach(). With blemish above 0, s is taken through the
    // blemish pass first (blemishPair(): s, busy, m; blemish), busy being textureMapAndBlur's pair:
    // the same as passing s so cleaned, without making the cleaned picture, where m is 0 beyond r
    // widened by blendReach() (the pass reads busy there alone); null where the fine blur is not
    // taken band by band.
    static Image smoothedAndBlended(const Image& s, const Image& m, const Image& busy, const ImageRect& r,
        double radius, double sigR, double amt, double tex, double sigmaFine, double blemish = 0);
    // How far beyond r smoothedAndBlended() reads busy.
    static int blendReach();
    static const ColorKernel* skinBlend(); // o, sm, fine, busy, m; amt, tex
    static const ColorKernel* blemish(); // o, around, busy, m; amt
    // The same with around and busy in one input (textureMapAndBlur): o, pair, m; amt.
    static const ColorKernel* blemishPair();
    static const ColorKernel* teeth(); // o, m; amt
    static const ColorKernel* tint(); // o, m; col (3), amt
    static const WarpKernel* slim(); // c (2), ax (2), ay (2), W, H, k
    static const GeneralKernel* mirrorFill(); // sampler s; r (x, y, width, height)

    // v blurred with a Gaussian of standard deviation sigma, over r only (v is read up to 3 sigma
    // beyond r; normally it is extended beyond its edges).
    static Image gaussianOver(const Image& v, const ImageRect& r, double sigma);
    // The same for the skin smoothing's blemish pass, from a sigma of 3.5 on, where v is opaque over
    // what it reads: taken on a half-size copy of 2 × 2 block means read back bilinearly, colour
    // only (alpha 1). A v that is not opaque is blurred exactly; below that sigma, and while
    // setFullResolutionForTesting is on, gaussianOver itself.
    static Image gaussianOverHalfSize(const Image& v, const ImageRect& r, double sigma);
    // The texture map of the skin smoothing over r: the difference of v and v blurred with
    // sigmaFine, its red channel the luma of that difference (0.3, 0.59, 0.11), blurred with
    // sigmaWide. Only the red channel is meant to be read. v is normally extended beyond its edges.
    static Image textureMap(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide);
    // The same for the skin smoothing, from a sigmaFine of 2.5 on (a face about 280 px wide) with
    // both blurs taken on half-size copies of 2 × 2 block means, read back bilinearly, where v is
    // opaque over what it reads (as an extended video frame is): within 2.5e-3 of textureMap on
    // skin (2e-4 on average), at a fraction of its cost. Otherwise, and while
    // setFullResolutionForTesting is on, textureMap itself.
    static Image textureMapHalfSize(const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide);
    // textureMapHalfSize and gaussianOverHalfSize (sigmaBlur) of v over r side by side in one
    // picture for the blemish pass and the smoothing: red the map, green, blue and alpha the blur's
    // colour unpremultiplied (not a picture to show). Where both take their half-size copies, one
    // copy serves both; the same values either way.
    static Image textureMapAndBlur(
        const Image& v, const ImageRect& r, double sigmaFine, double sigmaWide, double sigmaBlur);

    // Where mirrorFill reads for an output position, inside rect r (x, y, width, height).
    static ImagePoint mirrorPoint(ImagePoint pos, double rx, double ry, double rw, double rh);

    // Tests only: every accessor answers null while set.
    static void setAbsentForTesting(bool absent);
    // Tests only: smoothed(), gaussianOverHalfSize() and textureMapHalfSize() keep to their
    // full-resolution forms while set.
    static void setFullResolutionForTesting(bool on);

private:
    static bool absent();
    static bool fullResolution();
};

} // namespace tx
