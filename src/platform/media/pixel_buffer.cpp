/*
 * Keeps BGRA pictures in aligned memory, along with references to the decoded YUV frames they came
 * from. A buffer's memory exists from construction, but its pixels may wait for a producer, which
 * the first read runs under a mutex. A pool lends buffers through a shared_ptr whose deleter puts
 * them back on a free list. That list sits in a block the deleter holds only weakly, so a buffer
 * that comes back after its pool has gone is deleted.
 */
#include "platform/media/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace tx {

bool YuvPicture::canHold(const AVFrame* frame)
{
    const AVPixFmtDescriptor* desc = frame ? av_pix_fmt_desc_get(AVPixelFormat(frame->format)) : nullptr;
    // Three components leave out grey formats, which have one, and YUV with alpha, which has four;
    // a null frame or unknown format has no descriptor.
    if (!desc || desc->nb_components != 3 || frame->width <= 0 || frame->height <= 0)
        return false;
    constexpr auto notYuv = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_HWACCEL
        | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER;
    return (desc->flags & notYuv) == 0;
}

YuvPicture::YuvPicture(const AVFrame* frame)
    : frame_(av_frame_clone(frame))
{
    // av_frame_clone returns null when memory runs out; throwing here means a constructed picture
    // always has a frame.
    if (!frame_)
        throw std::bad_alloc();
}

YuvPicture::~YuvPicture()
{
    av_frame_free(&frame_);
}

int YuvPicture::width() const
{
    return frame_->width;
}

int YuvPicture::height() const
{
    return frame_->height;
}

namespace {
std::atomic<std::uint64_t> buffersMade {0};
} // namespace

std::uint64_t PixelBuffer::madeCount()
{
    return buffersMade.load(std::memory_order_relaxed);
}

// Sizes below 1 become 1, and a row is rounded up to 64 bytes: width 100 needs 400 bytes and gets
// 448.
PixelBuffer::PixelBuffer(int width, int height)
    : width_(std::max(1, width))
    , height_(std::max(1, height))
    , bytesPerRow_((width_ * 4 + 63) & ~63)
{
    buffersMade.fetch_add(1, std::memory_order_relaxed);
    // One extra row of padding: SIMD converters may read a little past the last row.
    const std::size_t bytes = std::size_t(bytesPerRow_) * std::size_t(height_ + 1);
    // aligned_alloc needs a size that is a multiple of the alignment, which bytesPerRow_ ensures.
    data_ = static_cast<std::uint8_t*>(std::aligned_alloc(64, bytes));
    if (!data_)
        throw std::bad_alloc();
    // What a row holds past its pixels, and the extra row, is zero rather than undefined: a
    // converter that reads it (libswscale reads whole vectors) then gives the same output every time.
    const std::size_t used = std::size_t(width_) * 4;
    if (used < std::size_t(bytesPerRow_))
        for (int y = 0; y < height_; ++y)
            std::memset(data_ + std::size_t(y) * std::size_t(bytesPerRow_) + used, 0,
                std::size_t(bytesPerRow_) - used);
    std::memset(data_ + std::size_t(bytesPerRow_) * std::size_t(height_), 0, std::size_t(bytesPerRow_));
}

PixelBuffer::~PixelBuffer()
{
    std::free(data_);
}

void PixelBuffer::deferPixels(PixelProducer produce)
{
    std::lock_guard lock(produceMutex_);
    producer_ = std::move(produce);
    pending_.store(bool(producer_), std::memory_order_release);
}

void PixelBuffer::producePixels() const
{
    std::lock_guard lock(produceMutex_);
    if (!pending_.load(std::memory_order_relaxed))
        return; // another reader produced them while this one waited
    // The producer gets the raw address because pending_ is still set: calling data() or row() on
    // this buffer from inside it would lock produceMutex_ again on the same thread.
    producer_(data_, bytesPerRow_, width_, height_);
    producer_ = nullptr; // lets go of what it held (a decoder's samples)
    // Stored last, so that a reader whose acquire load in ensurePixels() sees false also sees the
    // finished pixels without taking the mutex.
    pending_.store(false, std::memory_order_release);
}

void PixelBuffer::fill(std::uint32_t bgra)
{
    for (int y = 0; y < height_; ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(row(y));
        std::fill(p, p + width_, bgra);
    }
}

QImage PixelBuffer::wrap() const
{
    ensurePixels();
    // Little-endian ARGB32 words are B, G, R, A bytes.
    return QImage(data_, width_, height_, bytesPerRow_, QImage::Format_ARGB32_Premultiplied);
}

QImage PixelBuffer::toImage() const
{
    return wrap().copy();
}

std::shared_ptr<PixelBuffer> PixelBuffer::fromImage(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto buf = std::make_shared<PixelBuffer>(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(buf->row(y), src.constScanLine(y), std::size_t(src.width()) * 4);
    return buf;
}

struct PixelBufferPool::Shared {
    std::mutex mutex;
    std::vector<PixelBuffer*> free;
    int keep = 8;
    bool alive = true;

    ~Shared()
    {
        for (auto* b : free)
            delete b;
    }
};

PixelBufferPool::PixelBufferPool(QSize size, int keep)
    : size_(size)
    , shared_(std::make_shared<Shared>())
{
    shared_->keep = keep;
}

PixelBufferPool::~PixelBufferPool()
{
    // A deleter that already holds Shared takes this same mutex, so it either returns its buffer
    // before this or finds alive false and deletes it.
    std::lock_guard lock(shared_->mutex);
    shared_->alive = false;
}

PixelBufferRef PixelBufferPool::get()
{
    PixelBuffer* raw = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->free.empty()) {
            raw = shared_->free.back();
            shared_->free.pop_back();
        }
    }
    if (!raw)
        raw = new PixelBuffer(size_.width(), size_.height());
    raw->setOpaque(false);
    raw->setYuvSource(nullptr);
    raw->setYuvComposition(nullptr);
    raw->setDrawnYuv(nullptr);
    raw->deferPixels(nullptr);
    std::weak_ptr<Shared> weak = shared_;
    return PixelBufferRef(raw, [weak](PixelBuffer* b) {
        // The decoder's samples go back to it now, not on reuse.
        b->setYuvSource(nullptr);
        b->setYuvComposition(nullptr);
        b->setDrawnYuv(nullptr);
        b->deferPixels(nullptr);
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            // With keep at 8 and eight buffers free, a ninth coming back is deleted, after the
            // lock is released.
            if (s->alive && int(s->free.size()) < s->keep) {
                s->free.push_back(b);
                return;
            }
        }
        delete b;
    });
}

} // namespace tx
