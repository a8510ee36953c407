/*
 * Draws one screw in the caller's painter: a shaded disc, then two crossing slots. The painter's
 * state is saved and restored, so the caller's pen, brush and origin survive.
 */
#include "ui/kit/screw.h"

#include "ui/theme/look.h"

#include <QPainter>
#include <QRadialGradient>

namespace tx::Screw {

void paint(QPainter& p, QPointF topLeft)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(topLeft);
    // Lit from the top-left: the gradient's centre is the frame's corner.
    QRadialGradient head(QPointF(0, 0), 9);
    head.setColorAt(1.0 / 9.0, Look::c(0xB8BDC4));
    head.setColorAt(1.0, Look::c(0x4A4F56));
    p.setPen(Qt::NoPen);
    p.setBrush(head);
    p.drawEllipse(QRectF(0, 0, size, size));
    const QColor slot(0, 0, 0, 128);
    // Both slots are centred in the frame: this one starts at (1.5, 3.4).
    p.fillRect(QRectF((size - 5) / 2, (size - 1.2) / 2, 5, 1.2), slot);
    p.fillRect(QRectF((size - 1.2) / 2, (size - 5) / 2, 1.2, 5), slot);
    p.restore();
}

} // namespace tx::Screw
