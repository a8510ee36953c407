/*
 * Supplies a compositor's output: BGRA buffers from one pool and, when a matrix was given, 4:2:0
 * pictures whose planes come from three more. The constructor fixes the strides and row counts, so
 * each picture only takes three buffers and ties them together in a temporary AVFrame. The plane
 * pointers handed out and the picture share that memory, so drawing through the pointers fills the
 * picture.
 */
#include "platform/media/video_render_context.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <new>

namespace tx {

// The pools of the three planes' buffers (buffers outlive them: each holds its pool until freed).
struct VideoRenderContext::Planes {
    std::array<AVBufferPool*, 3> pools {};
    std::array<int, 3> strides {};
    std::array<int, 3> rows {};

    ~Planes()
    {
        for (AVBufferPool*& p : pools)
            av_buffer_pool_uninit(&p);
    }
};

VideoRenderContext::VideoRenderContext(QSize size, std::optional<YuvMatrix> drawnPlanes)
    : size_(size.expandedTo(QSize(1, 1)))
    , pool_(size_, 8)
    , drawnPlanes_(drawnPlanes)
{
    if (!drawnPlanes_)
        return;
    planes_ = std::make_unique<Planes>();
    const int w = size_.width(), h = size_.height();
    // Chroma rounds up so that an odd last column or row keeps its sample: a width of 1919 gives
    // 960 chroma samples, with strides of 1920 and 960.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Rows 64 bytes apart and a little room past the last, as FFmpeg lays out its own frames.
    planes_->strides = {(w + 63) & ~63, (cw + 63) & ~63, (cw + 63) & ~63};
    planes_->rows = {h, ch, ch};
    for (std::size_t k = 0; k < 3; ++k) {
        planes_->pools[k] = av_buffer_pool_init(
            std::size_t(planes_->strides[k]) * std::size_t(planes_->rows[k]) + 64, av_buffer_alloc);
        // Frees the pools made so far; with planes_ null, newYuvPicture returns none while BGRA
        // buffers still work.
        if (!planes_->pools[k]) {
            planes_.reset();
            return;
        }
    }
}

VideoRenderContext::~VideoRenderContext() = default;

PixelBufferRef VideoRenderContext::newPixelBuffer()
{
    return pool_.get();
}

std::optional<VideoRenderContext::DrawnPicture> VideoRenderContext::newYuvPicture()
{
    if (!drawnPlanes_ || !planes_)
        return std::nullopt;
    AVFrame* f = av_frame_alloc();
    if (!f)
        return std::nullopt;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = size_.width();
    f->height = size_.height();
    const bool hd = *drawnPlanes_ == YuvMatrix::bt709;
    f->colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    f->color_range = AVCOL_RANGE_MPEG;
    DrawnPicture out;
    bool made = true;
    for (std::size_t k = 0; k < 3; ++k) {
        f->buf[k] = av_buffer_pool_get(planes_->pools[k]);
        if (!f->buf[k]) {
            made = false;
            break;
        }
        f->data[k] = f->buf[k]->data;
        f->linesize[k] = planes_->strides[k];
        out.planes.data[k] = f->data[k];
        out.planes.stride[k] = f->linesize[k];
    }
    f->extended_data = f->data;
    try {
        if (made)
            out.picture = std::make_shared<const YuvPicture>(f); // a new reference to the same planes
    } catch (const std::bad_alloc&) {
        made = false;
    }
    // Drops only this frame's references: a finished picture keeps its own, and after a failure
    // the planes already taken return to their pools.
    av_frame_free(&f);
    if (!made)
        return std::nullopt;
    return out;
}

} // namespace tx
