/*
 * Hands out pixel buffers from one pool, at least one pixel each way.
 */
#include "platform/media/render_context.h"

namespace tx {

RenderContext::RenderContext(QSize size)
    : size_(size.expandedTo(QSize(1, 1)))
    , pool_(size_, 8)
{
}

PixelBufferRef RenderContext::newPixelBuffer()
{
    return pool_.get();
}

} // namespace tx
