#include "platform/media/video_render_context.h"

namespace tx {

VideoRenderContext::VideoRenderContext(QSize size)
    : size_(size.expandedTo(QSize(1, 1)))
    , pool_(size_, 8)
{
}

PixelBufferRef VideoRenderContext::newPixelBuffer()
{
    return pool_.get();
}

} // namespace tx
