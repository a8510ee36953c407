/*
 * Gives the labels of the orbit lengths and turns a choice into an orbit rate.
 */
#include "audio/kernels/orbit_sync.h"

#include <algorithm>
#include <cmath>

namespace tx::OrbitSync {

const QStringList& names()
{
    static const QStringList n {QStringLiteral("Free"), QStringLiteral("1 Bar"), QStringLiteral("2 Bars"),
        QStringLiteral("4 Bars"), QStringLiteral("8 Bars")};
    return n;
}

double hz(float index, float free, double bpm)
{
    const float i = std::round(index);
    // Written as a negation so that NaN also takes the free rate.
    if (!(i >= 1))
        return free;
    // 2 Bars at 120 bpm: 0.5 s × 8 beats = 4 s, so 0.25 Hz.
    const double b = beats[std::size_t(std::min(i, 4.0f))];
    return 1 / (60 / std::max(30.0, bpm) * b);
}

} // namespace tx::OrbitSync
