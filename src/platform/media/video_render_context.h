// The output side of a compositor: the frame size and new BGRA buffers from a pool; for frames that
// go to an encoder of 8-bit 4:2:0 pictures, the matrix of its planes and new pictures to draw them
// into (PixelBuffer::drawnYuv).
#pragma once

#include "platform/image/yuv420_rows.h"
#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <memory>
#include <optional>

namespace tx {

class VideoRenderContext {
public:
    // `drawnPlanes`: the matrix of the encoder's planes a compositor may draw frames into; none:
    // BGRA only.
    explicit VideoRenderContext(QSize size, std::optional<YuvMatrix> drawnPlanes = std::nullopt);
    ~VideoRenderContext();
    VideoRenderContext(const VideoRenderContext&) = delete;
    VideoRenderContext& operator=(const VideoRenderContext&) = delete;

    QSize size() const { return size_; }
    // A buffer of size() from the pool; contents undefined. Any thread.
    PixelBufferRef newPixelBuffer();

    std::optional<YuvMatrix> drawnPlanes() const { return drawnPlanes_; }
    // A new limited-range 8-bit 4:2:0 picture of size() tagged with drawnPlanes()' matrix, and its
    // planes, to be written before the picture is shared; none when no planes are asked for or
    // memory runs out. The planes come from a pool. Any thread.
    struct DrawnPicture {
        std::shared_ptr<const YuvPicture> picture;
        Yuv420Planes planes;
    };
    std::optional<DrawnPicture> newYuvPicture();

private:
    QSize size_;
    PixelBufferPool pool_;
    std::optional<YuvMatrix> drawnPlanes_;
    struct Planes;
    std::unique_ptr<Planes> planes_;
};

} // namespace tx
