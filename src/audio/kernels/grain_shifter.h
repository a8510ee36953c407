// Two-tap granular pitch shifter: two reads half a window apart sweep through a delay line at
// 1 − ratio samples per sample, each faded by sin² so that it is silent where it jumps.
// Allocation only in the constructor; run() is render-thread safe.
#pragma once

#include "audio/delay_line.h"

namespace tx {

class GrainShifter {
public:
    explicit GrainShifter(int maxWindow = 4096);

    // Back to a fresh shifter: silent line, first tap at 0, the starting window.
    void reset();
    // From now on the reads sit back by half of what the window is short of the longest one the
    // rate allows, so the grains' mean delay is latency() whatever window the voice asks for: the
    // shifter is then a constant delay, which a mix can align with its dry path and an export can
    // take off. Before that the delay follows the window (half of it).
    void holdDelay(float sr);
    // The fixed mean delay in samples (holdDelay); 0 while the delay follows the window.
    float latency() const { return span_ > 0 ? 0.5f * span_ + 1 : 0; }
    // Period in samples from a pitch detector (≤ 0: no pitch known); sets the window the grain
    // glides toward: an even number of whole periods, at least 12 ms, at most 45 ms.
    void setPeriod(float period, float sr);
    // ratio = output pitch / input pitch.
    float run(float x, float ratio);

    float tap() const { return tap_; }
    float window() const { return win_; }
    float targetWindow() const { return targetWindow_; }

private:
    static constexpr float startWindow = 1600;

    DelayLine dl_;
    float tap_ = 0;
    float win_ = startWindow;
    float targetWindow_ = startWindow;
    float maxWindow_;
    float span_ = 0; // the longest window when the delay is held, else 0
};

} // namespace tx
