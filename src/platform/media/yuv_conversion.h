// The encoders' most common input, 8-bit 4:2:0 limited-range YUV, made from our BGRA pictures.
// Chroma is filtered down with a bicubic kernel across and down (libswscale with full-resolution
// chroma input), sited where the decoders' own conversion reads it back, rather than each sample
// being the plain mean of its 2×2 block, which aliases thin lines and sharp colour edges.
#pragma once

#include <cstdint>

namespace tx {

class PixelBuffer;

enum class YuvMatrix { bt601, bt709 };

// Converts `src` (premultiplied, so a translucent pixel comes out as if over black) into the Y, U
// and V planes, which hold src's size and half of it rounded up. False when no converter could be
// made (out of memory).
bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[3], const int strides[3]);

} // namespace tx
