#include "platform/media/yuv_conversion.h"

#include "platform/image/work_pool.h"
#include "platform/image/yuv420_rows.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tx {

namespace {

// Scratch of one converting thread, kept for its next picture: one source row's chroma at full
// resolution, in Q7, with room for the edge samples that repeat past the picture.
struct Scratch {
    std::vector<std::int16_t> u, v;
};

// One band: chroma rows [first, end) and the luma rows over them.
struct Band {
    const PixelBuffer* src;
    const YuvCoefficients* k;
    std::uint8_t* const* planes;
    const int* strides;
    int first, end;
};

void convertBand(const Band& band)
{
    thread_local Scratch s;
    const int w = band.src->width(), h = band.src->height();
    s.u.resize(std::size_t(w + 2 * kYuvChromaEdge));
    s.v.resize(s.u.size());
    std::int16_t* u = s.u.data() + kYuvChromaEdge;
    std::int16_t* v = s.v.data() + kYuvChromaEdge;
    // Source rows as far as the band's chroma taps reach; the band's own also give their luma.
    const auto row = [&](int y, const std::int16_t*& ru, const std::int16_t*& rv) {
        const bool own = y >= 2 * band.first && y < 2 * band.end;
        std::uint8_t* luma = own ? band.planes[0] + std::ptrdiff_t(y) * band.strides[0] : nullptr;
        bgraToYuvRow(band.src->row(y), w, *band.k, {luma, u, v});
        repeatChromaEdges(u, w);
        repeatChromaEdges(v, w);
        ru = u;
        rv = v;
    };
    halveChroma(
        w, h, band.first, band.end, row, band.planes[1], band.strides[1], band.planes[2], band.strides[2]);
}

// 8-bit 4:2:0, in bands of chroma rows over the work pool. An odd width's or height's last chroma
// sample is filtered as every other, from the edge samples repeated past the picture.
bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[4], const int strides[4], int bands)
{
    const YuvCoefficients k = YuvCoefficients::of(matrix);
    const int rows = (src.height() + 1) / 2;
    if (bands <= 0)
        bands = ff::SlicedScaler::bandsFor(src.height());
    bands = std::clamp(bands, 1, rows);
    const int bandRows = (rows + bands - 1) / bands;
    const auto run = [&](int i) {
        const Band band {&src, &k, planes, strides, i * bandRows, std::min(rows, (i + 1) * bandRows)};
        convertBand(band);
    };
    if (bands == 1)
        run(0);
    else
        WorkPool::shared().parallelFor((rows + bandRows - 1) / bandRows, run);
    return true;
}

// The bytes of a row's samples in plane k of a 10-bit layout.
int planeRowBytes(YuvLayout layout, int width, int k)
{
    const int samples = layout == YuvLayout::yuv422p10 && (k == 1 || k == 2) ? (width + 1) / 2 : width;
    return 2 * samples;
}

// The bytes libswscale may write of such a row: its samples rounded up to the widest vector it
// writes in. A plane whose rows are that far apart is written in place.
int planeRowReach(YuvLayout layout, int width, int k)
{
    constexpr int kVector = 64;
    return (planeRowBytes(layout, width, k) + kVector - 1) / kVector * kVector;
}

} // namespace

bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands)
{
    if (layout == YuvLayout::yuv420)
        return bgraToYuv420(src, matrix, planes, strides, bands);
    // Each converting thread keeps its scalers for the next picture of the same size (an export's
    // writer converts every frame alike).
    thread_local ff::SlicedScaler scaler;
    ff::SlicedScaler::Setup setup;
    setup.srcWidth = setup.dstWidth = src.width();
    setup.srcHeight = setup.dstHeight = src.height();
    setup.srcFormat = AV_PIX_FMT_BGRA;
    setup.dstFormat = layout == YuvLayout::yuv422p10 ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUVA444P10LE;
    setup.flags = SWS_BICUBIC;
    setup.srcMatrix = SWS_CS_DEFAULT;
    setup.srcFullRange = 1;
    setup.dstMatrix = matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    setup.dstFullRange = 0;
    const std::uint8_t* srcData[4] = {src.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {src.bytesPerRow(), 0, 0, 0};
    const auto in = ff::SlicedScaler::borrow(src.width(), src.height(), AV_PIX_FMT_BGRA, srcData, srcStride);
    if (!in)
        return false;
    const int count = layout == YuvLayout::yuva444p10 ? 4 : 3;
    std::uint8_t* dst[4] = {planes[0], planes[1], planes[2], count == 4 ? planes[3] : nullptr};
    int dstStride[4] = {strides[0], strides[1], strides[2], count == 4 ? strides[3] : 0};
    // libswscale writes whole vectors, past a row's last sample: rows closer together than a
    // vector's width are converted into planes of this thread's own and their samples copied out,
    // band by band, so that the caller's planes are written only within their rows.
    bool direct = true;
    for (int k = 0; k < count; ++k)
        direct = direct && strides[k] >= planeRowReach(layout, src.width(), k);
    if (direct)
        return scaler.scale(setup, *in, dst, dstStride, bands);
    thread_local std::vector<std::uint8_t> spare[4];
    for (int k = 0; k < count; ++k) {
        dstStride[k] = planeRowReach(layout, src.width(), k);
        spare[k].resize(std::size_t(dstStride[k]) * std::size_t(src.height()));
        dst[k] = spare[k].data();
    }
    // Neither layout subsamples down: a band's rows are the same rows of every plane.
    const auto copyOut = [&](int first, int rows) {
        for (int k = 0; k < count; ++k) {
            const std::size_t bytes = std::size_t(planeRowBytes(layout, src.width(), k));
            for (int y = first; y < first + rows; ++y)
                std::memcpy(planes[k] + std::ptrdiff_t(y) * strides[k],
                    dst[k] + std::ptrdiff_t(y) * dstStride[k], bytes);
        }
    };
    return scaler.scale(setup, *in, dst, dstStride, bands, copyOut);
}

} // namespace tx
