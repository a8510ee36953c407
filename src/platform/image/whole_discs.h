// Disc sums in whole numbers, for a picture whose values are bytes over 255 (a decoded frame, its
// clamped edges, the transparent surround): each row's running sums are kept in 16-bit words that
// wrap, a run's sum (its bytes, at most 257 of them) is the difference of two of them, exact, and
// runs add up in words as long as they cannot wrap, then in 32-bit lanes. A vector takes sixteen
// words where it takes eight floats, and the sums come out exact.
#pragma once

#include "platform/image/image_node.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tx {

// The weighted disc sums over rect (which lies inside `in` shrunk by the reach) into dst, rows
// dstStride floats apart: for every output pixel, weights[k] times the pixels of the disc of radius
// radii[k] about it (on row dy, the half-width floor(√(r² − dy²))), over the total weight of the
// discs. False, and dst untouched, where a value read is not a byte over 255 (to within a 16384th
// of a step) or the reach is too long for a row's run to fit a word.
bool wholeDiscSums(const TileView& in, const PixelRect& rect, const std::vector<double>& radii,
    const std::vector<float>& weights, int reach, float* dst, std::ptrdiff_t dstStride);

// The running sums of a row of n pixels of src in words per channel, wrapping: p[0] = 0, p[x + 1] =
// p[x] + pixel x's bytes (each value × 255, rounded), n + 1 pixels; false where a value is not a
// byte over 255.
bool bytePrefixOfRow(const float* src, std::uint16_t* p, int n);

} // namespace tx
