// The range of timeline times an edit may store. A caller's time (a typed value, a drop far off
// screen, a computed end) is brought into [0, maxEditTime] before it reaches the document: the
// document cannot hold a number that is not finite, so one such time would make every save fail,
// and beyond the limit the values derived from a time (clip ends, 1/600 s seek ticks, frame counts)
// stop being exact.
#pragma once

#include <algorithm>
#include <cmath>

namespace tx {

inline constexpr double maxEditTime = 100.0 * 3600; // seconds: a hundred hours of timeline

// NaN becomes 0, negative times 0, and times past the limit (infinity too) the limit.
inline double clampEditTime(double seconds)
{
    return std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, maxEditTime);
}

} // namespace tx
