// Clamping, phases and buffer allocation shared by the catalogue kernels; their level conversions
// are decibels.h's, worked in float (dbToGainIn<float>, gainToDBIn<float>).
#pragma once

#include "audio/decibels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace tx {

// The lower bound is applied first: with lo > hi the result is hi.
inline float clampf(float x, float lo, float hi)
{
    return std::min(hi, std::max(lo, x));
}
// Advances an oscillator phase in cycles, [0, 1), by step (rate / sample rate, below 1).
inline void advancePhase(double& phase, double step)
{
    phase += step;
    if (phase >= 1)
        phase -= 1;
}
// max(1, n) zeroed floats; only in a kernel's constructor or prepare.
inline std::unique_ptr<float[]> fxAlloc(std::ptrdiff_t n)
{
    return std::make_unique<float[]>(std::size_t(std::max<std::ptrdiff_t>(1, n)));
}

} // namespace tx
