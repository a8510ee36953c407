// A pixellated picture softened by a narrow Gaussian blur, the pair of filters a block-noise
// displacement chains, computed from one row of blocks per block row rather than from a full
// picture of blocks blurred pixel by pixel.
#pragma once

#include "platform/image/image.h"

namespace tx {

// The same pixels as "CIPixellate" of `in` ("inputCenter" centre, "inputScale" scale) then
// "CIGaussianBlur" of sigma, within float rounding. Blurs wide enough for the blur's coarser grid
// (sigma 4 and more) and scales the pixellate would bound are chained through the filters as they
// are.
Image blurredPixellate(const Image& in, ImagePoint centre, double scale, double sigma);

} // namespace tx
