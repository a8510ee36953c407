// Drawing helpers shared by the collage gallery's sketches and the live preview: a box in frame
// pixels (y up) mapped into a view (y down), and the outline of a box (rounded, or cut along the
// layout's diagonal). Pure geometry; any thread.
#pragma once

#include "model/media_item.h"
#include "tools/collage/collage_engine.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace tx::CollageDraw {

// The box in view coordinates of a drawing area at the frame's aspect; only its width scales.
QRectF toView(const CollageBox& box, SizeD frame, QSizeF area);
// The box's outline: its view rectangle rounded by at most corner (view points), or, for a cell
// with a cut line, the rectangle clipped to the kept side of the line (empty when two points or
// fewer remain).
QPainterPath boxPath(const CollageBox& box, const CollageCell& cell, const CollageStyle& style, SizeD frame,
    QSizeF area, double corner);
// The corner points of that clipped polygon, in order; empty without a cut line.
QList<QPointF> cutPolygon(const CollageBox& box, const QList<double>& edge, SizeD frame, QSizeF area);

} // namespace tx::CollageDraw
