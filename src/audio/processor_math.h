// Small helpers of the processors' per-sample loops (render thread; no allocation).
#pragma once

#include "audio/decibels.h"
#include "audio/one_pole.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tx {

// One parameter as process() reads it: stored whole by setParameters on the building thread while
// the render thread may be reading, so a reader sees the old or the new value, never a torn one.
class AtomicParam {
public:
    double get() const { return value_.load(std::memory_order_relaxed); }
    void set(double v) { value_.store(v, std::memory_order_relaxed); }

private:
    std::atomic<double> value_ {0};
};

// The largest magnitude over all channels at one sample index.
inline float peakAt(float* const* buffers, int channels, int i)
{
    float p = 0;
    for (int c = 0; c < channels; ++c)
        p = std::max(p, std::abs(buffers[c][i]));
    return p;
}

} // namespace tx
