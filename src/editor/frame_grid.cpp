#include "editor/frame_grid.h"

#include "platform/sys/frame_rule.h"

#include <algorithm>
#include <cmath>

namespace tx::FrameGrid {

namespace {

constexpr std::int64_t kTicks = 600; // the composition's time scale
// The frames a step may reach: far beyond any timeline (the seek holds the playhead to it), near
// enough that a frame's time stays exact.
constexpr double kStepReach = 1e10; // seconds

double frameDuration(std::int64_t fps)
{
    return 1.0 / double(rate(fps));
}

} // namespace

std::int64_t rate(std::int64_t fps)
{
    return fps >= 2 ? std::min<std::int64_t>(fps, 1000) : 1;
}

std::int64_t frameAt(double t, std::int64_t fps)
{
    return FrameRule::holding(t, frameDuration(fps));
}

double frameTime(std::int64_t n, std::int64_t fps)
{
    // As the player asks for the frame and the composition rounds it to its clock: exact n / fps
    // for the rates that divide 600 (24, 25, 30, 50, 60).
    const std::int64_t r = rate(fps);
    const std::int64_t scale = std::max(r, kTicks);
    const double seconds = double(n) * (1.0 / double(r));
    return double(std::llround(seconds * double(scale))) / double(scale);
}

double seekTime(double t)
{
    if (!std::isfinite(t))
        return t;
    return std::round(t * double(kTicks)) / double(kTicks);
}

std::int64_t shownFrame(double t, std::int64_t fps)
{
    return frameAt(seekTime(t), fps);
}

double frameStart(double t, std::int64_t fps)
{
    if (!std::isfinite(t))
        return t;
    return frameTime(shownFrame(t, fps), fps);
}

double showingFrame(std::int64_t n, std::int64_t fps)
{
    if (n <= 0)
        return 0;
    const double at = frameTime(n, fps);
    if (shownFrame(at, fps) >= n)
        return at;
    // The frame begins between two ticks and its drawn time was rounded down into the frame before
    // (at 90 fps frame 2 is drawn at 13/600 s, before 2/90 s): the first tick inside it.
    const double r = double(rate(fps));
    const double tick = std::ceil(double(n) / r * double(kTicks)) / double(kTicks);
    return shownFrame(tick, fps) >= n ? tick : tick + 1.0 / double(kTicks);
}

double stepped(double t, std::int64_t frames, std::int64_t fps)
{
    const std::int64_t from = shownFrame(std::isfinite(t) ? t : 0.0, fps);
    const auto reach = std::int64_t(kStepReach * double(rate(fps)));
    const std::int64_t by = std::clamp(frames, -reach, reach);
    return showingFrame(std::clamp(from + by, std::int64_t(0), reach), fps);
}

std::int64_t framesIn(double from, double to, std::int64_t fps)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !(to > from))
        return 0;
    const double d = frameDuration(fps);
    return std::max<std::int64_t>(
        0, FrameRule::startingAtOrAfter(to, d) - FrameRule::startingAtOrAfter(from, d));
}

double lastFrame(double duration, std::int64_t fps)
{
    if (!std::isfinite(duration) || !(duration > 0))
        return 0;
    const std::int64_t last
        = std::max<std::int64_t>(0, FrameRule::startingAtOrAfter(duration, frameDuration(fps)) - 1);
    return std::min(showingFrame(last, fps), duration);
}

double nearest(double t, std::int64_t fps)
{
    if (!std::isfinite(t))
        return t;
    return frameTime(std::llround(t * double(rate(fps))), fps);
}

double atOrBefore(double t, std::int64_t fps)
{
    if (!std::isfinite(t))
        return t;
    return frameTime(frameAt(t, fps), fps);
}

double atOrAfter(double t, std::int64_t fps)
{
    if (!std::isfinite(t))
        return t;
    return frameTime(FrameRule::startingAtOrAfter(t, frameDuration(fps)), fps);
}

} // namespace tx::FrameGrid
