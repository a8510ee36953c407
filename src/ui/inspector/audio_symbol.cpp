/*
 * Paints a named icon into a transparent pixmap with two pixels per point, so size 14 gives 28 by
 * 28 pixels drawn in 14-point coordinates.
 */
#include "ui/inspector/audio_symbol.h"

#include "ui/kit/icon_painter.h"

#include <QPainter>
#include <QPixmap>

namespace tx {

QIcon audioSymbol(const QString& name, const QColor& color, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    IconPainter::paint(p, QRectF(0, 0, size, size), name, color);
    p.end();
    return QIcon(pixmap);
}

} // namespace tx
