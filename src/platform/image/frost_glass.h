// Inside the image layer and for effects: the frosted glass's displacement by softened noise, made
// in one pass per tile.
#pragma once

#include "platform/image/image.h"

#include <string>

namespace tx {

// `picture` with each pixel read bilinearly at its centre moved by (red − 0.5, green − 0.5) × scale
// of `noise` blurred by a Gaussian of sigma: the pixels of "CIDisplacementDistortion" over
// tileGaussianBlur(noise, sigma). Each tile blurs the noise's red and green itself, as two planes
// rather than four interleaved channels, and the blurred noise is never stored as a picture.
// noise's alpha must be positive on every pixel it covers (generated noise, cropped): its blurred
// alpha, which says where a pixel moves at all, is then positive exactly within the blur's reach of
// those pixels. A sigma outside the full-resolution Gaussian's reach (below 0.1 or from 4 on) takes
// the filters themselves.
Image frostedDisplacement(const Image& picture, const Image& noise, double sigma, double scale);

// The same, with the noise's blurred offsets kept across renders under noiseKey, which must name
// everything noise's pixels depend on (the same key, the same noise; the extent and the sigma are
// added to it): a fixed noise is blurred once rather than for every frame. An empty key keeps
// nothing.
Image frostedDisplacement(
    const Image& picture, const Image& noise, double sigma, double scale, const std::string& noiseKey);

// Lets go of every noise's offsets kept under a key, so that the next render makes them again (for
// tests: the offsets are a function of their key, so no render depends on them otherwise).
void clearFrostOffsets();

} // namespace tx
