// Inside the media layer: what the movie writer does to decoded YUV pictures before it encodes them
// from their own samples, a dissolve's mix of two and an inset's change of matrix, sample by sample
// over the work pool; and the BGRA pixels of such a picture.
#pragma once

#include "platform/image/yuv420_rows.h"

#include <QRect>
#include <cstdint>
#include <optional>

struct AVFrame;

namespace tx {

class YuvPicture;

// out = a × (1 − weight) + b × weight per sample, for pictures of out's format and size. The sum is
// taken in single precision and truncated, as the ffmpeg program's fade transition does, so that a
// dissolve comes out as its does. An alpha plane is a's: both pictures are opaque.
void mixPlanes(const AVFrame& a, const AVFrame& b, double weight, AVFrame& out);

// Changes the samples inside `rect` (limited range, out's format, corners on whole chroma samples)
// from one matrix's Y'CbCr to another's (libswscale's SWS_CS_ITU601 or SWS_CS_ITU709): the linear
// map between the two through R'G'B', taken exactly, so no colour is clipped or rounded on the way
// as it would be through 8-bit RGB. Grey stays grey, so chroma maps from chroma alone; luma takes
// the chroma sample over it.
void changeMatrix(AVFrame& out, const QRect& rect, int fromMatrix, int toMatrix);

// A decoded picture's samples as the image layer reads them under a look, read as the conversion to
// BGRA reads them (its matrix and range): 8-bit 4:2:0 pictures of BT.601 or BT.709 only; none for
// any other.
std::optional<YuvSource> yuvSourceOf(const YuvPicture& picture);

// A picture's pixels as 8-bit BGRA (width × height at `data`, `bytesPerRow` apart, scaled to that
// size if need be), as a decoder's frames are converted; black when no converter can be made (out
// of memory). For the pixels of a frame drawn in an encoder's planes, should anything read them.
void yuvToBgra(const YuvPicture& picture, std::uint8_t* data, int bytesPerRow, int width, int height);

} // namespace tx
