#include "ui/window/studio_geometry.h"

#include <algorithm>

namespace tx::StudioGeometry {

QRectF fallbackCompactFrame()
{
    return {80, 80, 1500, 940};
}

QRectF noScreen()
{
    return {0, 0, 1600, 1000};
}

QRectF defaultFrame(Module module, const QRectF& v)
{
    const double midX = v.x() + v.width() / 2;
    const double midY = v.y() + v.height() / 2;
    switch (module) {
    case Module::browser:
        return {v.x() + 30, midY - 250, 380, 560};
    case Module::viewer:
        return {midX - 480, midY - 200, 960, 620};
    case Module::inspector:
        return {v.x() + v.width() - 420, midY - 250, 390, 600};
    case Module::timeline:
        return {v.x() + 40, v.y() + 30, v.width() - 80, 380};
    }
    return {};
}

QRectF inside(const QRectF& tile, const QMargins& d)
{
    // y up: the bottom border lies below the frame, the title bar above it.
    return {tile.x() + d.left(), tile.y() + d.bottom(), tile.width() - d.left() - d.right(),
        tile.height() - d.top() - d.bottom()};
}

QRectF around(const QRectF& frame, const QMargins& d)
{
    return {frame.x() - d.left(), frame.y() - d.bottom(), frame.width() + d.left() + d.right(),
        frame.height() + d.top() + d.bottom()};
}

QRectF studioFrame(Module module, const QRectF& v, const std::optional<QRectF>& other, bool mixerDocked,
    const QMargins& bar, const QMargins& decoration)
{
    if (module == Module::viewer && other)
        return inside(
            other->adjusted(secondScreenInset, secondScreenInset, -secondScreenInset, -secondScreenInset),
            decoration);
    const double minX = v.x();
    const double minY = v.y();
    const double W = v.width();
    const double top = v.y() + v.height() - (barHeight + bar.top() + bar.bottom()) - barGap;
    // The upper row's floor wins over the timeline's least height on a low screen.
    double T = std::min(std::max(v.height() * (mixerDocked ? 0.5 : 0.38), mixerDocked ? 520.0 : 320.0),
        top - minY - upperLeast);
    // The timeline's tile holds its least height (undocking raises its frame to it) as far as the
    // upper row keeps room for a module window at its least, so that the raised frame meets no
    // other tile: on a screen too low for both (the docked mixer on a low screen) the timeline's
    // frame still reaches under the upper row, and the studio mode hides the mixer first.
    const double framing = decoration.top() + decoration.bottom();
    T = std::min(std::max(T, timelineLeast(mixerDocked) + framing), top - minY - (moduleLeast + framing));
    const double upper = top - minY - T;
    // The side windows at least at their least width, the viewer between them taking the rest; on a
    // screen too narrow for three windows at their least, three equal thirds.
    const double side = moduleLeastWidth + decoration.left() + decoration.right();
    double browserW = std::max(0.22 * W, side);
    double inspectorW = std::max(0.24 * W, side);
    if (W - browserW - inspectorW < side)
        browserW = inspectorW = W / 3;
    switch (module) {
    case Module::timeline:
        return inside({minX, minY, W, T}, decoration);
    case Module::browser:
        return inside({minX, minY + T, browserW, upper}, decoration);
    case Module::viewer:
        return inside({minX + browserW, minY + T, W - browserW - inspectorW, upper}, decoration);
    case Module::inspector:
        return inside({v.x() + W - inspectorW, minY + T, inspectorW, upper}, decoration);
    }
    return {};
}

bool holdsMixer(const QRectF& v, const QMargins& bar, const QMargins& decoration)
{
    const double top = v.y() + v.height() - (barHeight + bar.top() + bar.bottom()) - barGap;
    const double framing = decoration.top() + decoration.bottom();
    return top - v.y() >= timelineLeast(true) + framing + moduleLeast + framing;
}

QRectF studioBar(const QRectF& v, const QMargins& decoration)
{
    const double tile = barHeight + decoration.top() + decoration.bottom();
    return inside({v.x(), v.y() + v.height() - tile, v.width(), tile}, decoration);
}

QRectF barInside(const QRectF& frame)
{
    return {frame.x(), frame.y() + frame.height() - barHeight, frame.width(), barHeight};
}

std::optional<QRectF> belowBar(const QRectF& window, const QRectF& bar)
{
    if (!window.intersects(bar) || !(window.y() < bar.y() - overlapLeast))
        return std::nullopt;
    return QRectF(window.x(), window.y(), window.width(), bar.y() - barGap - window.y());
}

QRectF resetFrame(const QRectF& v)
{
    return {v.x() + 30, v.y() + 30, std::min(v.width() - 60, 1500.0), std::min(v.height() - 60, 940.0)};
}

QRectF overlayFrame(const QRectF& v)
{
    const double w = std::min(1100.0, v.width() - 80);
    const double h = std::min(720.0, v.height() - 80);
    return {v.x() + (v.width() - w) / 2, v.y() + (v.height() - h) / 2, w, h};
}

double timelineLeast(bool mixerDocked)
{
    return mixerDocked ? 458 : 298;
}

QRectF withTimelineLeast(const QRectF& frame, bool mixerDocked)
{
    const double least = timelineLeast(mixerDocked);
    if (frame.height() >= least)
        return frame;
    return {frame.x(), frame.y(), frame.width(), least};
}

QPointF probePoint(const QRectF& frame)
{
    return {frame.x() + frame.width() / 2, frame.y() + frame.height() - probeDrop};
}

} // namespace tx::StudioGeometry
