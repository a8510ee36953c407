// Geometry the timeline panel shares with its scroll/zoom monitor: one object per panel, updated
// by the panel on every layout and read by the monitor on every event, so the monitor always sees
// the current lanes and content width. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace tx {

class TimelineGeometry {
public:
    // Right of the header column and below the ruler, down to the bottom of the zoom bar; in the
    // hosting window's coordinates (origin top left), points.
    QRectF lanesRect;
    double contentWidth = 0; // points
    QPointer<QWidget> window; // the top-level widget that hosts the panel, once known
};

} // namespace tx
