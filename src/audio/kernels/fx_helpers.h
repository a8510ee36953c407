// Level conversions and buffer allocation shared by the catalogue kernels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace tx {

// 10^(dB/20) in float arithmetic.
inline float hvDbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
// 20·log10(max(1e-9, g)): silence and negative values read −180 dB.
inline float hvGainToDB(float g)
{
    return 20.0f * std::log10(std::max(1e-9f, g));
}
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
