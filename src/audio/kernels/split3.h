// Three-band crossover from two LR4; the low band also passes the upper crossover's all-pass so
// that the three bands sum to an all-pass of the input. Render-thread safe.
#pragma once

#include "audio/kernels/lr4.h"

namespace tx {

struct Split3 {
    struct Bands {
        float low, mid, high;
    };

    LR4 a; // low crossover
    LR4 b; // high crossover
    LR4 comp; // phase compensation of the low band

    // The upper crossover stays at least 1.5 times the lower one.
    void set(double low, double high, double sr)
    {
        a.set(low, sr);
        const double h = high <= 1.5 * low ? 1.5 * low : high;
        b.set(h, sr);
        comp.set(h, sr);
    }
    void reset()
    {
        a.reset();
        b.reset();
        comp.reset();
    }
    Bands split(float x)
    {
        const LR4::Bands outer = a.split(x);
        const LR4::Bands upper = b.split(outer.high);
        const LR4::Bands lowAp = comp.split(outer.low);
        return {lowAp.low + lowAp.high, upper.low, upper.high};
    }
};

} // namespace tx
