/*
 * Watches wheel and native gesture events across the application, normalises them into a
 * ScrollZoomEvent in window coordinates and lets ScrollZoomDecision choose. Zoom and scroll
 * answers change the viewport and consume the event by returning true; everything else returns
 * false, so Qt delivers it as usual.
 */
#include "ui/timeline/scroll_zoom_monitor.h"

#include "editor/viewport.h"
#include "ui/timeline/scroll_zoom_decision.h"
#include "ui/timeline/timeline_geometry.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

namespace tx {

ScrollZoomMonitor::ScrollZoomMonitor(
    Viewport& viewport, std::shared_ptr<TimelineGeometry> geometry, QObject* parent)
    : QObject(parent)
    , viewport_(viewport)
    , geometry_(std::move(geometry))
{
}

ScrollZoomMonitor::~ScrollZoomMonitor()
{
    remove();
}

void ScrollZoomMonitor::install()
{
    if (installed_ || !qApp)
        return;
    qApp->installEventFilter(this);
    installed_ = true;
}

void ScrollZoomMonitor::remove()
{
    if (!installed_)
        return;
    // qApp is null once the application object is gone, as when this monitor outlives it during
    // shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    installed_ = false;
}

bool ScrollZoomMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::NativeGesture)
        return false;
    // An application filter also sees events sent to objects that are not widgets, such as a
    // QWindow; only a widget's position can be mapped below.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* window = widget->window();
    // Once the panel's window is known, other windows' events pass untouched.
    if (geometry_->window && geometry_->window != window)
        return false;

    ScrollZoomEvent e;
    if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The lanes' rectangle is tested in window coordinates, so the position local to the
        // watched widget is mapped there first.
        e.position = widget->mapTo(window, wheel->position());
        // Without pixel deltas the angle is used: an angle of 240 becomes 2 units, which decide
        // turns into 24 points of scroll.
        e.precise = !wheel->pixelDelta().isNull();
        // Wheel notches arrive as 120 per step; one step is one unit of delta.
        const QPointF delta = e.precise ? QPointF(wheel->pixelDelta()) : QPointF(wheel->angleDelta()) / 120.0;
        e.deltaX = delta.x();
        e.deltaY = delta.y();
        e.zoomModifier = wheel->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        e.shift = wheel->modifiers() & Qt::ShiftModifier;
        // Qt swaps the axes of a Shift-wheel itself on some platforms; undo that so the table holds.
        if (e.shift && e.deltaY == 0 && e.deltaX != 0 && !e.precise)
            std::swap(e.deltaX, e.deltaY);
    } else {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture)
            return false;
        e.kind = ScrollZoomEvent::Kind::pinch;
        e.position = widget->mapTo(window, gesture->position());
        // decide adds 1 to this value, so 0.1 zooms by a factor of 1.1.
        e.magnification = gesture->value();
    }
    const ScrollZoomDecision d = ScrollZoomDecision::decide(
        e, geometry_->lanesRect, geometry_->contentWidth, viewport_.pps(), viewport_.scrollX());
    switch (d.kind) {
    case ScrollZoomDecision::Kind::pass:
        return false;
    case ScrollZoomDecision::Kind::zoom:
        viewport_.zoom(d.factor, d.anchor);
        return true;
    case ScrollZoomDecision::Kind::scroll:
        viewport_.setScrollX(d.scrollX);
        return true;
    }
    return false;
}

} // namespace tx
