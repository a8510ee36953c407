// Note divisions of the tempo-synced effects and the delay-time rule they share. One beat is a
// quarter note.
#pragma once

#include <QStringList>
#include <array>

namespace tx {

class StudioDelayKernel {
public:
    static const QStringList& divisions();
    static constexpr std::array<double, 12> beats {
        0, 4, 2, 1, 1.5, 2.0 / 3, 0.5, 0.75, 1.0 / 3, 0.25, 0.375, 0.125};
    // Division < 1: freeMs; otherwise the note length at bpm (at least 30) in ms.
    static float delayMs(int division, float freeMs, double bpm);
};

// A modulation rate locked to note division round(division) of the shared tempo; freeHz for "Free".
float syncedRate(float division, float freeHz);

} // namespace tx
