#include "platform/media/yuv_conversion.h"

#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

namespace tx {

bool bgraToYuv420(
    const PixelBuffer& src, YuvMatrix matrix, std::uint8_t* const planes[3], const int strides[3])
{
    // Each converting thread keeps its scalers for the next picture of the same size (an export's
    // writer converts every frame alike).
    thread_local ff::SlicedScaler scaler;
    ff::SlicedScaler::Setup setup;
    setup.srcWidth = setup.dstWidth = src.width();
    setup.srcHeight = setup.dstHeight = src.height();
    // The alpha byte is not read: premultiplied colour alone is the picture over black.
    setup.srcFormat = AV_PIX_FMT_BGRA;
    setup.dstFormat = AV_PIX_FMT_YUV420P;
    setup.flags = SWS_BICUBIC | SWS_FULL_CHR_H_INP;
    setup.srcMatrix = SWS_CS_DEFAULT;
    setup.srcFullRange = 1;
    setup.dstMatrix = matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    setup.dstFullRange = 0;
    const std::uint8_t* srcData[4] = {src.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {src.bytesPerRow(), 0, 0, 0};
    const auto in = ff::SlicedScaler::borrow(src.width(), src.height(), AV_PIX_FMT_BGRA, srcData, srcStride);
    if (!in)
        return false;
    std::uint8_t* dst[4] = {planes[0], planes[1], planes[2], nullptr};
    const int dstStride[4] = {strides[0], strides[1], strides[2], 0};
    return scaler.scale(setup, *in, dst, dstStride, 1);
}

} // namespace tx
