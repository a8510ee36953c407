#include "editor/frame_grid.h"

#include <algorithm>
#include <cmath>

namespace tx::FrameGrid {

namespace {

constexpr double kFrameEpsilon = 1e-6; // frames, as the player counts them
constexpr std::int64_t kTicks = 600; // the composition's time scale

} // namespace

std::int64_t rate(std::int64_t fps)
{
    return fps >= 2 ? std::min<std::int64_t>(fps, 1000) : 1;
}

std::int64_t frameAt(double t, std::int64_t fps)
{
    const double duration = 1.0 / double(rate(fps));
    return std::int64_t(std::floor(t / duration + kFrameEpsilon));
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

double frameStart(double t, std::int64_t fps)
{
    if (!std::isfinite(t))
        return t;
    const double sought = std::round(t * double(kTicks)) / double(kTicks);
    return frameTime(frameAt(sought, fps), fps);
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
    return frameTime(std::int64_t(std::ceil(t * double(rate(fps)) - kFrameEpsilon)), fps);
}

} // namespace tx::FrameGrid
