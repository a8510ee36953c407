// Decibel conversions: the one set used by the processors, the catalogue kernels, the loudness
// measurement and the displays.
#pragma once

#include <algorithm>
#include <cmath>

namespace tx {

// 10^(dB/20), worked in the precision P: double for the processors and the displays, float for the
// catalogue kernels (their per-block numbers are pinned by their tests, so each keeps its own).
template <class P> P dbToGainIn(P dB)
{
    return std::pow(P(10), dB / P(20));
}
// 20·log10(max(1e-9, gain)) in the precision P: silence, negative values and NaN read −180 dB.
template <class P> P gainToDBIn(P gain)
{
    return P(20) * std::log10(std::max(P(1e-9), gain));
}

// The double-precision faces, for everything outside the catalogue kernels.
float dbToGain(double dB);
double gainToDB(float gain);

// 10^(dB/20) through exp, which is cheaper than pow in per-sample loops (and differs from
// dbToGainIn<double> in the last bits).
inline double dbToLinear(double dB)
{
    return std::exp(dB * 0.11512925464970229); // ln(10) / 20
}

} // namespace tx
