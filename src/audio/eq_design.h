// The filter sections of the 8-band equaliser for a set of parameter values: the one design that
// both the processor runs and the interface draws, so the curve on screen is the sound. Stages
// that change nothing (a band at about 0 dB, a low cut at 15 Hz or below, a high cut at 19.5 kHz
// or above) are off. Pure functions; the array form allocates nothing (render thread).
#pragma once

#include "audio/biquad.h"

#include <array>

namespace tx {

struct AudioFX;

struct EQStage {
    bool on = false;
    Biquad::Kind kind = Biquad::Kind::peak;
    double f = 1000; // Hz
    double q = 0.707;
    double gainDB = 0;
};

// Processing order: the low cut's two sections, the high cut's two, then bands 0 … 7.
using EQStages = std::array<EQStage, 12>;

struct EQValues {
    double hp = 0; // low cut, Hz
    double lpKHz = 20; // high cut, kHz
    std::array<double, 8> f {}, g {}, q {}; // band frequency (Hz), gain (dB), width
};

// The band shapes of eqBands() as filter kinds: low shelf, six peaks, high shelf.
const std::array<Biquad::Kind, 8>& eqBandKinds();
// The values a processor takes from an effect (clampedValue), shelves at q 0.707.
EQValues eqValues(const AudioFX& fx);
EQStages eqStages(const EQValues& values);
// The level in dB at f of every stage that is on, at the sample rate sr.
double eqResponseDB(const EQStages& stages, double f, double sr);

} // namespace tx
