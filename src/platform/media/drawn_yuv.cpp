#include "platform/media/drawn_yuv.h"

#include "platform/media/ffmpeg_support.h"

#include <array>
#include <mutex>
#include <new>

namespace tx {

namespace {

// The mark a drawn picture's frame carries in its user pointer (copied with the frame's properties).
const char kDrawnMark = 0;

} // namespace

struct DrawnYuvPictures::Impl {
    std::mutex mutex;
    QSize size; // of the pools' planes
    std::array<AVBufferPool*, 3> pools {};
    std::array<int, 3> strides {};

    ~Impl() { release(); }

    void release()
    {
        // A pool with buffers still out is freed when the last of them comes back.
        for (AVBufferPool*& p : pools)
            av_buffer_pool_uninit(&p);
    }

    // The pools for pictures of `s`; false when out of memory.
    bool poolsFor(QSize s)
    {
        if (s == size && pools[0])
            return true;
        release();
        size = QSize();
        const int cw = (s.width() + 1) / 2, ch = (s.height() + 1) / 2;
        const int widths[3] = {s.width(), cw, cw}, heights[3] = {s.height(), ch, ch};
        for (std::size_t i = 0; i < 3; ++i) {
            strides[i] = FFALIGN(widths[i], 64);
            // Converters may read a little past a plane's end, as past a decoder's.
            pools[i] = av_buffer_pool_init(
                std::size_t(strides[i]) * std::size_t(heights[i]) + 64, av_buffer_alloc);
            if (!pools[i]) {
                release();
                return false;
            }
        }
        size = s;
        return true;
    }
};

DrawnYuvPictures::DrawnYuvPictures()
    : d(std::make_unique<Impl>())
{
}

DrawnYuvPictures::~DrawnYuvPictures() = default;

std::shared_ptr<const YuvPicture> DrawnYuvPictures::draw(QSize size, YuvMatrix matrix, const Draw& draw)
{
    if (size.isEmpty())
        return nullptr;
    ff::FramePtr frame = ff::makeFrame();
    if (!frame)
        return nullptr;
    {
        std::lock_guard lock(d->mutex);
        if (!d->poolsFor(size))
            return nullptr;
        for (std::size_t i = 0; i < 3; ++i) {
            frame->buf[i] = av_buffer_pool_get(d->pools[i]);
            if (!frame->buf[i])
                return nullptr;
            frame->data[i] = frame->buf[i]->data;
            frame->linesize[i] = d->strides[i];
        }
    }
    frame->extended_data = frame->data;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    const bool hd = matrix == YuvMatrix::bt709;
    frame->colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    frame->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
    frame->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->sample_aspect_ratio = AVRational {1, 1};
    frame->opaque = const_cast<char*>(&kDrawnMark);
    if (!draw(frame->data, frame->linesize))
        return nullptr;
    try {
        return std::make_shared<const YuvPicture>(frame.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool DrawnYuvPictures::isDrawn(const YuvPicture& picture)
{
    return picture.frame() && picture.frame()->opaque == &kDrawnMark;
}

} // namespace tx
