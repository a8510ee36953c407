// Biquad section of the catalogue kernels: cookbook design in double, coefficients and the two
// transposed direct form II states in float. A plain value; one instance per channel or band.
// Render-thread safe: no allocation, no locks.
#pragma once

#include "audio/biquad.h"

#include <algorithm>
#include <array>

namespace tx {

struct BQ {
    using Kind = BiquadKind;

    float b0 = 1, b1 = 0, b2 = 0;
    float a1 = 0, a2 = 0; // a0 normalised to 1
    float z1 = 0, z2 = 0;

    // f in Hz, clamped to [10, 0.45·sr]; q at least 0.05; gainDB only for peak and shelves.
    // The state is kept, so a running filter can be retuned.
    void set(Kind kind, double f, double q = 0.7071, double gainDB = 0, double sr = 48000);
    // The same design before rounding to float: b0, b1, b2, a1, a2.
    static std::array<double, 5> design(Kind kind, double f, double q, double gainDB, double sr)
    {
        // q is held first, so a NaN q becomes 0.05 here.
        return cookbookBiquad(kind, std::min(0.45 * sr, std::max(10.0, f)), std::max(0.05, q), gainDB, sr);
    }
    float run(float x)
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void reset() { z1 = z2 = 0; }
    // Gain in dB at f; an exact zero reads −180.
    double magnitudeDB(double f, double sr) const { return biquadMagnitudeDB({b0, b1, b2, a1, a2}, f, sr); }
    void copyCoefficients(const BQ& o)
    {
        b0 = o.b0;
        b1 = o.b1;
        b2 = o.b2;
        a1 = o.a1;
        a2 = o.a2;
    }
};

} // namespace tx
