// The encoders' inputs made from our BGRA pictures: 8-bit 4:2:0 limited-range YUV, the most
// common, and the 10-bit layouts of the mastering encoders. For 4:2:0, chroma is filtered down
// with a bicubic kernel across and down (libswscale's, from full-resolution chroma), sited where
// the decoders' own conversion reads it back, rather than each sample being the plain mean of its
// 2×2 block, which aliases thin lines and sharp colour edges. Even-sized 4:2:0 (every frame the
// H.264 and HEVC writers take) is converted by our own vectorised fixed-point code, within a code
// value of libswscale and several times as fast; the rest by libswscale. The conversion runs in bands over
// the work pool; any number of bands gives the bytes of one pass.
#pragma once

#include <cstdint>

namespace tx {

class PixelBuffer;

enum class YuvMatrix { bt601, bt709 };

enum class YuvLayout {
    yuv420, // 8-bit 4:2:0: Y, U, V
    yuv422p10, // 10-bit 4:2:2, 16-bit little-endian samples: Y, U, V
    yuva444p10, // 10-bit 4:4:4 with alpha, 16-bit little-endian samples: Y, U, V, A
};

// Converts `src` into the planes of `layout` (src's size; chroma half of it rounded up where the
// layout subsamples). For yuv420 and yuv422p10, src is read as premultiplied, so a translucent
// pixel comes out as if over black (the alpha byte is not read); yuva444p10 reads src as straight
// colour and keeps its alpha. `bands` 0 splits by the picture's height and the work pool, 1
// converts in one pass on the calling thread. False when no converter could be made (out of
// memory).
bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands = 0);

} // namespace tx
