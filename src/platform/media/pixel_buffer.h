// An 8-bit BGRA picture in memory (byte order B, G, R, A; premultiplied alpha; origin top-left),
// the one pixel format exchanged between decoders, compositors and encoders. Rows are 64-byte
// aligned; the bytes past a row's pixels (and a row past the last) are made zero. Buffers handed
// out by a PixelBufferPool go back to it when the last reference dies.
//
// A decoder's buffer may also carry the YUV picture it was converted from (YuvPicture), so that a
// frame shown unchanged is encoded from the decoder's own samples rather than from the 8-bit BGRA
// copy, which clips saturated colours and resamples the chroma twice. Such a buffer's pixels may be
// deferred: they are produced, once, by the first reader of data(), row(), wrap() or
// ensurePixels() on whatever thread that is, so that a frame encoded from its YUV picture is never
// converted at all.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct AVFrame;

namespace tx {

// A decoded picture in a YUV format without alpha, held by reference (the decoder's samples are
// never copied nor written). Immutable; any thread.
class YuvPicture {
public:
    // Whether a decoded frame is such a picture: planar or semi-planar YUV, no alpha, no hardware
    // surface, no palette.
    static bool canHold(const AVFrame* frame);
    // A new reference to the frame's samples and properties; `frame` must pass canHold.
    explicit YuvPicture(const AVFrame* frame);
    ~YuvPicture();
    YuvPicture(const YuvPicture&) = delete;
    YuvPicture& operator=(const YuvPicture&) = delete;

    const AVFrame* frame() const { return frame_; }
    int width() const;
    int height() const;

private:
    AVFrame* frame_;
};

// An output frame that an encoder can make from decoders' YUV pictures alone, in place of the
// buffer's BGRA pixels: `base` over the whole frame, either dissolved toward `target` by `weight`,
// or with `inset` scaled into `insetRect` over it. Immutable; any thread.
struct YuvComposition {
    std::shared_ptr<const YuvPicture> base;
    std::shared_ptr<const YuvPicture> target;
    double weight = 0; // of target, in (0, 1)
    std::shared_ptr<const YuvPicture> inset;
    QRect insetRect; // frame pixels, origin top left; even corners, inside the frame
};

class PixelBuffer {
public:
    // Writes a buffer's deferred pixels: `height` rows of `width` BGRA pixels at `data`,
    // `bytesPerRow` apart.
    using PixelProducer = std::function<void(std::uint8_t* data, int bytesPerRow, int width, int height)>;

    PixelBuffer(int width, int height);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    QSize size() const { return {width_, height_}; }
    int bytesPerRow() const { return bytesPerRow_; }
    // The pixels, produced first when they were deferred.
    std::uint8_t* data()
    {
        ensurePixels();
        return data_;
    }
    const std::uint8_t* data() const
    {
        ensurePixels();
        return data_;
    }
    std::uint8_t* row(int y) { return data() + std::ptrdiff_t(y) * bytesPerRow_; }
    const std::uint8_t* row(int y) const { return data() + std::ptrdiff_t(y) * bytesPerRow_; }
    // Where the pixels are or will be, without producing deferred ones: for a reader that holds
    // on to the address and calls ensurePixels() before it reads (a lazily evaluated picture).
    const std::uint8_t* pixelAddress() const { return data_; }

    // Defers the pixels to `produce`, run once by the first reader (null: none deferred). Set by
    // the producer before the buffer is shared, with isOpaque already saying what it will write.
    void deferPixels(PixelProducer produce);
    // Produces deferred pixels now, on this thread; concurrent callers wait for the one that
    // produces them. Cheap once they exist.
    void ensurePixels() const
    {
        if (pending_.load(std::memory_order_acquire))
            producePixels();
    }
    // Whether the pixels exist (none were deferred, or they have been produced).
    bool hasPixels() const { return !pending_.load(std::memory_order_acquire); }

    void fill(std::uint32_t bgra); // 0xAARRGGBB as a little-endian word
    // Set by a producer that wrote an alpha of 255 everywhere (a decoder of a format without
    // alpha), so that consumers need not scan for it; false says nothing. Cleared on reuse.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // The YUV picture these pixels were converted from at its own size, when the producer kept
    // it (a decoder); null says nothing. Cleared on reuse.
    const std::shared_ptr<const YuvPicture>& yuvSource() const { return yuvSource_; }
    void setYuvSource(std::shared_ptr<const YuvPicture> picture) { yuvSource_ = std::move(picture); }
    // How these pixels can be made from decoders' YUV pictures, when the compositor knows it;
    // null says nothing. Cleared on reuse.
    const std::shared_ptr<const YuvComposition>& yuvComposition() const { return yuvComposition_; }
    void setYuvComposition(std::shared_ptr<const YuvComposition> c) { yuvComposition_ = std::move(c); }
    // The same picture drawn straight into an encoder's 8-bit 4:2:0 planes (a compositor asked for
    // them), at this buffer's size; null says nothing. Cleared on reuse.
    const std::shared_ptr<const YuvPicture>& drawnYuv() const { return drawnYuv_; }
    void setDrawnYuv(std::shared_ptr<const YuvPicture> picture) { drawnYuv_ = std::move(picture); }
    // A QImage sharing these pixels (valid while this buffer lives) and a deep copy.
    QImage wrap() const;
    QImage toImage() const;
    // A new buffer with the pixels of an image of any format.
    static std::shared_ptr<PixelBuffer> fromImage(const QImage& image);
    // Buffers made in this process so far, any thread (pooled ones count once, when made).
    static std::uint64_t madeCount();

private:
    void producePixels() const;

    int width_;
    int height_;
    int bytesPerRow_;
    std::uint8_t* data_;
    bool opaque_ = false;
    std::shared_ptr<const YuvPicture> yuvSource_;
    std::shared_ptr<const YuvComposition> yuvComposition_;
    std::shared_ptr<const YuvPicture> drawnYuv_;
    mutable std::atomic<bool> pending_ {false};
    mutable std::mutex produceMutex_;
    mutable PixelProducer producer_; // under produceMutex_ while pending_
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// Recycles buffers of one size. Thread-safe; buffers may outlive the pool.
class PixelBufferPool {
public:
    explicit PixelBufferPool(QSize size, int keep = 8);
    ~PixelBufferPool();

    QSize size() const { return size_; }
    // A buffer of the pool's size with undefined contents; allocates when none is free.
    PixelBufferRef get();

private:
    struct Shared;
    QSize size_;
    std::shared_ptr<Shared> shared_;
};

} // namespace tx
