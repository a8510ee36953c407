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
    setScrollX(std::max(0.0, a * pps_ - x));
}

void Viewport::follow()
{
    const double x = playhead_.t() * pps_;
    if (x > scrollX_ + timelineWidth_ - 30 || x < scrollX_)
        setScrollX(std::max(0.0, x - 60));
}

} // namespace tx
