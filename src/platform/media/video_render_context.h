// The output side of a compositor: the frame size and new BGRA buffers from a pool.
#pragma once

#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include <QSize>
#include <memory>
#include <optional>

namespace tx {

class VideoRenderContext {
public:
    explicit VideoRenderContext(QSize size);

    QSize size() const { return size_; }
    // A buffer of size() from the pool; contents undefined. Any thread.
    PixelBufferRef newPixelBuffer();

    // The matrix of the encoder the frames go to, when it takes 8-bit 4:2:0 of size() (an export):
    // a compositor may then hand a frame it draws as such a picture (PixelBuffer::yuvSource, see
    // DrawnYuvPictures), its BGRA pixels deferred. None: BGRA frames. Set before the context is
    // handed to a compositor.
    std::optional<YuvMatrix> encoderYuv() const { return encoderYuv_; }
    void setEncoderYuv(std::optional<YuvMatrix> matrix) { encoderYuv_ = matrix; }

private:
    QSize size_;
    std::optional<YuvMatrix> encoderYuv_;
    PixelBufferPool pool_;
};

} // namespace tx
