// Orbit lengths of the circling effect: free-running or one orbit per 1, 2, 4 or 8 bars of the
// tempo (four beats to the bar).
#pragma once

#include <QStringList>
#include <array>

namespace tx::OrbitSync {

const QStringList& names();
inline constexpr std::array<double, 5> beats {0, 4, 8, 16, 32};
// Cycles per second: `free` for choice 0, else one orbit per the chosen bars at bpm (at least 30).
double hz(float index, float free, double bpm);

} // namespace tx::OrbitSync
