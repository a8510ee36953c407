/*
 * Holds the zoom, scroll and track scale, and derives lane heights and scroll positions from them.
 * The setters store what they are given without limits, so fitProject(), zoom() and follow() apply
 * the bounds before calling them. Fitting or zooming emits changed() twice, first with the new
 * zoom and the old scroll.
 */
#include "editor/viewport.h"

#include "editor/playhead_clock.h"
#include "model/project.h"

#include <algorithm>

namespace tx {

namespace {

double clampPps(double pps)
{
    return std::clamp(pps, Viewport::minPps, Viewport::maxPps);
}

} // namespace

Viewport::Viewport(const Project& project, const PlayheadClock& playhead)
    : project_(project)
    , playhead_(playhead)
{
}

double Viewport::videoTrackHeight() const
{
    return 66 * trackScale_;
}

double Viewport::audioTrackHeight() const
{
    return 50 * trackScale_;
}

double Viewport::laneHeight(const Track& track) const
{
    return track.kind == TrackKind::video ? videoTrackHeight() : audioTrackHeight();
}

double Viewport::fxLaneHeight(const Track& track)
{
    if (track.kind == TrackKind::audio || track.fxHidden.value_or(false))
        return 0;
    // Starting at 1 keeps one row for a track without effects; a clip with six effects is cut to
    // four rows, 4 * 15 + 6 = 66 points.
    qsizetype rows = 1;
    for (const Clip& c : track.clips)
        rows = std::max(rows, c.effects.size());
    rows = std::min<qsizetype>(rows, 4);
    return double(rows) * fxLaneRow + 6;
}

void Viewport::setPps(double pps)
{
    pps_ = pps;
    emit changed();
}

void Viewport::setScrollX(double x)
{
    scrollX_ = x;
    emit changed();
}

void Viewport::setTrackScale(double scale)
{
    trackScale_ = scale;
    emit changed();
}

void Viewport::fitProject()
{
    // 40 points stay free at the right end; a short project is shown as if it lasted 10 s.
    const double d = std::max(project_.duration(), 10.0);
    setPps(clampPps((timelineWidth_ - 40) / d));
    setScrollX(0);
}

void Viewport::zoom(double factor, std::optional<double> around)
{
    const double a = around.value_or(playhead_.t());
    const double x = a * pps_ - scrollX_; // where the anchor stands on screen
    setPps(clampPps(pps_ * factor));
    // Uses the clamped pps_: at 80 pps, scroll 200, an anchor at 5 s stands at 200, so doubling
    // gives 5 * 160 - 200 = 600.
    setScrollX(std::max(0.0, a * pps_ - x));
}

void Viewport::follow()
{
    const double x = playhead_.t() * pps_;
    if (x > scrollX_ + timelineWidth_ - 30 || x < scrollX_)
        setScrollX(std::max(0.0, x - 60));
}

} // namespace tx
