// The encoders' inputs made from our BGRA pictures: 8-bit 4:2:0 limited-range YUV, the most
// common, and the 10-bit layouts of the mastering encoders. 4:2:0 of any size (every frame the
// H.264 and HEVC writers take) is converted by the image layer's vectorised fixed-point rows
// (platform/image/yuv420_rows.h: chroma filtered down with libswscale's bicubic kernel), within a
// code value of libswscale and several times as fast; the 10-bit layouts by libswscale. The conversion
// runs in bands over the work pool; any number of bands gives the bytes of one pass.
#pragma once

#include "platform/image/yuv420_rows.h"

#include <cstdint>

namespace tx {

class PixelBuffer;

enum class YuvLayout {
    yuv420, // 8-bit 4:2:0: Y, U, V
    yuv422p10, // 10-bit 4:2:2, 16-bit little-endian samples: Y, U, V
    yuva444p10, // 10-bit 4:4:4 with alpha, 16-bit little-endian samples: Y, U, V, A
};

// Converts `src` into the planes of `layout`. Plane k has a row for each row of src (for yuv420's
// chroma planes, one for each two, rounded up) of its samples (src's width; half of it rounded up
// for a subsampled chroma plane; two bytes a sample in the 10-bit layouts) at its start, strides[k]
// bytes apart: planes[k] holds strides[k] × rows bytes, strides[k] at least a row's samples, and
// nothing outside those is written (the bytes between a row's samples and the next row may be).
// Strides of at least a row's samples rounded up to 64 bytes, as FFmpeg lays its frames out, are
// written in place; for others the 10-bit layouts go through planes of the converter's own. yuv420
// reads src's pixels only; libswscale may read past a row's last pixel, into the row padding that
// a PixelBuffer keeps initialised. For yuv420 and yuv422p10, src is read as
// premultiplied, so a translucent pixel comes out as if over black (the alpha byte is not read);
// yuva444p10 reads src as straight colour and keeps its alpha. `bands` 0 splits by the picture's
// height and the work pool, 1 converts in one pass on the calling thread. False when no converter
// could be made (out of memory).
bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands = 0);

} // namespace tx
