// What the timeline does with one wheel or pinch event: pass it on, zoom around a time, or set the
// horizontal scroll. Pure: the monitor feeds it the event and the shared geometry and applies the
// answer to the model. Window coordinates, origin top left, points.
#pragma once

#include <QPointF>
#include <QRectF>

namespace tx {

struct ScrollZoomEvent {
    enum class Kind { wheel, pinch };
    Kind kind = Kind::wheel;
    QPointF position; // in the window
    double deltaX = 0; // wheel: positive moves the content right (towards earlier times)
    double deltaY = 0;
    double magnification = 0; // pinch: the change of scale, 0 = none
    bool precise = false; // pixel deltas of a trackpad rather than notches of a wheel
    bool zoomModifier = false; // Ctrl or Alt held
    bool shift = false;
};

struct ScrollZoomDecision {
    enum class Kind { pass, zoom, scroll };
    Kind kind = Kind::pass;
    double factor = 1; // zoom
    double anchor = 0; // zoom: timeline seconds under the pointer
    double scrollX = 0; // scroll: the new offset, points

    static constexpr double rulerStrip = 30;
    static constexpr double wheelNotch = 12; // points per unit of a non-precise delta

    static ScrollZoomDecision decide(
        const ScrollZoomEvent& e, const QRectF& lanesRect, double contentWidth, double pps, double scrollX);
};

} // namespace tx
