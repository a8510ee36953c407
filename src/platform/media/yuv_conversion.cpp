#include "platform/media/yuv_conversion.h"

#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

namespace tx {

bool bgraToYuv(const PixelBuffer& src, YuvLayout layout, YuvMatrix matrix, std::uint8_t* const planes[4],
    const int strides[4], int bands)
{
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
