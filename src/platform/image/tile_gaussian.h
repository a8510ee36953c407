// Inside the image layer and for effects: a narrow Gaussian blur made tile by tile.
#pragma once

#include "platform/image/image.h"

namespace tx {

// The Gaussian blur of sigma (the radius as "CIGaussianBlur" takes it), the same pixels as
// Image::applyingGaussianBlur, where that blur runs at full resolution (sigma below 4): each tile
// blurs its own window of the input, taps down then across, instead of reading a region blurred
// once for the whole render. For pictures that cost little to make again at a tile's edges
// (generated noise), it saves writing and reading back a frame-sized picture. A wider sigma gives
// applyingGaussianBlur itself.
Image tileGaussianBlur(const Image& in, double sigma);

} // namespace tx
