// An 8-bit BGRA picture in memory (byte order B, G, R, A; premultiplied alpha; origin top-left),
// the one pixel format exchanged between decoders, compositors and encoders. Rows are 64-byte
// aligned. Buffers handed out by a PixelBufferPool go back to it when the last reference dies.
//
// A decoder's buffer may also carry the YUV picture it was converted from (YuvPicture), so that a
// frame shown unchanged is encoded from the decoder's own samples rather than from the 8-bit BGRA
// copy, which clips saturated colours and resamples the chroma twice.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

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

class PixelBuffer {
public:
    PixelBuffer(int width, int height);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    QSize size() const { return {width_, height_}; }
    int bytesPerRow() const { return bytesPerRow_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + std::ptrdiff_t(y) * bytesPerRow_; }
    const std::uint8_t* row(int y) const { return data_ + std::ptrdiff_t(y) * bytesPerRow_; }

    void fill(std::uint32_t bgra); // 0xAARRGGBB as a little-endian word
    // Set by a producer that wrote an alpha of 255 everywhere (a decoder of a format without
    // alpha), so that consumers need not scan for it; false says nothing. Cleared on reuse.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // The YUV picture these pixels were converted from at its own size, when the producer kept
    // it (a decoder); null says nothing. Cleared on reuse.
    const std::shared_ptr<const YuvPicture>& yuvSource() const { return yuvSource_; }
    void setYuvSource(std::shared_ptr<const YuvPicture> picture) { yuvSource_ = std::move(picture); }
    // A QImage sharing these pixels (valid while this buffer lives) and a deep copy.
    QImage wrap() const;
    QImage toImage() const;
    // A new buffer with the pixels of an image of any format.
    static std::shared_ptr<PixelBuffer> fromImage(const QImage& image);

private:
    int width_;
    int height_;
    int bytesPerRow_;
    std::uint8_t* data_;
    bool opaque_ = false;
    std::shared_ptr<const YuvPicture> yuvSource_;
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
