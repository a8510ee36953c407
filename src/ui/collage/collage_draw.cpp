/*
 * Turns collage boxes, given in frame units with y pointing up, into view shapes with y pointing
 * down. boxPath is the entry for drawing: an uncut cell becomes a plain or rounded rectangle, and
 * a cell with a slanted edge goes through cutPolygon.
 */
#include "ui/collage/collage_draw.h"

#include <QPolygonF>
#include <algorithm>

namespace tx::CollageDraw {

namespace {

// One scale, taken from the width, serves both directions, so the area must have the frame's
// aspect.
double scaleOf(SizeD frame, QSizeF area)
{
    return area.width() / std::max(frame.width, 1.0);
}

} // namespace

// The top in the view comes from the box's upper edge. With a 1000 x 500 frame in a 100 x 50 area,
// a box at y 0 and 200 high gets its top at (500 - 200) * 0.1 = 30.
QRectF toView(const CollageBox& box, SizeD frame, QSizeF area)
{
    const double s = scaleOf(frame, area);
    return QRectF(box.x * s, (frame.height - (box.y + box.h)) * s, box.w * s, box.h * s);
}

// Clips the box's rectangle against the line through two points. edge holds x1, y1, x2, y2 as
// fractions of the frame, y up; a list of another length gives no points.
QList<QPointF> cutPolygon(const CollageBox& box, const QList<double>& edge, SizeD frame, QSizeF area)
{
    if (edge.size() != 4)
        return {};
    const double s = scaleOf(frame, area);
    const QRectF r = toView(box, frame, area);
    const QPointF p1(edge[0] * frame.width * s, (1 - edge[1]) * frame.height * s);
    const QPointF p2(edge[2] * frame.width * s, (1 - edge[3]) * frame.height * s);
    const QPointF d = p2 - p1;
    // Zero or negative: on the kept side.
    auto side = [&](QPointF q) { return d.x() * (q.y() - p1.y()) - d.y() * (q.x() - p1.x()); };
    const QPointF corners[4] {
        {r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    QList<QPointF> out;
    // Walks the four sides in turn, keeping each corner on the kept side and adding a point
    // wherever a side crosses the line.
    for (int i = 0; i < 4; ++i) {
        const QPointF prev = corners[i];
        const QPointF cur = corners[(i + 1) % 4];
        const double sp = side(prev);
        const double sc = side(cur);
        const bool prevIn = sp <= 0;
        const bool curIn = sc <= 0;
        if (prevIn)
            out.append(prev);
        if (prevIn != curIn) {
            // The two values lie on different sides here, so the divisor is never zero. With -2
            // and 6, t is -2 / -8 = 0.25, a quarter of the way along.
            const double t = sp / (sp - sc);
            out.append(prev + t * (cur - prev));
        }
    }
    return out;
}

QPainterPath boxPath(const CollageBox& box, const CollageCell& cell, const CollageStyle& style, SizeD frame,
    QSizeF area, double corner)
{
    const QRectF r = toView(box, frame, area);
    QPainterPath path;
    const std::optional<QList<double>> cut = CollageEngine::edge(cell, style, frame);
    if (!cut) {
        // Limits the radius to half the shorter side: a 40 x 20 box with a corner of 15 gets 10.
        const double radius = std::min(0.5 * std::min(r.width(), r.height()), corner);
        if (radius > 0)
            path.addRoundedRect(r, radius, radius);
        else
            path.addRect(r);
        return path;
    }
    const QList<QPointF> points = cutPolygon(box, *cut, frame, area);
    // Fewer than three points enclose no area, so the path stays empty and nothing is filled.
    if (points.size() <= 2)
        return path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

} // namespace tx::CollageDraw
