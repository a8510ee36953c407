#include "audio/kernels/grain_shifter.h"

#include "audio/kernels/fx_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {

// The longest grain window at rate sr: 45 ms, within the line.
float longestWindow(float sr, float maxWindow)
{
    return std::min(0.045f * sr, maxWindow - 8);
}

} // namespace

GrainShifter::GrainShifter(int maxWindow)
    : dl_(maxWindow + 8)
    , maxWindow_(float(maxWindow))
{
}

void GrainShifter::reset()
{
    dl_.clear();
    tap_ = 0;
    win_ = targetWindow_ = startWindow;
}

void GrainShifter::holdDelay(float sr)
{
    // The starting window may be longer than the rate's ceiling at low rates.
    span_ = std::max(longestWindow(sr, maxWindow_), startWindow);
}

void GrainShifter::setPeriod(float period, float sr)
{
    const float ceiling = longestWindow(sr, maxWindow_);
    if (period > 0) {
        float n = std::max(3.0f, std::ceil(0.012f * sr / period));
        // The second tap reads half a window behind the first: with an odd count of periods the
        // two are in antiphase on a periodic voice and the crossfade cancels the shifted
        // fundamental. One period more, or one less where that would pass the ceiling; a window
        // already past the ceiling is cut to it below.
        if (std::fmod(n, 2.0f) == 1) {
            if ((n + 1) * period <= ceiling)
                n += 1;
            else if (n * period <= ceiling)
                n -= 1;
        }
        targetWindow_ = clampf(n * period, 0.012f * sr, ceiling);
    } else {
        targetWindow_ = clampf(0.033f * sr, 256, maxWindow_ - 8);
    }
}

float GrainShifter::run(float x, float ratio)
{
    dl_.write(x);
    const float prev = win_;
    win_ = prev + (targetWindow_ - prev) * 0.002f;
    if (prev > 0)
        tap_ = tap_ * win_ / prev;
    float t = tap_ + 1 - ratio;
    if (t < 0)
        t += win_;
    if (t >= win_)
        t -= win_;
    tap_ = t;
    float t2 = t + 0.5f * win_;
    if (t2 >= win_)
        t2 -= win_;
    const float pi = std::numbers::pi_v<float>;
    const float s1 = std::sin(pi * t / win_);
    const float s2 = std::sin(pi * t2 / win_);
    const float back = span_ > 0 ? 0.5f * (span_ - win_) : 0.0f;
    return dl_.read(t + 2 + back) * s1 * s1 + dl_.read(t2 + 2 + back) * s2 * s2;
}

} // namespace tx
