// The output side of a compositor: the frame size and new BGRA buffers from a pool.
#pragma once

#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <memory>

namespace tx {

class VideoRenderContext {
public:
    explicit VideoRenderContext(QSize size);

    QSize size() const { return size_; }
    // A buffer of size() from the pool; contents undefined. Any thread.
    PixelBufferRef newPixelBuffer();

private:
    QSize size_;
    PixelBufferPool pool_;
};

} // namespace tx
