// The one rule that says which frame holds a time, for every part of the program that counts
// frames: the player choosing the frame to show, the editor's frame grid, the timecode text and the
// frame steps. Frames of `frameDuration` seconds follow one another from 0. A time a rounding error
// below a frame's start (within a millionth of a frame) already belongs to that frame, so n / fps
// computed in floating point, a sum of n steps of 1 / fps or h:m:s:f typed and read back all name
// frame n. Pure.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tx::FrameRule {

// How far below a frame's start a time still counts as that frame, in frames.
inline constexpr double kSlack = 1e-6;
// Frame indices are held to this range, where a double still counts every frame exactly, so that a
// huge time gives a huge index rather than an undefined conversion.
inline constexpr double kMaxFrames = 9.0e15;

namespace detail {
inline std::int64_t toIndex(double frames)
{
    if (std::isnan(frames))
        return 0;
    return std::int64_t(std::clamp(frames, -kMaxFrames, kMaxFrames));
}
} // namespace detail

// The index of the frame that holds t. A time that is not a number is frame 0.
inline std::int64_t holding(double t, double frameDuration)
{
    return detail::toIndex(std::floor(t / frameDuration + kSlack));
}

// The index of the first frame that starts at or after t (a frame starting a rounding error before t
// counts as at t).
inline std::int64_t startingAtOrAfter(double t, double frameDuration)
{
    return detail::toIndex(std::ceil(t / frameDuration - kSlack));
}

} // namespace tx::FrameRule
