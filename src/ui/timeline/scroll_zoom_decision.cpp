/*
 * Decides in a fixed order: events outside the lanes and the strip above them pass, then a pinch
 * zooms, then a wheel with the modifier zooms, and what is left scrolls sideways or passes.
 */
#include "ui/timeline/scroll_zoom_decision.h"

#include <algorithm>
#include <cmath>

namespace tx {

ScrollZoomDecision ScrollZoomDecision::decide(
    const ScrollZoomEvent& e, const QRectF& lanes, double contentWidth, double pps, double scrollX)
{
    ScrollZoomDecision d;
    const QRectF ruler(lanes.left(), lanes.top() - rulerStrip, lanes.width(), rulerStrip);
    const auto inside = [&](const QRectF& r) {
        return e.position.x() >= r.left() && e.position.x() <= r.right() && e.position.y() >= r.top()
            && e.position.y() <= r.bottom();
    };
    if (!inside(lanes) && !inside(ruler))
        return d;
    if (!(pps > 0))
        return d;
    const double anchor = (e.position.x() - lanes.left() + scrollX) / pps;
    if (e.kind == ScrollZoomEvent::Kind::pinch) {
        d.kind = Kind::zoom;
        d.factor = e.magnification + 1;
        d.anchor = anchor;
        return d;
    }
    if (e.zoomModifier) {
        d.kind = Kind::zoom;
        // The exponential keeps the factor positive and lets opposite turns cancel: one notch
        // gives exp(0.1) ≈ 1.105, one notch back about 0.905.
        d.factor = std::exp(e.deltaY * (e.precise ? 0.01 : 0.1));
        d.anchor = anchor;
        return d;
    }
    double delta = 0;
    if (std::abs(e.deltaX) > std::abs(e.deltaY))
        delta = e.deltaX;
    else if (e.shift)
        delta = e.deltaY;
    else
        return d; // vertical scrolling belongs to the track area
    // Content narrower than the lanes gives a maxScroll of 0, which pins the offset to 0.
    const double maxScroll = std::max(contentWidth - lanes.width(), 0.0);
    d.kind = Kind::scroll;
    d.scrollX = std::max(std::min(scrollX - delta * (e.precise ? 1 : wheelNotch), maxScroll), 0.0);
    return d;
}

} // namespace tx
