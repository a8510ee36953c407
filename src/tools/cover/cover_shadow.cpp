/*
 * Paints the drawing once into a transparent layer the size of the device, tints a copy of it for
 * the shadow, then lays both on the painter, shadow first. The cost grows with the canvas, not
 * with the drawing.
 */
#include "tools/cover/cover_shadow.h"

#include "platform/image/image.h"
#include "platform/image/image_renderer.h"
#include "platform/image/pixel_rect.h"

#include <QImage>

namespace tx {

void drawWithShadow(QPainter& painter, const std::function<void(QPainter&)>& paint, QPointF offset,
    double blur, const QColor& color)
{
    QPaintDevice* device = painter.device();
    if (!device || color.alphaF() <= 0) {
        paint(painter);
        return;
    }
    const int W = device->width();
    const int H = device->height();
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    // Dots per inch to dots per metre: 96 becomes 3779, so text keeps its size in the layer.
    layer.setDotsPerMeterX(device->logicalDpiX() * 10000 / 254);
    layer.setDotsPerMeterY(device->logicalDpiY() * 10000 / 254);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setTransform(painter.transform());
        paint(p);
    }
    QImage shadow = layer;
    {
        QPainter p(&shadow);
        // SourceIn keeps the layer's alpha and replaces its colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), color);
    }
    if (blur > 0.01) {
        const Image blurred = Image::fromQImage(shadow).applyingGaussianBlur(blur / 2);
        shadow = ImageRenderer().renderToQImage(blurred, PixelRect {0, 0, W, H});
    }
    painter.save();
    // The layer already contains the transform; keeping it would apply a rotation twice.
    painter.resetTransform();
    painter.drawImage(offset, shadow);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

} // namespace tx
