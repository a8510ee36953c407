/*
 * Draws a named symbol into a rectangle. paint() first offers the name to the kit's icon painter
 * and returns if the kit knows it. Otherwise path() builds the outline in a 16 by 16 design box
 * and reports whether it is to be filled or stroked, and paint() fits that box to the rectangle. A
 * name unknown to both gives an empty path, and nothing is drawn.
 */
#include "ui/browser/browser_icons.h"

#include "ui/kit/icon_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tx::BrowserIcons {

namespace {

// Design box 16 × 16, y down; strokes 1.5 units wide.
QPainterPath path(const QString& name, bool& filled)
{
    QPainterPath p;
    filled = false;
    if (name == u"film") {
        p.addRoundedRect(QRectF(2, 3, 12, 10), 1.5, 1.5);
        for (double x : {4.0, 12.0})
            for (double y : {5.0, 8.0, 11.0}) {
                p.moveTo(x - 0.5, y);
                p.lineTo(x + 0.5, y);
            }
        p.moveTo(6, 3);
        p.lineTo(6, 13);
        p.moveTo(10, 3);
        p.lineTo(10, 13);
    } else if (name == u"waveform") {
        // Seven bars from x = 2 to x = 14, each centred on y = 8. The fifth, of height 11 at x =
        // 10, runs from 2.5 to 13.5.
        const double heights[] = {2, 5, 9, 5, 11, 7, 3};
        for (int i = 0; i < 7; ++i) {
            const double x = 2 + i * 2;
            p.moveTo(x, 8 - heights[i] / 2);
            p.lineTo(x, 8 + heights[i] / 2);
        }
    } else if (name == u"tray.and.arrow.down") {
        p.moveTo(2, 9);
        p.lineTo(2, 14);
        p.lineTo(14, 14);
        p.lineTo(14, 9);
        p.moveTo(8, 2);
        p.lineTo(8, 10);
        p.moveTo(5, 7);
        p.lineTo(8, 10);
        p.lineTo(11, 7);
    } else if (name == u"photo" || name == u"photo.stack") {
        // For the stack the front picture moves down and shrinks by 2, from 11 × 10 at (2, 3) to 9
        // × 8 at (2, 5), which leaves room for the edge of a second one above and to the right.
        const double lift = name == u"photo.stack" ? 2 : 0;
        if (lift > 0) {
            p.moveTo(4, 2);
            p.lineTo(14, 2);
            p.lineTo(14, 10);
        }
        p.addRoundedRect(QRectF(2, 3 + lift, 11 - lift, 10 - lift), 1.5, 1.5);
        p.moveTo(3, 12);
        p.lineTo(6.5, 8 + lift / 2);
        p.lineTo(9, 11);
        p.lineTo(10.5, 9.5 + lift / 2);
        p.lineTo(12, 11);
    } else if (name == u"arrow.triangle.2.circlepath") {
        // arcMoveTo puts the pen on the arc's start; without it arcTo would draw a line there from
        // the current point. The arcs cover 20° to 170° and 200° to 350°, leaving two gaps of 30°
        // near the arrowheads.
        p.arcMoveTo(QRectF(3, 3, 10, 10), 20);
        p.arcTo(QRectF(3, 3, 10, 10), 20, 150);
        p.arcMoveTo(QRectF(3, 3, 10, 10), 200);
        p.arcTo(QRectF(3, 3, 10, 10), 200, 150);
        p.moveTo(12, 3);
        p.lineTo(12.6, 6.3);
        p.lineTo(9.5, 6);
        p.moveTo(4, 13);
        p.lineTo(3.4, 9.7);
        p.lineTo(6.5, 10);
    } else if (name == u"exclamationmark.triangle.fill") {
        filled = true;
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        QPainterPath mark;
        mark.addRect(QRectF(7.2, 5.5, 1.6, 5));
        mark.addEllipse(QPointF(8, 12.3), 0.9, 0.9);
        // The mark is cut out of the triangle rather than drawn over it, so the background shows
        // through and one colour is enough.
        p = tri.subtracted(mark);
    } else if (name == u"xmark.circle.fill") {
        filled = true;
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 7, 7);
        // Subtraction works on areas, so the two open lines of the cross are first turned into an
        // outline 1.6 units wide.
        QPainterPathStroker stroker;
        stroker.setWidth(1.6);
        QPainterPath x;
        x.moveTo(5.5, 5.5);
        x.lineTo(10.5, 10.5);
        x.moveTo(10.5, 5.5);
        x.lineTo(5.5, 10.5);
        p = disc.subtracted(stroker.createStroke(x));
    } else if (name == u"rectangle.righthalf.inset.filled") {
        p.addRoundedRect(QRectF(1.5, 3, 13, 10), 1.5, 1.5);
        p.addRect(QRectF(8, 5, 4.5, 6));
    } else if (name == u"star.fill") {
        filled = true;
        // Five points on a circle of radius 7.5, the inner corners on one of radius 3.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.0 : 7.5;
            // Starts at -π/2, which is straight up because y points down: i = 0 gives the tip at
            // (8, 1). Each step turns by 36°.
            const double a = M_PI * (i / 5.0 - 0.5);
            const QPointF at(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            if (i == 0)
                p.moveTo(at);
            else
                p.lineTo(at);
        }
        p.closeSubpath();
    } else if (name == u"textformat") {
        p.moveTo(1.5, 13);
        p.lineTo(5, 3);
        p.lineTo(8.5, 13);
        p.moveTo(3, 9.5);
        p.lineTo(7, 9.5);
        p.addEllipse(QPointF(12, 10.5), 2.3, 2.5);
        p.moveTo(14.3, 7.5);
        p.lineTo(14.3, 13);
    }
    return p;
}

} // namespace

void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color)
{
    if (IconPainter::has(name)) {
        IconPainter::paint(p, rect, name, color);
        return;
    }
    bool filled = false;
    const QPainterPath shape = path(name, filled);
    if (shape.isEmpty())
        return;
    // The pen width is scaled along with the shape: a 32 × 20 rectangle gives a side of 20, a
    // scale of 1.25 and strokes 1.875 wide.
    const double side = std::min(rect.width(), rect.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center() - QPointF(side / 2, side / 2));
    p.scale(side / 16, side / 16);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    } else {
        p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(shape);
    p.restore();
}

} // namespace tx::BrowserIcons
