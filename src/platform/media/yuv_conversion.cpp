#include "platform/media/yuv_conversion.h"

#include "platform/image/cpu_pick.h"
#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tx {

namespace {

// libswscale's bicubic (B = 0, C = 0.6), stretched to halve: the taps of one chroma sample over the
// full-resolution chroma at 2i − 3 … 2i + 4, the sample sited between 2i and 2i + 1 (centred, as
// libswscale writes 4:2:0 by default). Each side sums to one half.
constexpr float kHalve[8]
    = {-0.0140625f, -0.0421875f, 0.1203125f, 0.4359375f, 0.4359375f, 0.1203125f, -0.0421875f, -0.0140625f};

// Where libswscale clips chroma halved across (its 15-bit intermediate tops out just below 256,
// while the dip below 0 that the filter's negative lobes make is kept), less the 128 of the middle.
constexpr float kHalfTop = 32767.f / 128.f - 128.f;

// Full-range R'G'B' (0 … 255) to limited-range Y'CbCr of one matrix: Y = y·RGB + 16, Cb and Cr =
// cb·RGB and cr·RGB + 128 (before filtering).
struct Coefficients {
    float yr, yg, yb, cbr, cbg, cbb, crr, crg, crb;
};

Coefficients coefficients(YuvMatrix matrix)
{
    const double kr = matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
    const double cb = cs / (2 * (1 - kb)), cr = cs / (2 * (1 - kr));
    return {float(ys * kr), float(ys * kg), float(ys * kb), float(-cb * kr), float(-cb * kg),
        float(cb * (1 - kb)), float(cr * (1 - kr)), float(-cr * kg), float(-cr * kb)};
}

// Scratch of one converting thread, kept for its next picture.
struct Scratch {
    // One source row's chroma at full resolution, its even and its odd samples apart (so that
    // halving reads them in order), two samples of edge each side.
    std::vector<float> evenU, oddU, evenV, oddV;
    std::vector<float> halfU, halfV; // 8 rows of chroma halved across, by source row modulo 8
};

// One band: chroma rows [first, end) and the luma rows over them, of an even-sized picture.
struct Band {
    const PixelBuffer* src;
    const Coefficients* k;
    std::uint8_t* const* planes;
    const int* strides;
    int first, end;
};

// Rounded to the nearest code value, clamped to a byte (written as integers so that it vectorises
// into a conversion and saturating packs).
inline std::uint8_t toByte(float v)
{
    return std::uint8_t(std::clamp(int(v + 0.5f), 0, 255));
}

// Row `y` of the source: its luma out when `luma`, and its chroma halved across into the ring.
[[gnu::always_inline]] inline void readRow(const Band& band, Scratch& s, int y, bool luma)
{
    const int cw = band.src->width() / 2;
    const Coefficients k = *band.k; // a copy: the rows written below cannot change it
    const auto* p = reinterpret_cast<const std::uint32_t*>(band.src->row(y)); // B, G, R, A bytes
    std::uint8_t* out = luma ? band.planes[0] + std::ptrdiff_t(y) * band.strides[0] : nullptr;
    float* eu = s.evenU.data() + 2;
    float* ou = s.oddU.data() + 2;
    float* ev = s.evenV.data() + 2;
    float* ov = s.oddV.data() + 2;
    if (out)
        for (int x = 0; x < 2 * cw; ++x) {
            const std::uint32_t q = p[x];
            out[x] = toByte(
                16.f + k.yr * float((q >> 16) & 255) + k.yg * float((q >> 8) & 255) + k.yb * float(q & 255));
        }
    for (int i = 0; i < cw; ++i) {
        const std::uint32_t a = p[2 * i], c = p[2 * i + 1];
        const float ba = float(a & 255), ga = float((a >> 8) & 255), ra = float((a >> 16) & 255);
        const float bc = float(c & 255), gc = float((c >> 8) & 255), rc = float((c >> 16) & 255);
        eu[i] = k.cbr * ra + k.cbg * ga + k.cbb * ba;
        ou[i] = k.cbr * rc + k.cbg * gc + k.cbb * bc;
        ev[i] = k.crr * ra + k.crg * ga + k.crb * ba;
        ov[i] = k.crr * rc + k.crg * gc + k.crb * bc;
    }
    // The edge sample repeats past the picture: the first (even) one on the left, the last (odd)
    // one on the right.
    for (const auto& [even, odd] : {std::pair {eu, ou}, std::pair {ev, ov}}) {
        even[-2] = even[-1] = odd[-2] = odd[-1] = even[0];
        even[cw] = even[cw + 1] = odd[cw] = odd[cw + 1] = odd[cw - 1];
    }
    // Sample i of the half row: taps on full-resolution 2i − 3 … 2i + 4, which are odd i − 2, even
    // i − 1, odd i − 1, even i, odd i, even i + 1, odd i + 1 and even i + 2.
    float* hu = s.halfU.data() + std::size_t(y & 7) * std::size_t(cw);
    float* hv = s.halfV.data() + std::size_t(y & 7) * std::size_t(cw);
    // The kernel is symmetric: taps at equal distances are added first.
    for (int i = 0; i < cw; ++i) {
        hu[i] = std::min(kHalfTop,
            kHalve[3] * (eu[i] + ou[i]) + kHalve[2] * (ou[i - 1] + eu[i + 1])
                + kHalve[1] * (eu[i - 1] + ou[i + 1]) + kHalve[0] * (ou[i - 2] + eu[i + 2]));
        hv[i] = std::min(kHalfTop,
            kHalve[3] * (ev[i] + ov[i]) + kHalve[2] * (ov[i - 1] + ev[i + 1])
                + kHalve[1] * (ev[i - 1] + ov[i + 1]) + kHalve[0] * (ov[i - 2] + ev[i + 2]));
    }
}

// One output chroma row from the 8 half rows of source rows top … top + 7 in `ring` (by row
// modulo 8); the edge row repeats past the picture's `h` rows.
[[gnu::always_inline]] inline void verticalHalve(const float* ring, int cw, int top, int h, std::uint8_t* out)
{
    const auto row
        = [&](int t) { return ring + std::size_t(std::clamp(top + t, 0, h - 1) & 7) * std::size_t(cw); };
    const float* __restrict r0 = row(0);
    const float* __restrict r1 = row(1);
    const float* __restrict r2 = row(2);
    const float* __restrict r3 = row(3);
    const float* __restrict r4 = row(4);
    const float* __restrict r5 = row(5);
    const float* __restrict r6 = row(6);
    const float* __restrict r7 = row(7);
    for (int i = 0; i < cw; ++i)
        out[i] = toByte(128.f + kHalve[3] * (r3[i] + r4[i]) + kHalve[2] * (r2[i] + r5[i])
            + kHalve[1] * (r1[i] + r6[i]) + kHalve[0] * (r0[i] + r7[i]));
}

[[gnu::always_inline]] inline void convertBand(const Band& band)
{
    thread_local Scratch s;
    const int h = band.src->height(), cw = band.src->width() / 2;
    for (auto* e : {&s.evenU, &s.oddU, &s.evenV, &s.oddV})
        e->resize(std::size_t(cw) + 4);
    s.halfU.resize(std::size_t(cw) * 8);
    s.halfV.resize(std::size_t(cw) * 8);
    // Source rows as far as the band's chroma taps reach; the band's own also give their luma.
    int next = std::max(0, 2 * band.first - 3);
    for (int j = band.first; j < band.end; ++j) {
        const int last = std::min(h - 1, 2 * j + 4);
        for (; next <= last; ++next)
            readRow(band, s, next, next >= 2 * band.first && next < 2 * band.end);
        std::uint8_t* outU = band.planes[1] + std::ptrdiff_t(j) * band.strides[1];
        std::uint8_t* outV = band.planes[2] + std::ptrdiff_t(j) * band.strides[2];
        verticalHalve(s.halfU.data(), cw, 2 * j - 3, h, outU);
        verticalHalve(s.halfV.data(), cw, 2 * j - 3, h, outV);
    }
}

// 8-bit 4:2:0 of an even-sized picture, in bands of chroma rows over the work pool.
bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[4], const int strides[4], int bands)
{
    const Coefficients k = coefficients(matrix);
    const int rows = src.height() / 2;
    if (bands <= 0)
        bands = ff::SlicedScaler::bandsFor(src.height());
    bands = std::clamp(bands, 1, rows);
    const int bandRows = (rows + bands - 1) / bands;
    const auto run = [&](int i) {
        const Band band {&src, &k, planes, strides, i * bandRows, std::min(rows, (i + 1) * bandRows)};
        picked<convertBand>(band);
    };
    if (bands == 1)
        run(0);
    else
        WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, run);
    return true;
}

} // namespace

bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands)
{
    if (layout == YuvLayout::yuv420 && src.width() % 2 == 0 && src.height() % 2 == 0)
        return bgraToYuv420(src, matrix, planes, strides, bands);
    // Each converting thread keeps its scalers for the next picture of the same size (an export's
    // writer converts every frame alike).
    thread_local ff::SlicedScaler scaler;
    ff::SlicedScaler::Setup setup;
    setup.srcWidth = setup.dstWidth = src.width();
    setup.srcHeight = setup.dstHeight = src.height();
    setup.srcFormat = AV_PIX_FMT_BGRA;
    switch (layout) {
    case YuvLayout::yuv420:
        setup.dstFormat = AV_PIX_FMT_YUV420P;
        setup.flags = SWS_BICUBIC | SWS_FULL_CHR_H_INP;
        break;
    case YuvLayout::yuv422p10:
        setup.dstFormat = AV_PIX_FMT_YUV422P10LE;
        setup.flags = SWS_BICUBIC;
        break;
    case YuvLayout::yuva444p10:
        setup.dstFormat = AV_PIX_FMT_YUVA444P10LE;
        setup.flags = SWS_BICUBIC;
        break;
    }
    setup.srcMatrix = SWS_CS_DEFAULT;
    setup.srcFullRange = 1;
    setup.dstMatrix = matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    setup.dstFullRange = 0;
    const std::uint8_t* srcData[4] = {src.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {src.bytesPerRow(), 0, 0, 0};
    const auto in = ff::SlicedScaler::borrow(src.width(), src.height(), AV_PIX_FMT_BGRA, srcData, srcStride);
    if (!in)
        return false;
    const bool alpha = layout == YuvLayout::yuva444p10;
    std::uint8_t* dst[4] = {planes[0], planes[1], planes[2], alpha ? planes[3] : nullptr};
    const int dstStride[4] = {strides[0], strides[1], strides[2], alpha ? strides[3] : 0};
    return scaler.scale(setup, *in, dst, dstStride, bands);
}

} // namespace tx
