// Inside the image layer and for the encoders: 8-bit 4:2:0 limited-range Y'CbCr made from rows of
// R'G'B', in two steps. Each source row gives its luma bytes and its chroma at full resolution in
// fixed point (Q7: code values times 128, as 16-bit samples), from 8-bit BGRA bytes (a picture the
// movie writer converts), from working values (a render's tiles) or from a colour chain's planes
// (a look's pass that writes the encoder's planes itself). Chroma is then filtered down with a
// bicubic kernel across and down (libswscale's, from full-resolution chroma), sited where the
// decoders' own conversion reads it back, rather than each sample being the plain mean of its 2×2
// block, which aliases thin lines and sharp colour edges. Every source takes the same integer steps
// from its Q7 channels on: working values that are exactly bytes over 255 give the bytes' samples.
//
// Each step has an AVX2 half that does the longest run of whole vectors and returns its length,
// and a plain loop that finishes the rest with the same arithmetic, so every path gives the same
// samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tx {

enum class YuvMatrix { bt601, bt709 };

// Full-range R'G'B' (0 … 255) to limited-range Y'CbCr of one matrix: Y = y·RGB + 16, Cb and Cr =
// cb·RGB and cr·RGB + 128 (before filtering), the coefficients in 1/32768ths.
struct YuvCoefficients {
    std::int16_t yr, yg, yb, cbr, cbg, cbb, crr, crg, crb;
    static YuvCoefficients of(YuvMatrix matrix);
};

// The three planes of an 8-bit 4:2:0 picture, Y, Cb and Cr, top row first: a plane's rows
// `stride` bytes apart, the chroma planes' a row for each two of the picture (rounded up) of a
// sample for each two pixels (rounded up).
struct Yuv420Planes {
    std::uint8_t* data[3];
    int stride[3];
};

// Full-resolution chroma samples that the filter across reads past a row's own on each side: a row
// of n samples is read from [−kYuvChromaEdge] to [n + kYuvChromaEdge).
inline constexpr int kYuvChromaEdge = 4;

// One source row's outputs: its luma bytes (null: not wanted) and its full-resolution chroma in Q7,
// each written from the row's first pixel on.
struct YuvRowOut {
    std::uint8_t* luma;
    std::int16_t* u;
    std::int16_t* v;
};

// n pixels of premultiplied BGRA bytes (read as over black: the alpha byte is not read).
void bgraToYuvRow(const std::uint8_t* bgra, int n, const YuvCoefficients& k, const YuvRowOut& out);
// n pixels of premultiplied working values, interleaved R, G, B, A: each channel clamped to 0 … 1
// and to alpha (not a number to 0) as the 8-bit render clamps it, so read as over black too.
// Whether every alpha was exactly 1.
bool floatsToYuvRow(const float* rgba, int n, const YuvCoefficients& k, const YuvRowOut& out);
// The same from planes of r, g, b and a.
bool planesToYuvRow(const float* r, const float* g, const float* b, const float* a, int n,
    const YuvCoefficients& k, const YuvRowOut& out);

// A decoded 8-bit 4:2:0 picture read back as R'G'B' (a video frame drawn under a look without its
// BGRA bytes): its planes, top row first, its size, and how its samples are read. Chroma is taken
// as the decoders' own conversion to BGRA takes it (libswscale's fast path, and the ffmpeg
// program's): one sample for each 2 × 2 pixels.
struct YuvSource {
    const std::uint8_t* data[3];
    int stride[3];
    int width, height;
    YuvMatrix matrix;
    bool fullRange;
    // How its samples turn into working values, worked out once (see yuvSource).
    float reading[6];
};

// The source of such planes, its reading worked out.
YuvSource yuvSource(const std::uint8_t* const data[3], const int stride[3], int width, int height,
    YuvMatrix matrix, bool fullRange);

// n pixels of stored row `row` (top first) of the picture from pixel x on, as working values
// (each clamped to 0 … 1; alpha 1) into planes of r, g, b and a.
void yuvToPlanesRow(const YuvSource& s, int x, int row, int n, float* r, float* g, float* b, float* a);

// The row's edge samples repeated past its n own, kYuvChromaEdge on each side.
void repeatChromaEdges(std::int16_t* row, int n);

// Chroma rows [first, end) of a picture `width` × `height` (the output's ceil(height / 2) rows of
// ceil(width / 2) samples), from its source rows' full-resolution chroma in Q7: `row(y, u, v)`
// points u and v at source row y's chroma (edges repeated, see repeatChromaEdges), for each of
// rows 2·first − 3 … 2·end + 4 that lie in the picture, in that order. An odd width's or height's
// last sample is filtered as every other, from the edge samples repeated past the picture.
// Scratch of the calling thread is kept for its next band.
template <class Row>
void halveChroma(int width, int height, int first, int end, const Row& row, std::uint8_t* outU, int strideU,
    std::uint8_t* outV, int strideV);

// The two passes of halveChroma, for it and for the level test: samples [0, n) of a half row from
// the full-resolution row f (read from f[−3] to f[2n + 4]); samples [0, n) of an output row from
// eight half rows.
void halveChromaAcross(const std::int16_t* f, int n, std::int16_t* out);
void halveChromaDown(const std::int16_t* const rows[8], int n, std::uint8_t* out);

namespace yuv420_detail {
// The eight half rows a thread keeps of each chroma plane, by source row modulo 8.
struct HalfRing {
    std::int16_t* u;
    std::int16_t* v;
};
HalfRing threadHalfRing(int halfWidth);
} // namespace yuv420_detail

template <class Row>
void halveChroma(int width, int height, int first, int end, const Row& row, std::uint8_t* outU, int strideU,
    std::uint8_t* outV, int strideV)
{
    const int cw = (width + 1) / 2;
    const yuv420_detail::HalfRing ring = yuv420_detail::threadHalfRing(cw);
    int next = 2 * first - 3 > 0 ? 2 * first - 3 : 0;
    for (int j = first; j < end; ++j) {
        const int last = 2 * j + 4 < height - 1 ? 2 * j + 4 : height - 1;
        for (; next <= last; ++next) {
            const std::int16_t* u = nullptr;
            const std::int16_t* v = nullptr;
            row(next, u, v);
            const std::ptrdiff_t at = std::ptrdiff_t(next & 7) * cw;
            halveChromaAcross(u, cw, ring.u + at);
            halveChromaAcross(v, cw, ring.v + at);
        }
        // The eight half rows of source rows 2j − 3 … 2j + 4, the edge rows repeated past the picture.
        const std::int16_t* ru[8];
        const std::int16_t* rv[8];
        for (int t = 0; t < 8; ++t) {
            const int y = 2 * j - 3 + t;
            const std::ptrdiff_t at = std::ptrdiff_t((y < 0 ? 0 : y > height - 1 ? height - 1 : y) & 7) * cw;
            ru[t] = ring.u + at;
            rv[t] = ring.v + at;
        }
        halveChromaDown(ru, cw, outU + std::ptrdiff_t(j) * strideU);
        halveChromaDown(rv, cw, outV + std::ptrdiff_t(j) * strideV);
    }
}

} // namespace tx
