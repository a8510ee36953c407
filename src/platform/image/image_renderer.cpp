#include "platform/image/image_renderer.h"

#include "platform/image/bgra_node.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/render_job.h"
#include "platform/image/work_pool.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace tx {

namespace {

// Every pixel of rect computed tile by tile on the work pool.
void renderTiles(WorkPool& pool, FloatBufferPool& buffers, const ImageNode& node, const PixelRect& rect,
    std::uint8_t* bgra, int bytesPerRow)
{
    RenderJob job(pool, buffers);
    job.run(node, rect, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
            std::uint8_t* o = bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow
                + std::ptrdiff_t(t.rect.x - rect.x) * 4;
            floatsToBgra(t.row(y), o, t.rect.width);
        }
    });
}

} // namespace

ImageRenderer::ImageRenderer()
    : ImageRenderer(WorkPool::shared(), FloatBufferPool::shared())
{
}

ImageRenderer::ImageRenderer(WorkPool& pool, FloatBufferPool& buffers)
    : pool_(pool)
    , buffers_(buffers)
{
}

void ImageRenderer::render(
    const Image& image, const PixelRect& rect, std::uint8_t* bgra, int bytesPerRow) const
{
    if (rect.isEmpty())
        return;
    if (image.isNull()) {
        for (int j = 0; j < rect.height; ++j)
            std::memset(bgra + std::ptrdiff_t(j) * bytesPerRow, 0, std::size_t(rect.width) * 4);
        return;
    }
    // Over an opaque picture that shows unchanged around a smaller layer (a title or a picture in
    // picture over a full-frame video), its bytes are copied and only the layer's part computed.
    if (const auto b = image.node()->backdrop(rect); b && !(b->changed == rect)) {
        for (int y = rect.y; y < rect.maxY(); ++y)
            std::memcpy(bgra + std::ptrdiff_t(rect.maxY() - 1 - y) * bytesPerRow,
                b->picture->pixelAt(rect.x, y), std::size_t(rect.width) * 4);
        const PixelRect& c = b->changed;
        if (!c.isEmpty())
            renderTiles(pool_, buffers_, *image.node(), c,
                bgra + std::ptrdiff_t(rect.maxY() - c.maxY()) * bytesPerRow
                    + std::ptrdiff_t(c.x - rect.x) * 4,
                bytesPerRow);
        return;
    }
    renderTiles(pool_, buffers_, *image.node(), rect, bgra, bytesPerRow);
}

QImage ImageRenderer::renderToQImage(const Image& image, const PixelRect& rect) const
{
    QImage out(std::max(rect.width, 0), std::max(rect.height, 0), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    render(image, rect, out.bits(), int(out.bytesPerLine()));
    return out;
}

std::vector<Pixel> ImageRenderer::renderPixels(const Image& image, const PixelRect& rect) const
{
    std::vector<Pixel> out(std::size_t(std::max<std::int64_t>(rect.area(), 0)));
    if (rect.isEmpty() || image.isNull())
        return out;
    RenderJob job(pool_, buffers_);
    job.run(*image.node(), rect, [&](const TileView& t) {
        for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
            Pixel* o = out.data() + std::ptrdiff_t(rect.maxY() - 1 - y) * rect.width + (t.rect.x - rect.x);
            std::memcpy(static_cast<void*>(o), t.row(y), std::size_t(t.rect.width) * 16);
        }
    });
    return out;
}

} // namespace tx
