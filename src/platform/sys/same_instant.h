// When two times on the timeline are the same instant: less than a millisecond apart. Clips that
// meet within it touch rather than overlap, a partner that lines up with its clip within it is in
// step with it, an edge or a marker within it of the playhead is at the playhead. Far below a frame
// at any rate the program plays (a frame at 240 fps is 4 ms), so it never hides a frame's worth of
// anything; far above the rounding of seconds held in doubles, so a sum of slices or a typed time
// still meets the edge it names. Which frame holds a time is the frame rule's to say
// (frame_rule.h); this says only whether two times are one. Pure.
#pragma once

#include <cmath>

namespace tx {

// Seconds: two times less than this apart are the same instant.
inline constexpr double kSameInstant = 0.001;

inline bool sameInstant(double a, double b)
{
    return std::abs(a - b) < kSameInstant;
}

} // namespace tx
