// What the ruler draws for a zoom and a scroll: the tick step, the ticks with their labels and the
// marker flags in view. Ruler coordinates: x from the left edge of the visible lanes, points.
#pragma once

#include "ui/timeline/menu_item.h"

#include <QList>
#include <QString>

namespace tx {

class EditorModel;
struct Marker;

struct RulerTick {
    double t = 0; // seconds
    double x = 0;
    bool major = false;
    QString label; // only on major ticks
};

class RulerScale {
public:
    static constexpr double height = 30;
    static constexpr double markerMargin = 10; // a flag this far outside the view is still drawn
    static constexpr double markerTolerance = 0.05; // seconds: a marker "at" the playhead

    // Seconds between ticks and between labels for a zoom of pps points per second.
    struct Step {
        double step;
        double labelEvery;
    };
    static Step stepFor(double pps);

    // Ticks from the last one at or left of the view's left edge to the last one inside it.
    static QList<RulerTick> ticks(double pps, double scrollX, double width);
    // "m:ss" or, for steps under a second, "m:ss.t".
    static QString label(double t, double step);
    // x of every marker whose flag reaches into the view (−10 < x < width + 10), in list order.
    static QList<double> markerXs(const QList<Marker>& markers, double pps, double scrollX, double width);
    // The ruler's context menu for the model's current markers and playhead.
    static QList<MenuItem> menu(EditorModel& model);
};

} // namespace tx
