// Fourth-order Linkwitz-Riley crossover: two cascaded Butterworth sections per side; the low and
// high bands sum to an all-pass of the input. Render-thread safe.
#pragma once

#include "audio/kernels/bq.h"

namespace tx {

struct LR4 {
    struct Bands {
        float low, high;
    };

    BQ lp1, lp2, hp1, hp2;

    void set(double f, double sr)
    {
        lp1.set(BQ::Kind::lowpass, f, 0.7071, 0, sr);
        lp2.copyCoefficients(lp1);
        hp1.set(BQ::Kind::highpass, f, 0.7071, 0, sr);
        hp2.copyCoefficients(hp1);
    }
    Bands split(float x) { return {lp2.run(lp1.run(x)), hp2.run(hp1.run(x))}; }
    void reset()
    {
        lp1.reset();
        lp2.reset();
        hp1.reset();
        hp2.reset();
    }
};

} // namespace tx
