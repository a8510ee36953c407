// The share of one filtered band in a mono signal, followed against its own long-term balance:
// the detector of the vocal smoother (harsh band) and the proximity fixer (low band).
// A plain value; render-thread safe.
#pragma once

#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"

#include <algorithm>
#include <cmath>

namespace tx {

struct BandShare {
    explicit BandShare(float startBaseline)
        : baseline(startBaseline)
    {
    }

    BQ filter; // selects the band from the mono signal
    Env bandEnv, fullEnv; // levels of the band and of the whole signal
    float baseline; // the band's long-term share

    struct Reading {
        float ratio; // band level over full level
        float full; // full level
    };

    // Clears the filter and both followers and starts the baseline again at `startBaseline`.
    void reset(float startBaseline)
    {
        filter.reset();
        bandEnv.v = 0;
        fullEnv.v = 0;
        baseline = startBaseline;
    }
    // One mono sample; cb is the baseline coefficient (Env::coef of its time constant).
    Reading run(float m, float cb)
    {
        const float band = bandEnv.run(std::fabs(filter.run(m)));
        const float full = fullEnv.run(std::fabs(m));
        const float ratio = band / std::max(full, 1e-6f);
        if (full > 0.001f) // silence does not drag the baseline
            baseline = ratio + (baseline - ratio) * cb;
        return {ratio, full};
    }
};

} // namespace tx
