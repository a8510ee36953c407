// The encoders' most common input, 8-bit 4:2:0 limited-range YUV, made from our BGRA pictures
// without a general-purpose scaler: one pass over the picture, each chroma sample the mean of its
// 2×2 block.
#pragma once

#include <cstdint>

namespace tx {

class PixelBuffer;

enum class YuvMatrix { bt601, bt709 };

// Converts `src` (premultiplied, so a translucent pixel comes out as if over black) into the Y, U
// and V planes, which hold src's size and half of it rounded up.
void bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[3], const int strides[3]);

} // namespace tx
