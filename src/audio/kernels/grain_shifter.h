// Two-tap granular pitch shifter: two reads half a window apart sweep through a delay line at
// 1 − ratio samples per sample, each faded by sin² so that it is silent where it jumps.
// Allocation only in the constructor; run() is render-thread safe.
#pragma once

#include "audio/kernels/delay_line.h"

namespace tx {

class GrainShifter {
public:
    explicit GrainShifter(int maxWindow = 4096);

    void reset();
    // Period in samples from a pitch detector (≤ 0: no pitch known); sets the window the grain
    // glides toward: an even number of whole periods, at least 12 ms, at most 45 ms.
    void setPeriod(float period, float sr);
    // ratio = output pitch / input pitch.
    float run(float x, float ratio);

    float tap() const { return tap_; }
    float window() const { return win_; }
    float targetWindow() const { return targetWindow_; }

private:
    DelayLine dl_;
    float tap_ = 0;
    float win_ = 1600;
    float targetWindow_ = 1600;
    float maxWindow_;
};

} // namespace tx
