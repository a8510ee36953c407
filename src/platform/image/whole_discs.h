// Disc sums in whole numbers, for a picture whose values are bytes over 255 (a decoded frame, its
// clamped edges, the transparent surround): each row's running sums are kept in 16-bit words that
// wrap, a run's sum (its bytes, at most 257 of them) is the difference of two of them, exact, and
// runs add up in words as long as they cannot wrap, then in 32-bit lanes. A vector takes sixteen
// words where it takes eight floats, and the sums come out exact.
#pragma once

#include "platform/image/image_node.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tx {

class BgraNode;

// The weighted disc sums over rect (which lies inside `in` shrunk by the reach) into dst, rows
// dstStride floats apart: for every output pixel, weights[k] times the pixels of the disc of radius
// radii[k] about it (on row dy, the half-width floor(√(r² − dy²))), over the total weight of the
// discs. False, and dst untouched, where a value read is not a byte over 255 (to within a 16384th
// of a step) or the reach is too long for a row's run to fit a word.
bool wholeDiscSums(const TileView& in, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t dstStride);

// The same sums over rect for an opaque 8-bit picture whose edge pixels repeat without end (a
// decoded frame clamped to its extent), read straight from its bytes: its red, green and blue sums
// into three planes planeStride floats apart, rows dstStride floats apart, and into alpha the sum
// every pixel's alpha gets (all alphas are 255), made the way the pixels' are. False, and dst
// untouched, where the reach is too long for a row's run to fit a word.
bool opaqueDiscPlanes(const BgraNode& picture, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t planeStride,
    std::ptrdiff_t dstStride, float& alpha);

// The sum opaqueDiscPlanes gives every pixel's alpha, none where the reach is too long for sums in
// words.
std::optional<float> opaqueDiscSum(
    const std::vector<double>& radii, const std::vector<float>& weights, int reach);

// The disc sums over out.rect, softened by taps (a Gaussian's, centre first; none: not softened)
// as discPass softens them, of an opaque 8-bit picture clamped to its extent, summed in planes of
// red, green and blue straight from its bytes: the alphas are all 255 and so are their sums. The
// pixels the same picture's values give; false, and out untouched, where the reach is too long
// for sums in words.
bool opaqueDiscPass(const BgraNode& picture, const TileView& out, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, const std::vector<float>& taps);

// The alpha opaqueDiscPass gives every pixel (the same everywhere), none where it refuses the
// reach.
std::optional<float> opaqueDiscAlpha(const std::vector<double>& radii, const std::vector<float>& weights,
    int reach, const std::vector<float>& taps);

// The running sums of a row of n pixels of src in words per channel, wrapping: p[0] = 0, p[x + 1] =
// p[x] + pixel x's bytes (each value × 255, rounded), n + 1 pixels; false where a value is not a
// byte over 255.
bool bytePrefixOfRow(const float* src, std::uint16_t* p, int n);

} // namespace tx
